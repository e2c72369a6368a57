// @vitest-environment node
import { MODULE1 } from '../core/catalogue';
import { structureParDefaut } from '../core/identity';
import { CLE_ORIENTATION } from './orientation';
import { exportBlankSheet, exportPdf, TYPE_PDF } from './pdfExport';
import { loadGenerator } from './pdfGenerator';
import type { Enregistreur } from './csvExport';

beforeAll(() => loadGenerator(), 60_000);

const modele = () => ({ titre: 'T', dateDocument: '28/11/2026', structure: structureParDefaut(), entetes: ['A'], lignes: [['1']], signable: false });

describe('PDF export', () => {
  it('saves the PDF under its name with ".pdf" appended, passing the open flag', async () => {
    const save = vi.fn<Enregistreur>().mockResolvedValue({ ok: true, chemin: '/d/x.pdf', message: 'Fichier enregistré dans : /d/x.pdf' });
    const r = await exportPdf(modele(), 'module1-portrait-1', true, { enregistrer: save });
    expect(r).toEqual({ ok: true, chemin: '/d/x.pdf', message: 'Fichier enregistré dans : /d/x.pdf' });
    const [nom, type, base64, openScreen] = save.mock.calls[0];
    expect([nom, type, openScreen]).toEqual(['module1-portrait-1.pdf', TYPE_PDF, true]);
    expect(Buffer.from(base64, 'base64').subarray(0, 5).toString()).toBe('%PDF-');
  });

  it('a failed generation writes nothing', async () => {
    const save = vi.fn<Enregistreur>();
    const s = { ...structureParDefaut(), afficherLogo: true, logoDataUrl: 'data:image/png;base64,AAAA' };
    const r = await exportPdf({ ...modele(), structure: s }, 'x.pdf', false, { enregistrer: save });
    expect(r).toEqual({ ok: false, message: 'Erreur export PDF : image illisible (logo)', exception: true });
    expect(save).not.toHaveBeenCalled();
  });

  it('a failed save reports its own message', async () => {
    const r = await exportPdf(modele(), 'x.pdf', false, { enregistrer: async () => ({ ok: false, message: "Échec d'enregistrement Windows : accès refusé" }) });
    expect(r).toEqual({ ok: false, message: "Échec d'enregistrement Windows : accès refusé" });
  });

  it('blank form: the stored orientation when none is given, never opened', async () => {
    const stockage = new Map<string, string>([[CLE_ORIENTATION, JSON.stringify({ vierge: 'portrait' })]]);
    vi.stubGlobal('localStorage', {
      getItem: (k: string) => stockage.get(k) ?? null,
      setItem: (k: string, v: string) => stockage.set(k, v),
      removeItem: (k: string) => stockage.delete(k),
    });
    const save = vi.fn<Enregistreur>().mockResolvedValue({ ok: true, chemin: '/d', message: 'ok' });
    const r = await exportBlankSheet(MODULE1, structureParDefaut(), undefined, { enregistrer: save });
    expect(r.orientation).toBe('portrait');
    expect(save.mock.calls[0][0]).toBe('fiche-vierge-module1-portrait.pdf');
    expect(save.mock.calls[0][3]).toBe(false);
    await exportBlankSheet(MODULE1, structureParDefaut(), 'landscape', { enregistrer: save });
    expect(save.mock.calls[1][0]).toBe('fiche-vierge-module1-landscape.pdf');
    vi.unstubAllGlobals();
  });
});
