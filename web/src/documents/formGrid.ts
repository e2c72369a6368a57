// Form layout: a width profile per field, rows of at most four fields and
// whole-number percentage widths per row.
import type { FieldDef } from '../core/catalogue';

export type WidthProfile = 'pleine_largeur' | 'etendu' | 'genereux' | 'modere' | 'compact';

export const PROFILE_WEIGHT: Record<WidthProfile, number> = {
  pleine_largeur: 100,
  etendu: 40,
  genereux: 30,
  modere: 20,
  compact: 10,
};

export interface GridEntry {
  cle: string;
  profil: WidthProfile;
  poidsBase: number;
  pourcentage: number;
  ligneIndex: number;
}

/** Layout used for a field the grid does not know. */
export const DEFAULT_GRID_ENTRY: Omit<GridEntry, 'cle'> = {
  profil: 'modere',
  poidsBase: 20,
  pourcentage: 25,
  ligneIndex: 0,
};

type GridField = Pick<FieldDef, 'cle' | 'libelle' | 'type'> & Partial<Pick<FieldDef, 'court' | 'options'>>;

const FULL_KEY_PARTS = [
  'observation', 'commentaire', 'remarque', 'note_long', 'notes_long', 'notelong', 'noteslong',
  'description_long', 'descriptionlong', 'protocole', 'programme_detail', 'programmedetail',
  'consignes', 'bibliographie',
];
const COMPACT_KEYS = new Set([
  'age', 'coefficient', 'coef', 'credit', 'credits', 'credit_ects', 'credits_ects', 'credit_valides',
  'credits_valides', 'seuil', 'seuil_alerte', 'seuil_mini', 'qte', 'quantite', 'quantite_stock', 'effectif',
  'effectif_presents', 'nouveaux_visiteurs', 'taille_foyer', 'duree', 'duree_jours', 'duree_minutes', 'heures',
  'heures_prevues', 'temps_compose', 'note', 'note_obtenue', 'note_visee', 'taux', 'pourcent', 'pourcentage',
  'rang', 'etage', 'places', 'chambres', 'pax', 'score', 'code_postal', 'cp',
]);
const ENTIER_NOT_COMPACT = [
  'kilometr', 'compteur', 'annee', 'surface', 'superficie', 'montant', 'prix', 'cout', 'valeur', 'budget',
  'solde', 'reste', 'verse', 'attendu', 'salaire', 'loyer', 'taxe',
];
const PLACE_WORDS = [
  'adresse', 'rue', 'avenue', 'boulevard', 'voie', 'lieu', 'emplacement', 'etablissement', 'universite', 'centre',
  'organisme', 'prestataire', 'fournisseur', 'grossiste', 'bailleur', 'compagnie', 'hotel', 'destination',
  'consulat', 'departement', 'ministere', 'classe_therapeutique', 'categorie', 'rubrique', 'poste', 'volet', 'bloc',
  'service', 'guichet', 'chapitre', 'procedure', 'itineraire', 'trajet', 'bien', 'logement', 'immeuble', 'fonction',
  'signataire_fonction', 'mutuelle', 'entite',
];
const WIDE_KEY_PARTS = [
  'nom_complet', 'nom_prenom', 'client_nom', 'patient_nom', 'conducteur_nom', 'nom_patient', 'nom_client',
  'nom_fidele', 'nom_organisme', 'nom_structure', 'signataire_nom', 'chauffeur', 'beneficiaire', 'employe',
  'salarie', 'fidele', 'responsable', 'prescripteur', 'enseignant', 'designation', 'intitule', 'libelle', 'motif',
  'sujet', 'theme', 'objet', 'formation', 'matiere', 'medicament', 'article', 'prestation', 'evenement', 'email',
  'courriel',
];
const MODERATE_KEY_PARTS = [
  'ville', 'commune', 'localite', 'quartier', 'cellule', 'pays', 'zone', 'telephone', 'tel', 'whatsapp', 'date',
  'statut', 'etat', 'mode_', 'sens', 'type_', 'session', 'serie', 'niveau', 'salle', 'amphi', 'rayon', 'creneau',
  'plaque', 'immatriculation', 'lot', 'code', 'ref', 'reference', 'numero', 'num', 'matricule', 'civilite', 'sexe',
  'genre', 'pin', 'identifiant', 'kilometr', 'surface', 'superficie',
];

const has = (s: string, parts: readonly string[]) => parts.some((p) => s.includes(p));

function wholeWord(text: string, word: string): boolean {
  return new RegExp(`\\b${word}\\b`, 'i').test(text);
}

/** Width profile of one field (first matching rule wins). */
export function widthProfile(field: GridField): WidthProfile {
  const key = field.cle.toLowerCase();
  const label = field.libelle ?? '';
  if (field.type === 'textarea' || has(key, FULL_KEY_PARTS)) return 'pleine_largeur';
  if (COMPACT_KEYS.has(key) || /^(?:nb_|nombre_)[a-z0-9_]+$/.test(key) || wholeWord(label, 'age')) return 'compact';
  if (field.type === 'entier' && !has(key, ENTIER_NOT_COMPACT)) return 'compact';
  if (field.type === 'date' || field.type === 'montant' || field.type === 'calcule' || field.type === 'statut') return 'modere';
  if (/^(?:code|ref|reference|numero|num|matricule)(?:_|$)/.test(key)) return 'modere';
  if (field.type === 'select') {
    const longest = Math.max(0, ...(field.options ?? []).map((o) => o.length));
    return longest > 24 || has(key, PLACE_WORDS) ? 'genereux' : 'modere';
  }
  if (has(key, WIDE_KEY_PARTS) || /\bnom\s+complet\b/i.test(label)) return 'etendu';
  if (has(key, PLACE_WORDS) || wholeWord(label, 'adresse')) return 'genereux';
  if (has(key, MODERATE_KEY_PARTS) || ['ville', 'commune', 'localite', 'téléphone', 'telephone'].some((w) => wholeWordAscii(label, w))) return 'modere';
  if (field.court) return 'modere';
  return 'genereux';
}

// Word boundaries count ASCII letters, digits and underscore only, so an
// accented word is delimited by hand.
function wholeWordAscii(text: string, word: string): boolean {
  const lower = text.toLowerCase();
  let from = 0;
  for (;;) {
    const i = lower.indexOf(word, from);
    if (i < 0) return false;
    const before = i === 0 ? '' : lower[i - 1];
    const after = lower[i + word.length] ?? '';
    const isW = (c: string) => /[A-Za-z0-9_]/.test(c);
    const startOk = !isW(word[0]) || !isW(before);
    const endOk = !isW(word[word.length - 1]) || !isW(after);
    if (startOk && endOk) return true;
    from = i + 1;
  }
}

/** Whole-number percentages of one row from its weights. */
export function rowPercentages(weights: readonly number[]): number[] {
  const n = weights.length;
  if (n === 0) return [];
  if (n === 1) return [100];
  const sum = weights.reduce((a, b) => a + b, 0);
  if (weights.every((w) => w === 0)) {
    const each = Math.floor(100 / n);
    return weights.map((_, i) => (i === 0 ? each + (100 - each * n) : each));
  }
  if (sum === 100) return [...weights];
  const shares = weights.map((w) => (w / sum) * 100);
  const pct = shares.map((s) => Math.max(10, Math.floor(s)));
  let total = pct.reduce((a, b) => a + b, 0);
  if (total < 100) {
    const order = shares
      .map((s, i) => ({ i, frac: s - Math.floor(s), w: weights[i] }))
      .sort((a, b) => b.frac - a.frac || b.w - a.w || a.i - b.i);
    for (let k = 0; total < 100; k = (k + 1) % n) {
      pct[order[k].i] += 1;
      total += 1;
    }
  } else if (total > 100) {
    const order = pct.map((p, i) => ({ i, p })).sort((a, b) => b.p - a.p || a.i - b.i);
    for (let visits = 0; total > 100 && visits < 4 * n; visits++) {
      const i = order[visits % n].i;
      if (pct[i] > 10) {
        pct[i] -= 1;
        total -= 1;
      }
    }
  }
  return pct;
}

/** Form grid of the ordered visible fields: key → grid entry. */
export function formGrid(fields: readonly GridField[]): Record<string, GridEntry> {
  type Item = { cle: string; profil: WidthProfile; w: number };
  const rows: Item[][] = [];
  let row: Item[] = [];
  let rowSum = 0;
  const close = () => {
    if (row.length) rows.push(row);
    row = [];
    rowSum = 0;
  };
  for (const f of fields) {
    const profil = widthProfile(f);
    const item = { cle: f.cle, profil, w: PROFILE_WEIGHT[profil] };
    if (item.w === 100) {
      close();
      rows.push([item]);
      continue;
    }
    if (row.length && (rowSum + item.w > 100 || row.length >= 4)) close();
    row.push(item);
    rowSum += item.w;
  }
  close();

  const sumOf = (r: Item[]) => r.reduce((a, b) => a + b.w, 0);
  for (let i = 1; i < rows.length; ) {
    const cur = rows[i];
    const prev = rows[i - 1];
    if (cur.length === 1 && cur[0].w <= 30 && prev[0].w < 100) {
      if (prev.length < 4 && sumOf(prev) + cur[0].w <= 115) {
        prev.push(cur[0]);
        rows.splice(i, 1);
        continue;
      }
      if (prev.length >= 2) cur.unshift(prev.pop()!);
    }
    i++;
  }

  const out: Record<string, GridEntry> = {};
  rows.forEach((r, ligneIndex) => {
    const pct = rowPercentages(r.map((x) => x.w));
    r.forEach((x, j) => {
      out[x.cle] = { cle: x.cle, profil: x.profil, poidsBase: x.w, pourcentage: pct[j], ligneIndex };
    });
  });
  return out;
}
