// @vitest-environment node
// The titles are read back by poppler's own tools.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it, vi } from 'vitest';
import { MODULE3 } from '../core/catalogue';
import { loadGenerator } from '../documents/pdfGenerator';
import { loadIssuerImages } from './issuerImages';
import { certificateRequest, diplomaRequest, type DemandeTitre } from './title';
import { exportTitlePdf, titlePdfBase64 } from './titlePdf';

const publicDir = join(__dirname, '..', '..', 'public');
const dossier = mkdtempSync(join(tmpdir(), 'veldra-titre-'));
afterAll(() => process.env.GARDER_PDF || rmSync(dossier, { recursive: true, force: true }));
beforeAll(async () => {
  await loadIssuerImages(async (chemin) => readFileSync(join(publicDir, chemin)));
  await loadGenerator();
}, 60_000);

const LE_28 = new Date(2026, 10, 28, 10, 0, 4, 821);
const certificat = certificateRequest(
  MODULE3,
  { note: 16, date_reussite: '02/11/2026', date_delivrance: '03/11/2026', reference: 'CERT-OND-MODULE3-4821' },
  LE_28,
);

async function read(d: DemandeTitre, apprenant: string): Promise<{ texte: string; infos: string; polices: string; fichier: string }> {
  const f = join(dossier, `${d.reference}-${apprenant.length}.pdf`);
  writeFileSync(f, Buffer.from(await titlePdfBase64(d, apprenant), 'base64'));
  const outil = (cmd: string, ...args: string[]) => execFileSync(cmd, [...args, f, ...(cmd === 'pdftotext' ? ['-'] : [])], { encoding: 'utf8' });
  return { texte: outil('pdftotext', '-layout').replace(/\s+/g, ' '), infos: outil('pdfinfo'), polices: outil('pdffonts'), fichier: f };
}

const A4_PORTRAIT_UNE_PAGE = [/^Pages:\s+1$/m, /^Page size:\s+595\.28 x 841\.89 pts \(A4\)$/m];

describe('titles read back by poppler', { timeout: 30_000 }, () => {
  it('certificate: A4 portrait, one page, its texts and reference, Roboto embedded', async () => {
    const { texte, infos, polices } = await read(certificat, 'Awa Ndinga');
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
    const { texte, infos } = await read(diplome, 'Awa Ndinga');
    for (const m of A4_PORTRAIT_UNE_PAGE) expect(infos).toMatch(m);
    expect(texte).toContain('DIPLÔME OFFICIEL VELDRA DE FIN DE FORMATION');
    expect(texte).toContain(
      "VELDRA certifie que Awa Ndinga a complété et réussi avec succès l'ensemble des 5 modules de la formation officielle à l'utilisation de l'application métier VELDRA Ondivo (v1.0.1).",
    );
    expect(texte).toContain('Parcours validé Intégralité des 5 modules métier');
    expect(texte).toContain('Réf. DIPL-OND-4821 · Page 1 / 1');
  });

  it('a very long learner name still fits on one page', async () => {
    const { infos, texte } = await read(certificat, 'Marie-Christine Bouesso-Nkounkou '.repeat(6).trim());
    expect(infos).toMatch(/^Pages:\s+1$/m);
    expect(texte).toContain('Page 1 / 1');
  });
});

// Layout read back from the file: word boxes from pdftotext, colours from a
// 144 dpi rendering (2 pixels per point). Page 595.28 wide, margins 36.
interface Mot {
  x0: number;
  y0: number;
  x1: number;
  y1: number;
  t: string;
}

function mots(fichier: string): Mot[] {
  const html = execFileSync('pdftotext', ['-bbox', fichier, '-'], { encoding: 'utf8' });
  return [...html.matchAll(/<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)<\/word>/g)].map((m) => ({
    x0: +m[1],
    y0: +m[2],
    x1: +m[3],
    y1: +m[4],
    t: m[5],
  }));
}

/** The words of the first line starting with `debut` (a run of consecutive words on one baseline). */
function ligneDe(liste: Mot[], debut: string): Mot[] {
  const premiers = debut.split(' ');
  const i = liste.findIndex((_, k) => premiers.every((p, j) => liste[k + j]?.t === p && liste[k + j].y0 === liste[k].y0));
  if (i < 0) throw new Error(`ligne introuvable : ${debut}`);
  const ligne: Mot[] = [];
  for (let k = i; k < liste.length && liste[k].y0 === liste[i].y0; k++) ligne.push(liste[k]);
  return ligne;
}

const gauche = (l: Mot[]) => Math.min(...l.map((m) => m.x0));
const droite = (l: Mot[]) => Math.max(...l.map((m) => m.x1));
const milieu = (l: Mot[]) => (gauche(l) + droite(l)) / 2;

interface Rendu {
  pixel(xPt: number, yPt: number): [number, number, number];
}

function rendre(fichier: string): Rendu {
  const racine = fichier.replace(/\.pdf$/, '');
  execFileSync('pdftoppm', ['-r', '144', '-singlefile', fichier, racine]);
  const ppm = readFileSync(`${racine}.ppm`);
  const entete = /^P6\s+(\d+)\s+(\d+)\s+255\s/.exec(ppm.subarray(0, 32).toString('latin1'));
  if (!entete) throw new Error('rendu illisible');
  const [largeur, debut] = [+entete[1], entete[0].length];
  return {
    pixel(x, y) {
      const o = debut + (Math.round(y * 2) * largeur + Math.round(x * 2)) * 3;
      return [ppm[o], ppm[o + 1], ppm[o + 2]];
    },
  };
}

const estBleu = ([r, g, b]: number[]) => b > 110 && r < 90 && g < 110;
const estOr = ([r, g, b]: number[]) => r > 180 && g > 110 && g < 210 && b < 90;
const estBlanc = ([r, g, b]: number[]) => r > 245 && g > 245 && b > 245;

/** Centres (in points) of the runs of rows, at column x, whose pixel passes `teste`, between y0 and y1. */
function bandes(rendu: Rendu, x: number, y0: number, y1: number, teste: (p: number[]) => boolean): number[] {
  const centres: number[] = [];
  let debut = -1;
  for (let y = y0; y <= y1; y += 0.5) {
    const dedans = teste(rendu.pixel(x, y));
    if (dedans && debut < 0) debut = y;
    if (!dedans && debut >= 0) {
      centres.push((debut + y - 0.5) / 2);
      debut = -1;
    }
  }
  return centres;
}

describe('title layout read back from the file', { timeout: 30_000 }, () => {
  const DROITE = 595.28 - 36;
  const CENTRE_PAGE = 595.28 / 2;

  it.each([
    ['certificate', certificat, 'Awa Ndinga'],
    ['diploma', diplomaRequest(LE_28), 'Awa Ndinga'],
  ])('%s: text positions', async (_cas, d, apprenant) => {
    const { fichier } = await read(d, apprenant);
    const l = mots(fichier);
    const ref = ligneDe(l, 'Réf. :');
    const editeur = ligneDe(l, 'VELDRA');
    const titre = ligneDe(l, d.genre === 'certificat' ? 'CERTIFICAT' : 'DIPLÔME');
    const cases: [string, number, number][] = [
      // header: 32 margin + 8 band + 16 gap
      ['issuer name at the left margin', gauche(editeur), 36],
      ['header starts under the band', editeur[0].y0, 56],
      ['reference flush right', droite(ref), DROITE],
      ['title centred', milieu(titre), CENTRE_PAGE],
      ['"Décerné à" centred', milieu(ligneDe(l, 'Décerné à')), CENTRE_PAGE],
      ['learner centred', milieu(ligneDe(l, apprenant)), CENTRE_PAGE],
      // table 24 in from each side, 0.75 rule, 8 padding; two equal columns of 237.5
      ['left cell text', gauche(ligneDe(l, 'Application métier')), 36 + 24 + 0.75 + 8],
      ['right cell text', gauche(ligneDe(l, 'Application métier').slice(2)), 36 + 24 + 237.5 + 0.75 + 8],
      // signature column: 270 wide at the right
      ['"POUR VELDRA" centred in the signature column', milieu(ligneDe(l, 'POUR VELDRA')), DROITE - 135],
      ['signatory centred in the signature column', milieu(ligneDe(l, 'Armand MBEMBA')), DROITE - 135],
      // footer: 40 bottom margin, 8 above it
      ['footer left', gauche(ligneDe(l, 'VELDRA —')), 36],
      ['footer right', droite(ligneDe(l, 'VELDRA —')), DROITE],
      ['footer top', ligneDe(l, 'VELDRA —')[0].y0, 841.89 - 40 + 8],
    ];
    for (const [quoi, mesure, attendu] of cases) expect({ quoi, mesure }).toEqual({ quoi, mesure: expect.closeTo(attendu, 0) });
    // the statement stays 24 in from each side
    const debutPhrase = l.findIndex((m, k) => m.t === 'VELDRA' && l[k + 1]?.t === 'certifie');
    const finPhrase = l.findIndex((m, k) => k > debutPhrase && /\.$/.test(m.t) && /\)\.$|VELDRA Ondivo\.$/.test(l.slice(debutPhrase, k + 1).map((w) => w.t).join(' ')));
    const phrase = l.slice(debutPhrase, finPhrase + 1);
    expect(phrase.length).toBeGreaterThan(10);
    expect(gauche(phrase)).toBeGreaterThanOrEqual(36 + 24 - 0.5);
    expect(droite(phrase)).toBeLessThanOrEqual(DROITE - 24 + 0.5);
  });

  it('band, double rule and signature line in their colours and places', async () => {
    const { fichier } = await read(certificat, 'Awa Ndinga');
    const l = mots(fichier);
    const rendu = rendre(fichier);
    // band: 8 high at the top margin, blue up to 390 then gold to 523
    for (const [x, y, teste, quoi] of [
      [37, 36, estBleu, 'band starts blue at the margin'],
      [36 + 389, 36, estBleu, 'still blue just before 390'],
      [36 + 391, 36, estOr, 'gold just after 390'],
      [DROITE - 1, 36, estOr, 'gold up to the right margin'],
      [35, 36, estBlanc, 'nothing left of the margin'],
      [DROITE + 1, 36, estBlanc, 'nothing right of the margin'],
      [100, 31, estBlanc, 'nothing above the band'],
      [100, 41, estBlanc, 'band 8 high'],
    ] as const) {
      expect({ quoi, ok: teste(rendu.pixel(x, y)) }).toEqual({ quoi, ok: true });
    }
    // double rule: left of the logo, between the header and the title; blue then gold 3 below
    const titre = ligneDe(l, 'CERTIFICAT');
    const [bleu] = bandes(rendu, 228, 100, titre[0].y0 - 1, estBleu);
    const [or] = bandes(rendu, 228, 100, titre[0].y0 - 1, estOr);
    expect(or - bleu).toBeCloseTo(3, 0);
    expect(titre[0].y0 - or).toBeGreaterThanOrEqual(26);
    // gold line under the pictures, from 20 to 250 of the 270-wide column
    const general = ligneDe(l, 'Le Directeur Général');
    const [ligneOr] = bandes(rendu, 424, general[0].y1, ligneDe(l, 'Armand MBEMBA')[0].y0, estOr);
    expect(ligneOr).toBeDefined();
    const xs = Array.from({ length: 523 * 2 }, (_, i) => 36 + i / 2).filter((x) => estOr(rendu.pixel(x, ligneOr)));
    const colonne = DROITE - 270;
    expect(Math.min(...xs)).toBeCloseTo(colonne + 20, 0);
    expect(Math.max(...xs)).toBeCloseTo(colonne + 250, 0);
  });
});

describe('exportTitlePdf', { timeout: 30_000 }, () => {
  it('saves under the title file name, not opened, and hands back the save result', async () => {
    const save = vi.fn(async () => ({ ok: true, chemin: '/docs/x.pdf', message: 'Fichier enregistré dans : /docs/x.pdf' }));
    const r = await exportTitlePdf(certificat, 'Awa Ndinga', save);
    expect(r).toEqual({ ok: true, chemin: '/docs/x.pdf', message: 'Fichier enregistré dans : /docs/x.pdf' });
    expect(save).toHaveBeenCalledWith('Certificat-VELDRA-CERT-OND-MODULE3-4821.pdf', 'application/pdf', expect.stringMatching(/^JVBERi0/), false);
  });

  it('a failed save comes back with its own message', async () => {
    const echec = { ok: false, message: "Échec d'enregistrement Windows : disque plein" };
    expect(await exportTitlePdf(certificat, 'Awa Ndinga', async () => echec)).toEqual(echec);
  });
});
