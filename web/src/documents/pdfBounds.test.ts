// @vitest-environment node
// A word without spaces (an e-mail address, a joined code) must stay inside
// its cell: poppler reads back where every word of every page was drawn.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { exemplesCalcules, MODULE1, type Valeurs } from '../core/catalogue';
import { buildRecordSheet, buildSummary, type DemandeDocument } from './documentBuilders';
import { structureParDefaut } from '../core/identity';
import { loadGenerator, generatePdf } from './pdfGenerator';
import { pageProfile, type Orientation } from './pageProfiles';

const dossier = mkdtempSync(join(tmpdir(), 'veldra-bornes-'));
afterAll(() => process.env.GARDER_PDF || rmSync(dossier, { recursive: true, force: true }));
beforeAll(() => loadGenerator(), 60_000);

interface Mot {
  page: number;
  xMin: number;
  xMax: number;
  yMin: number;
  texte: string;
}

/** Every word of the file with its box, as `pdftotext -bbox` gives it. */
function mots(fichier: string): { largeur: number; mots: Mot[] } {
  const html = execFileSync('pdftotext', ['-bbox', fichier, '-'], { encoding: 'utf8', maxBuffer: 32 << 20 });
  const out: Mot[] = [];
  let largeur = 0;
  let page = 0;
  for (const l of html.split('\n')) {
    const p = /<page width="([\d.]+)"/.exec(l);
    if (p) {
      page++;
      largeur = Number(p[1]);
      continue;
    }
    const w = /<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="[\d.]+">(.*)<\/word>/.exec(l);
    if (w) out.push({ page, xMin: Number(w[1]), yMin: Number(w[2]), xMax: Number(w[3]), texte: w[4] });
  }
  return { largeur, mots: out };
}

let n = 0;
async function produire(d: DemandeDocument, fiche: boolean): Promise<string> {
  const r = await generatePdf(fiche ? buildRecordSheet(d) : buildSummary(d));
  if (!r.ok) throw new Error(r.message);
  const f = join(dossier, `bornes-${++n}.pdf`);
  writeFileSync(f, Buffer.from(r.base64, 'base64'));
  return f;
}

const MARGE = 28;
const cas: [Orientation, number][] = (['portrait', 'landscape'] as const).flatMap((o) => [25, 40, 60, 300].map((l) => [o, l] as [Orientation, number]));

describe('a long word stays inside the page', () => {
  it.each(cas)('summary table, %s, a word of %i letters', async (orientation, longueur) => {
    const mot = 'a'.repeat(longueur - 10) + '@ferme.org';
    const ventes: Valeurs[] = Array.from({ length: 3 }, (_, i) => ({ ...exemplesCalcules(MODULE1)[i], id: `id-${i}`, nom_client: i === 1 ? mot : `Client ${i}` }));
    const f = await produire(
      { module: MODULE1, enregistrements: ventes, titre: 'État', orientation, typeDocument: 'liste', structure: structureParDefaut(), devise: 'FCFA', maintenant: new Date(2026, 10, 28) },
      false,
    );
    const { largeur, mots: tous } = mots(f);
    for (const m of tous) {
      expect(m.xMin, `${m.texte} page ${m.page}`).toBeGreaterThanOrEqual(MARGE - 0.5);
      expect(m.xMax, `${m.texte} page ${m.page}`).toBeLessThanOrEqual(largeur - MARGE + 0.5);
    }
    // the long word is all there, broken inside its cell
    expect(tous.map((m) => m.texte).join('')).toContain(mot);
    // columns keep equal shares of the usable width: each header starts where its share starts
    const W = pageProfile(orientation).largeurUtilePt;
    const colonnes = orientation === 'landscape' ? 9 : 6;
    const y0 = tous.find((m) => m.page === 1 && m.texte === 'Espèce')?.yMin ?? 0;
    const entete = tous.filter((m) => m.page === 1 && Math.abs(m.yMin - y0) < 25);
    const debut = (i: number) => MARGE + (i * W) / colonnes;
    // left-aligned headers start at their share, right-aligned ones end at it
    for (const [mot, i] of [['Client', 2], ['Espèce', 3]] as const) {
      const x = entete.find((m) => m.texte === mot)?.xMin ?? -1;
      expect(x, mot).toBeGreaterThan(debut(i));
      expect(x, mot).toBeLessThan(debut(i) + 9);
    }
    for (const [mot, i] of [['facture', 4], ['payer', 5]] as const) {
      const x = entete.find((m) => m.texte === mot)?.xMax ?? -1;
      expect(x, mot).toBeLessThan(debut(i + 1));
      expect(x, mot).toBeGreaterThan(debut(i + 1) - 9);
    }
    // the amounts and the totals row stay on the page
    expect(tous.some((m) => m.texte === 'TOTAL')).toBe(true);
    const montants = tous.filter((m) => m.texte === 'FCFA');
    expect(montants.length).toBeGreaterThanOrEqual(8);
  });

  it.each(cas)('record sheet, %s, a word of %i letters', async (orientation, longueur) => {
    const mot = 'b'.repeat(longueur);
    const r = { ...exemplesCalcules(MODULE1)[0], id: 'id-0', nom_client: mot };
    const f = await produire(
      { module: MODULE1, enregistrements: [r], titre: 'Vente', orientation, typeDocument: 'fiche', structure: structureParDefaut(), devise: 'FCFA', maintenant: new Date(2026, 10, 28) },
      true,
    );
    const { largeur, mots: tous } = mots(f);
    for (const m of tous) {
      expect(m.xMin).toBeGreaterThanOrEqual(MARGE - 0.5);
      expect(m.xMax).toBeLessThanOrEqual(largeur - MARGE + 0.5);
    }
    expect(tous.map((m) => m.texte).join('')).toContain(mot);
  });
});
