import type { Enregistreur } from './csvExport';
import type { ModeleDocument } from './documentModel';
import { messageExportPdf, messageFicheVierge, messageImpression } from './documentMessages';
import { structureParDefaut } from '../core/identity';
import type { ResultatPdf } from './pdfGenerator';
import { alignementTotalFeuille, estColonneLibelle, metaFeuille, pageFeuille, partsColonnes, piedFeuille, sousTitreFeuille, texteInsecable } from './viewerSheet';
import { nomPdfParDefaut, shareDocument, statutEnregistrement, statutImpression } from './viewerShare';

function modele(nb: number, extra: Partial<ModeleDocument> = {}): ModeleDocument {
  return {
    titre: 'T',
    dateDocument: '28/11/2026',
    structure: structureParDefaut(),
    entetes: ['A', 'B', 'C'],
    lignes: Array.from({ length: nb }, (_, i) => [String(i), 'b', 'c']),
    ligneTotaux: ['TOTAL', '', '9'],
    signable: true,
    ...extra,
  };
}

describe('viewer sheet', () => {
  it('33 rows in portrait: 16, 16, 1; totals and signature on page 3 only', () => {
    const m = modele(33);
    const pages = [0, 1, 2].map((p) => pageFeuille(m, p));
    expect(pages.map((p) => p.lignes.length)).toEqual([16, 16, 1]);
    expect(pages.map((p) => [p.totaux !== null, p.signature])).toEqual([
      [false, false],
      [false, false],
      [true, true],
    ]);
    expect(pages[1].debut).toBe(16);
    expect(pages[2].lignes[0][0]).toBe('32');
    expect(piedFeuille(m, 2, pages[2].nbPages)).toBe('A4 Portrait · Page 3 / 3');
  });

  it('33 rows in landscape: four pages; a page past the end shows the last', () => {
    const m = modele(33, { orientation: 'landscape' });
    expect(pageFeuille(m, 0).nbPages).toBe(4);
    expect(pageFeuille(m, 9)).toMatchObject({ debut: 30, derniere: true });
    expect(piedFeuille(m, 0, 4)).toBe('A4 Paysage · Page 1 / 4');
  });

  it('headers and no rows: one page with the header row only', () => {
    expect(pageFeuille(modele(0, { ligneTotaux: undefined }), 0)).toEqual({ debut: 0, lignes: [], derniere: true, totaux: null, signature: true, nbPages: 1 });
  });

  it('meta lines, subtitle, totals alignment, label columns', () => {
    const m = modele(1, { reference: 'R-1', alignements: ['center', 'left', 'left'] });
    expect(metaFeuille(m)).toEqual(['République du Congo\nDevise : FCFA (XAF)', 'Réf. : R-1', 'Date : 28/11/2026', 'Format : A4 Portrait']);
    expect(metaFeuille(modele(1, { dateDocument: '', orientation: 'landscape' }), new Date(2026, 0, 2)).slice(-2)).toEqual(['Date : 02/01/2026', 'Format : A4 Paysage']);
    expect(sousTitreFeuille(m)).toBe('Format Portrait (A4 vertical) (210 × 297 mm) · 3 colonnes');
    expect(sousTitreFeuille(modele(0, { entetes: [], orientation: 'landscape' }))).toBe('Format Paysage (A4 horizontal) (297 × 210 mm)');
    expect([0, 1, 2].map((c) => alignementTotalFeuille(m, c))).toEqual(['center', 'left', 'left']);
    expect([0, 1, 2].map((c) => alignementTotalFeuille(modele(1), c))).toEqual(['left', 'right', 'right']);
    expect([0, 1, 2, 3].map((c) => estColonneLibelle(modele(1, { typeDocument: 'fiche' }), c))).toEqual([true, false, true, false]);
    expect(estColonneLibelle(modele(1, { typeDocument: 'liste' }), 0)).toBe(false);
  });
});

describe('viewer share', () => {
  const sauve = (chemin?: string) => vi.fn<Enregistreur>().mockResolvedValue({ ok: true, chemin, message: 'ok' });

  it("with the caller's share action (one record): runs it, nothing else", async () => {
    const share = vi.fn();
    const generatePdf = vi.fn<() => Promise<ResultatPdf>>();
    const setStatut = vi.fn();
    await shareDocument({ partager: share, generatePdf, nomFichier: 'x.pdf', cache: { base64: null }, setStatut });
    expect(share).toHaveBeenCalledOnce();
    expect(generatePdf).not.toHaveBeenCalled();
    expect(setStatut).not.toHaveBeenCalled();
  });

  it('otherwise saves the PDF, generated once and reused from the cache', async () => {
    const generatePdf = vi.fn<() => Promise<ResultatPdf>>().mockResolvedValue({ ok: true, base64: 'JVBERg==' });
    const statuts: string[] = [];
    const save = sauve('/docs/module1-landscape.pdf');
    const cache = { base64: null as string | null };
    const p = { generatePdf, nomFichier: 'module1-landscape.pdf', cache, setStatut: (t: string) => statuts.push(t), enregistrer: save };
    await shareDocument(p);
    await shareDocument(p);
    expect(generatePdf).toHaveBeenCalledOnce();
    expect(save).toHaveBeenCalledWith('module1-landscape.pdf', 'application/pdf', 'JVBERg==', false);
    expect(statuts).toEqual([
      'Préparation du partage PDF…',
      'Fichier prêt à partager : /docs/module1-landscape.pdf',
      'Préparation du partage PDF…',
      'Fichier prêt à partager : /docs/module1-landscape.pdf',
    ]);
  });

  it.each([
    ['no path: the file name', async () => ({ ok: true, base64: 'x' }), sauve(undefined), 'Fichier prêt à partager : doc.pdf'],
    ['the save fails: its message', async () => ({ ok: true, base64: 'x' }), vi.fn<Enregistreur>().mockResolvedValue({ ok: false, message: 'Échec' }), 'Échec'],
    ['generation fails', async () => ({ ok: false, message: 'Erreur export PDF : x' }), sauve('/p'), 'Partage PDF impossible.'],
    ['generation throws', async () => Promise.reject(new Error('x')), sauve('/p'), 'Partage PDF impossible.'],
  ] as const)('%s', async (_, generatePdf, save, statut) => {
    const statuts: string[] = [];
    await shareDocument({ generatePdf: generatePdf as () => Promise<ResultatPdf>, nomFichier: 'doc.pdf', cache: { base64: null }, setStatut: (t) => statuts.push(t), enregistrer: save });
    expect(statuts.at(-1)).toBe(statut);
  });

  it('status texts and default name', () => {
    expect(statutImpression('landscape')).toBe("Ouverture de la boîte d'impression A4 Paysage…");
    expect(statutEnregistrement('portrait')).toBe('Enregistrement du PDF A4 Portrait…');
    expect(nomPdfParDefaut('portrait')).toBe('document-veldra-portrait.pdf');
  });
});

describe('outcome messages of the document actions', () => {
  it.each([
    ['export saved', messageExportPdf, { ok: true, message: 'Fichier enregistré dans : /p' }, 'portrait', 'Fichier enregistré dans : /p (Portrait (A4 vertical))'],
    ['export without message', messageExportPdf, { ok: true, message: '' }, 'landscape', 'Export PDF terminé (Paysage (A4 horizontal)).'],
    ['export failed without message', messageExportPdf, { ok: false, message: '' }, 'portrait', "Échec de l'export PDF."],
    ['export not generated', messageExportPdf, { ok: false, message: 'Erreur export PDF : x', exception: true }, 'portrait', 'Erreur export PDF : x'],
    ['print', messageImpression, { ok: true, message: "Aperçu d'impression A4 envoyé vers l'imprimante." }, 'portrait', "Aperçu d'impression A4 envoyé vers l'imprimante. (Portrait (A4 vertical))"],
    ['print without message', messageImpression, { ok: true, message: '' }, 'portrait', 'Impression prête (Portrait (A4 vertical)).'],
    ['print failed', messageImpression, { ok: false, message: '' }, 'portrait', 'Impression impossible.'],
    ['blank form', messageFicheVierge, { ok: true, message: 'Fichier enregistré dans : /f' }, 'landscape', 'Fichier enregistré dans : /f (Paysage (A4 horizontal))'],
    ['blank form without message', messageFicheVierge, { ok: true, message: '' }, 'landscape', 'Fiche vierge PDF générée (Paysage (A4 horizontal)).'],
    ['blank form failed', messageFicheVierge, { ok: false, message: '' }, 'landscape', 'Échec fiche vierge.'],
  ] as const)('%s', (_, f, r, o, attendu) => {
    expect(f(r, o)).toBe(attendu);
  });
});

describe('sheet table as the PDF lays it out', () => {
  it('column shares: the given widths when there is one per header, else equal shares', () => {
    expect(partsColonnes(modele(1, { entetes: ['Rubrique', 'Information'], largeursColonnes: ['34%', '66%'] }))).toEqual(['34%', '66%']);
    expect(partsColonnes(modele(1, { entetes: ['A', 'B', 'C', 'D'], largeursColonnes: ['34%', '66%'] }))).toEqual(['25%', '25%', '25%', '25%']);
  });

  it.each<[string, boolean]>([
    ['238 000 FCFA', true],
    ['-1 500 FCFA', true],
    ['OND-VT-001', true],
    ['28/11/2026', true],
    ['12,5', true],
    ['+242 06 555 12 12', false],
    ['TOTAL (3)', false],
    ['Maman Solange — Marché Total', false],
    ['Tilapia', false],
    ['X'.repeat(299) + '1', false],
    ['', false],
  ])('%s kept on one line: %s', (texte, attendu) => expect(texteInsecable(texte)).toBe(attendu));
});
