// Build step: copies one monochrome SVG per icon key into public/icones/.
// Pictures come from lucide-static (ISC); scripts/icones.json holds the
// application's key list and the lucide name behind each key. Any gap or
// coloured picture stops the build, so a screen never asks for a missing icon.
import { createRequire } from 'node:module';
import { existsSync, mkdirSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const ici = dirname(fileURLToPath(import.meta.url));
const NOMBRE_CLES = 56;

export function verifierCorrespondances({ cles, lucide }) {
  const erreurs = [];
  if (cles.length !== NOMBRE_CLES) erreurs.push(`${cles.length} clés au lieu de ${NOMBRE_CLES}`);
  const vues = new Set();
  for (const cle of cles) {
    if (vues.has(cle)) erreurs.push(`clé en double : ${cle}`);
    vues.add(cle);
    if (!/^[a-z0-9]+(-[a-z0-9]+)*$/.test(cle)) erreurs.push(`clé mal formée : ${cle}`);
    if (typeof lucide[cle] !== 'string' || lucide[cle] === '') erreurs.push(`clé sans icône : ${cle}`);
  }
  for (const cle of Object.keys(lucide)) {
    if (!vues.has(cle)) erreurs.push(`icône pour une clé inconnue : ${cle}`);
  }
  return erreurs;
}

// Only currentColor or none may paint: the page tints icons through CSS.
export function couleursInterdites(svg) {
  const interdites = [];
  const motif = /\b(fill|stroke|color|stop-color)\s*=\s*"([^"]*)"/g;
  for (const m of svg.matchAll(motif)) {
    if (m[2] !== 'none' && m[2] !== 'currentColor') interdites.push(`${m[1]}="${m[2]}"`);
  }
  if (/\bstyle\s*=/.test(svg) || /<style[\s>]/.test(svg)) interdites.push('style');
  return interdites;
}

export function preparerSvg(source) {
  return source.replace(/\s+class="[^"]*"/, '').trimEnd() + '\n';
}

function construire() {
  const table = JSON.parse(readFileSync(join(ici, 'icones.json'), 'utf8'));
  const erreurs = verifierCorrespondances(table);

  const require = createRequire(import.meta.url);
  const racineLucide = dirname(require.resolve('lucide-static/package.json'));
  const noeuds = JSON.parse(readFileSync(join(racineLucide, 'icon-nodes.json'), 'utf8'));

  const sortie = join(ici, '..', 'public', 'icones');
  const fichiers = new Map();
  for (const cle of table.cles) {
    const nom = table.lucide[cle];
    if (typeof nom !== 'string') continue;
    const chemin = join(racineLucide, 'icons', `${nom}.svg`);
    // Deprecated aliases still ship as files; insist on current names.
    if (!(nom in noeuds) || !existsSync(chemin)) {
      erreurs.push(`${cle} : icône lucide introuvable « ${nom} »`);
      continue;
    }
    const svg = preparerSvg(readFileSync(chemin, 'utf8'));
    const interdites = couleursInterdites(svg);
    if (interdites.length > 0) erreurs.push(`${cle} (${nom}) n'est pas monochrome : ${interdites.join(', ')}`);
    fichiers.set(`${cle}.svg`, svg);
  }

  if (erreurs.length > 0) {
    console.error('icones : échec\n  ' + erreurs.join('\n  '));
    process.exit(1);
  }

  mkdirSync(sortie, { recursive: true });
  for (const ancien of readdirSync(sortie)) {
    if (!fichiers.has(ancien)) rmSync(join(sortie, ancien), { recursive: true, force: true });
  }
  let ecrits = 0;
  for (const [nom, contenu] of fichiers) {
    const cible = join(sortie, nom);
    if (existsSync(cible) && readFileSync(cible, 'utf8') === contenu) continue;
    writeFileSync(cible, contenu);
    ecrits += 1;
  }
  console.log(`icones : ${fichiers.size} icônes (${ecrits} écrites)`);
}

if (process.argv[1] && fileURLToPath(import.meta.url) === process.argv[1]) construire();
