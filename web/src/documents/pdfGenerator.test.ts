// @vitest-environment node
// The generated files are read back by poppler's own tools.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { exemplesCalcules, MODULE1, MODULE2, type Valeurs } from '../core/catalogue';
import { buildRecordSheet, buildBlankSheet, buildSummary, type DemandeDocument } from './documentBuilders';
import type { ModeleDocument } from './documentModel';
import { structureParDefaut, type Structure } from '../core/identity';
import { loadGenerator, generatePdf, type ConvertisseurWebp } from './pdfGenerator';
import { JPEG_1X1, pngDataUrl, WEBP_ENTETE } from './testImages';

const dossier = mkdtempSync(join(tmpdir(), 'veldra-pdf-'));
afterAll(() => process.env.GARDER_PDF || rmSync(dossier, { recursive: true, force: true }));
// the first load transforms the whole generator
beforeAll(() => loadGenerator(), 60_000);

const LE_28 = new Date(2026, 10, 28);
const ventes = (n = 3): Valeurs[] =>
  Array.from({ length: n }, (_, i) => ({ ...exemplesCalcules(MODULE1)[i % 3], id: `id-${i}`, numero_bon: `OND-VT-${1000 + i}` }));

function demande(extra: Partial<DemandeDocument>): DemandeDocument {
  return {
    module: MODULE1,
    enregistrements: ventes(),
    titre: MODULE1.objetCentral,
    orientation: 'portrait',
    typeDocument: 'liste',
    structure: structureParDefaut(),
    devise: 'FCFA',
    maintenant: LE_28,
    ...extra,
  };
}

let compteur = 0;
const pasDeWebp: ConvertisseurWebp = async () => {
  throw new Error('pas de conversion attendue');
};

async function pdf(modele: ModeleDocument, convertir = pasDeWebp): Promise<string> {
  const r = await generatePdf(modele, convertir);
  if (!r.ok) throw new Error(r.message);
  const f = join(dossier, `doc-${++compteur}.pdf`);
  writeFileSync(f, Buffer.from(r.base64, 'base64'));
  return f;
}

const outil = (cmd: string, ...args: string[]) => execFileSync(cmd, args, { encoding: 'utf8' });
function infos(f: string): { pages: number; taille: string } {
  const out = outil('pdfinfo', f);
  return { pages: Number(/^Pages:\s+(\d+)/m.exec(out)?.[1]), taille: /^Page size:\s+(.*?) pts/m.exec(out)?.[1] ?? '' };
}
const texte = (f: string, page?: number) => outil('pdftotext', '-layout', ...(page ? ['-f', String(page), '-l', String(page)] : []), f, '-');

describe('PDF read back by poppler', () => {
  it('landscape summary of three sales: A4 landscape, Roboto embedded, capitals, totals, footer', async () => {
    const f = await pdf(buildSummary(demande({ orientation: 'landscape', titre: 'État — ' + MODULE1.nom })));
    expect(infos(f)).toEqual({ pages: 1, taille: '841.89 x 595.28' });
    const polices = outil('pdffonts', f);
    expect(polices).toMatch(/\+Roboto-Regular\s+CID TrueType\s+Identity-H\s+yes/);
    expect(polices).toMatch(/\+Roboto-Medium\s+CID TrueType\s+Identity-H\s+yes/);
    const t = texte(f);
    expect(t).toContain('ÉTAT — VENTES POISSONS FRAIS, FUMÉS, PÊCHES DE RÉCOLTE ET RÈGLEMENTS');
    expect(t).toContain('TOTAL (3)');
    expect(t).toContain('538 000 FCFA');
    expect(t).toContain('50 000 FCFA');
    expect(t).toContain('A4 Paysage · Page 1 sur 1');
    expect(t).toContain('Mon Entreprise');
    expect(t).toContain('République du Congo');
    expect(t).toContain('Date : 28/11/2026');
    expect(t).toContain('Fait à Brazzaville, le 28/11/2026');
    expect(t).toContain('Signature et cachet');
  });

  it('a long table runs over pages, each numbered "Page n sur N", the header row repeated', async () => {
    const f = await pdf(buildSummary(demande({ orientation: 'landscape', enregistrements: ventes(35) })));
    const { pages } = infos(f);
    expect(pages).toBe(3);
    const p2 = texte(f, 2);
    expect(p2).toContain('A4 Paysage · Page 2 sur 3');
    expect(p2).toContain('N° bon récolte');
    expect(texte(f, 3)).toContain('TOTAL (35)');
  });

  it('portrait record sheet, with reference, signature block and a 300-letter word', async () => {
    const r = { ...ventes(1)[0], nom_client: 'x'.repeat(300) };
    const f = await pdf(buildRecordSheet(demande({ enregistrements: [r], typeDocument: 'fiche' })));
    expect(infos(f)).toEqual({ pages: 1, taille: '595.28 x 841.89' });
    const t = texte(f);
    expect(t).toContain('VENTE PISCICOLE');
    expect(t).toContain('Réf. : OND-VT-1000');
    expect(t).toContain('Information enregistrée');
    expect(t).toContain('238 000 FCFA');
    expect(t).toContain('A4 Portrait · Page 1 sur 1');
    expect(t.replace(/\s/g, '')).toContain('x'.repeat(300));
  });

  it('blank form: no signature block', async () => {
    const f = await pdf(buildBlankSheet(MODULE2, structureParDefaut(), 'landscape', LE_28));
    const t = texte(f);
    expect(t).toContain('FICHE DE SAISIE VIERGE — SUIVI DES ÉTANGS');
    expect(t).toContain('Réf. app');
    expect(t).not.toContain('Signature et cachet');
  });

  it('signature block fallbacks and the imported pictures', async () => {
    const s: Structure = {
      ...structureParDefaut(),
      villeSignature: '',
      signataireFonction: '',
      signataireTitre: 'M.',
      signataireNom: 'Mabiala',
      afficherLogo: true,
      logoDataUrl: pngDataUrl(40, 20),
      apposerSignature: true,
      signatureDataUrl: JPEG_1X1,
      apposerCachet: true,
      cachetDataUrl: WEBP_ENTETE,
    };
    const converties: string[] = [];
    const f = await pdf(buildRecordSheet(demande({ structure: s, enregistrements: ventes(1), typeDocument: 'fiche' })), async (u) => {
      converties.push(u);
      return pngDataUrl(8, 8, [232, 168, 8]);
    });
    expect(converties).toEqual([WEBP_ENTETE]);
    const t = texte(f);
    expect(t).toContain('Fait à ________, le 28/11/2026');
    expect(t).toContain('Le Responsable');
    expect(t).toContain('Signature importée');
    expect(t).toContain('M. Mabiala');
    expect(t).not.toContain('Signature et cachet');
    const images = outil('pdfimages', '-list', f).trim().split('\n').slice(2);
    expect(images).toHaveLength(3);
  });

  it.each([
    ['a signature flag without a picture', { apposerSignature: true }, 'Signature et cachet'],
    ['a picture whose flag is off', { apposerCachet: false, cachetDataUrl: pngDataUrl(2, 2) }, 'Signature et cachet'],
    ['a source that is not a data URL', { apposerSignature: true, signatureDataUrl: 'https://exemple.org/s.png' }, 'Signature et cachet'],
  ])('%s is left out', async (_, champs, attendu) => {
    const f = await pdf(buildRecordSheet(demande({ structure: { ...structureParDefaut(), ...champs }, enregistrements: ventes(1), typeDocument: 'fiche' })));
    expect(texte(f)).toContain(attendu);
    expect(outil('pdfimages', '-list', f).trim().split('\n')).toHaveLength(2);
  });

  it.each([
    ['PNG bytes that are not a PNG', { afficherLogo: true, logoDataUrl: 'data:image/png;base64,AAAAAAAAAAAAAAAA' }, 'Erreur export PDF : image illisible (logo)'],
    ['a truncated PNG', { apposerCachet: true, cachetDataUrl: pngDataUrl(4, 4).slice(0, 80) }, 'Erreur export PDF : '],
  ])('%s rejects the export', async (_, champs, debut) => {
    const r = await generatePdf(buildRecordSheet(demande({ structure: { ...structureParDefaut(), ...champs }, enregistrements: ventes(1), typeDocument: 'fiche' })), pasDeWebp);
    expect(r.ok).toBe(false);
    expect(!r.ok && r.message.startsWith(debut)).toBe(true);
  });

  it('a WebP that cannot be decoded rejects the export with the converter\'s reason', async () => {
    const s = { ...structureParDefaut(), afficherLogo: true, logoDataUrl: WEBP_ENTETE.replace('AAAA', 'AAAB') };
    const r = await generatePdf(buildRecordSheet(demande({ structure: s, enregistrements: ventes(1), typeDocument: 'fiche' })), async () => {
      throw new Error('image WebP illisible');
    });
    expect(r).toEqual({ ok: false, message: 'Erreur export PDF : image WebP illisible' });
  });
});
