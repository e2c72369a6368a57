// @vitest-environment node
// The titles are read back by poppler's own tools.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it, vi } from 'vitest';
import { MODULE3 } from '../core/catalogue';
import { chargerGenerateur } from '../documents/pdfGenerator';
import { loadIssuerImages } from './issuerImages';
import { certificateRequest, diplomaRequest, type DemandeTitre } from './title';
import { exportTitlePdf, titlePdfBase64 } from './titlePdf';

const publicDir = join(__dirname, '..', '..', 'public');
const dossier = mkdtempSync(join(tmpdir(), 'veldra-titre-'));
afterAll(() => process.env.GARDER_PDF || rmSync(dossier, { recursive: true, force: true }));
beforeAll(async () => {
  await loadIssuerImages(async (chemin) => readFileSync(join(publicDir, chemin)));
  await chargerGenerateur();
}, 60_000);

const LE_28 = new Date(2026, 10, 28, 10, 0, 4, 821);
const certificat = certificateRequest(
  MODULE3,
  { note: 16, date_reussite: '02/11/2026', date_delivrance: '03/11/2026', reference: 'CERT-OND-MODULE3-4821' },
  LE_28,
);

async function lire(d: DemandeTitre, apprenant: string): Promise<{ texte: string; infos: string; polices: string }> {
  const f = join(dossier, `${d.reference}-${apprenant.length}.pdf`);
  writeFileSync(f, Buffer.from(await titlePdfBase64(d, apprenant), 'base64'));
  const outil = (cmd: string, ...args: string[]) => execFileSync(cmd, [...args, f, ...(cmd === 'pdftotext' ? ['-'] : [])], { encoding: 'utf8' });
  return { texte: outil('pdftotext', '-layout').replace(/\s+/g, ' '), infos: outil('pdfinfo'), polices: outil('pdffonts') };
}

const A4_PORTRAIT_UNE_PAGE = [/^Pages:\s+1$/m, /^Page size:\s+595\.28 x 841\.89 pts \(A4\)$/m];

describe('titles read back by poppler', { timeout: 30_000 }, () => {
  it('certificate: A4 portrait, one page, its texts and reference, Roboto embedded', async () => {
    const { texte, infos, polices } = await lire(certificat, 'Awa Ndinga');
    for (const m of A4_PORTRAIT_UNE_PAGE) expect(infos).toMatch(m);
    expect(polices).toMatch(/Roboto-Medium/);
    for (const attendu of [
      'VELDRA',
      'WhatsApp officiel : +242 06 500 12 34',
      'Réf. : CERT-OND-MODULE3-4821',
      'Réussite : 02/11/2026',
      'Délivré le : 03/11/2026',
      'CERTIFICAT OFFICIEL DE RÉUSSITE DE MODULE',
      'Décerné à',
      'Awa Ndinga',
      `VELDRA certifie que Awa Ndinga a réussi avec succès le module « ${MODULE3.nom} » de la formation officielle à l'utilisation de VELDRA Ondivo, avec la note vérifiée de 16/20 (seuil requis : 14/20).`,
      'Application métier VELDRA Ondivo (v1.0.1)',
      `Module validé ${MODULE3.nom} — Note 16/20`,
      'Date de réussite / Date de délivrance 02/11/2026 / 03/11/2026',
      'Fait à Brazzaville, le 03/11/2026',
      'POUR VELDRA',
      'Le Directeur Général',
      'Armand MBEMBA',
      'Réf. CERT-OND-MODULE3-4821 · Page 1 / 1',
    ]) {
      expect(texte).toContain(attendu);
    }
  });

  it('diploma: its own title, statement and table row', async () => {
    const diplome = diplomaRequest(LE_28);
    const { texte, infos } = await lire(diplome, 'Awa Ndinga');
    for (const m of A4_PORTRAIT_UNE_PAGE) expect(infos).toMatch(m);
    expect(texte).toContain('DIPLÔME OFFICIEL VELDRA DE FIN DE FORMATION');
    expect(texte).toContain(
      "VELDRA certifie que Awa Ndinga a complété et réussi avec succès l'ensemble des 5 modules de la formation officielle à l'utilisation de l'application métier VELDRA Ondivo (v1.0.1).",
    );
    expect(texte).toContain('Parcours validé Intégralité des 5 modules métier');
    expect(texte).toContain('Réf. DIPL-OND-4821 · Page 1 / 1');
  });

  it('a very long learner name still fits on one page', async () => {
    const { infos, texte } = await lire(certificat, 'Marie-Christine Bouesso-Nkounkou '.repeat(6).trim());
    expect(infos).toMatch(/^Pages:\s+1$/m);
    expect(texte).toContain('Page 1 / 1');
  });
});

describe('exportTitlePdf', { timeout: 30_000 }, () => {
  it('saves under the title file name, not opened, and hands back the save result', async () => {
    const enregistrer = vi.fn(async () => ({ ok: true, chemin: '/docs/x.pdf', message: 'Fichier enregistré dans : /docs/x.pdf' }));
    const r = await exportTitlePdf(certificat, 'Awa Ndinga', enregistrer);
    expect(r).toEqual({ ok: true, chemin: '/docs/x.pdf', message: 'Fichier enregistré dans : /docs/x.pdf' });
    expect(enregistrer).toHaveBeenCalledWith('Certificat-VELDRA-CERT-OND-MODULE3-4821.pdf', 'application/pdf', expect.stringMatching(/^JVBERi0/), false);
  });

  it('a failed save comes back with its own message', async () => {
    const echec = { ok: false, message: "Échec d'enregistrement Windows : disque plein" };
    expect(await exportTitlePdf(certificat, 'Awa Ndinga', async () => echec)).toEqual(echec);
  });
});
