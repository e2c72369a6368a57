// The organisation identity printed on every document (`structure`), kept in
// the settings table under the key "structure".

import { errorText, getDb, inWriteTx, TABLES } from './db';
import { appendInTx } from './journal';
import { mentionsPays, paysParCode, PAYS_DEFAUT } from './countries';

/** The organisation identity record. */
export interface Structure {
  nomOrganisme: string;
  niveaux: string[];
  paysCode: string;
  devise: string;
  mentionsDroite: string;
  villeSignature: string;
  signataireTitre: string;
  signataireNom: string;
  signataireFonction: string;
  afficherLogo: boolean;
  apposerSignature: boolean;
  apposerCachet: boolean;
  logoDataUrl?: string;
  signatureDataUrl?: string;
  cachetDataUrl?: string;
}

/** Settings key of the identity record. */
export const CLE_STRUCTURE = 'structure';
/** Default confirmation after a save. */
export const MESSAGE_STRUCTURE_ENREGISTREE = 'Identité et préférences documentaires enregistrées.';
/** Confirmation after an image import. */
export const MESSAGE_VISUEL_IMPORTE = 'Visuel importé et activé pour vos documents A4.';
/** Failure to read a chosen image. */
export const MESSAGE_IMAGE_ILLISIBLE = 'Impossible de charger ce fichier image.';

/** The default identity (a fresh copy). */
export function structureParDefaut(): Structure {
  return {
    nomOrganisme: 'Mon Entreprise',
    niveaux: [],
    paysCode: PAYS_DEFAUT,
    devise: 'FCFA',
    mentionsDroite: mentionsPays(paysParCode(PAYS_DEFAUT)),
    villeSignature: 'Brazzaville',
    signataireTitre: '',
    signataireNom: '',
    signataireFonction: 'Le Responsable',
    afficherLogo: false,
    apposerSignature: false,
    apposerCachet: false,
  };
}

/**
 * The effective record: the defaults overlaid field by field with a stored or
 * received one (a stored field wins, a missing one takes its default). Anything
 * that is not an object gives the defaults.
 */
export function structureEffective(stockee: unknown): Structure {
  const base = structureParDefaut();
  if (!stockee || typeof stockee !== 'object' || Array.isArray(stockee)) return base;
  const out: Record<string, unknown> = { ...base };
  for (const [k, v] of Object.entries(stockee as Record<string, unknown>)) if (v !== undefined && v !== null) out[k] = v;
  return out as unknown as Structure;
}

/** The country-dependent fields of a country code: code, displayed currency and header lines. */
export function champsPays(code: string): Pick<Structure, 'paysCode' | 'devise' | 'mentionsDroite'> {
  const p = paysParCode(code);
  return { paysCode: p.code, devise: p.deviseAffichee, mentionsDroite: mentionsPays(p) };
}

/** What the first-start assistant collects for the identity. */
export interface SaisieAssistant {
  nomOrganisme: string;
  paysCode: string;
  villeSignature: string;
  signataireNom: string;
  signataireFonction: string;
}

/** The identity composed by the first-start assistant, with its fallbacks for empty entries. */
export function structureAssistant(s: SaisieAssistant): Structure {
  return {
    nomOrganisme: s.nomOrganisme.trim() || 'Mon Entreprise',
    niveaux: [],
    ...champsPays(s.paysCode),
    villeSignature: s.villeSignature.trim() || 'Brazzaville',
    signataireTitre: '',
    signataireNom: s.signataireNom.trim(),
    signataireFonction: s.signataireFonction.trim() || 'Le Responsable',
    afficherLogo: false,
    apposerSignature: false,
    apposerCachet: false,
  };
}

/** Reads the stored identity as its effective record (defaults when none is stored). */
export async function loadStructure(): Promise<{ ok: boolean; message: string; structure: Structure; stockee: boolean }> {
  try {
    const db = await getDb();
    const row = (await db.get(TABLES.parametres, CLE_STRUCTURE)) as { valeur?: unknown } | undefined;
    return { ok: true, message: '', structure: structureEffective(row?.valeur), stockee: row !== undefined };
  } catch (e) {
    return { ok: false, message: 'Lecture de la structure impossible : ' + errorText(e), structure: structureParDefaut(), stockee: false };
  }
}

/**
 * Stores the identity and its "MAJ_PARAMETRES" journal entry together.
 * `utilisateur` is the signed-in identifiant, or "proprietaire" when none.
 * On success `message` is the confirmation to show. Running one Wi-Fi exchange
 * afterwards is the caller's job.
 */
export async function saveStructure(
  structure: Structure,
  utilisateur: string,
  confirmation: string = MESSAGE_STRUCTURE_ENREGISTREE,
): Promise<{ ok: boolean; message: string; structure: Structure }> {
  try {
    const db = await getDb();
    await inWriteTx(db, [TABLES.parametres, TABLES.journal], async (tx) => {
      await tx.objectStore(TABLES.parametres).put({ cle: CLE_STRUCTURE, valeur: structure });
      await appendInTx(tx, utilisateur || 'proprietaire', 'MAJ_PARAMETRES', 'structure', String(structure.nomOrganisme ?? ''));
    });
    return { ok: true, message: confirmation, structure };
  } catch (e) {
    return { ok: false, message: 'Enregistrement de la structure impossible : ' + errorText(e), structure };
  }
}

/** The three importable pictures and the flag each one switches on. */
export type Visuel = 'logo' | 'signature' | 'cachet';
const CHAMPS_VISUEL: Record<Visuel, { url: 'logoDataUrl' | 'signatureDataUrl' | 'cachetDataUrl'; flag: 'afficherLogo' | 'apposerSignature' | 'apposerCachet' }> = {
  logo: { url: 'logoDataUrl', flag: 'afficherLogo' },
  signature: { url: 'signatureDataUrl', flag: 'apposerSignature' },
  cachet: { url: 'cachetDataUrl', flag: 'apposerCachet' },
};

/** Reads a whole file as a data URL (no resizing, no size limit). */
export function readAsDataUrl(fichier: Blob): Promise<{ ok: true; dataUrl: string } | { ok: false; message: string }> {
  return new Promise((resolve) => {
    try {
      const r = new FileReader();
      r.onload = () =>
        typeof r.result === 'string' ? resolve({ ok: true, dataUrl: r.result }) : resolve({ ok: false, message: MESSAGE_IMAGE_ILLISIBLE });
      r.onerror = () => resolve({ ok: false, message: MESSAGE_IMAGE_ILLISIBLE });
      r.onabort = () => resolve({ ok: false, message: MESSAGE_IMAGE_ILLISIBLE });
      r.readAsDataURL(fichier);
    } catch {
      resolve({ ok: false, message: MESSAGE_IMAGE_ILLISIBLE });
    }
  });
}

/**
 * Imports a picture into the identity: `preparer` turns the file into the data
 * URL to keep (the screens check and reduce it; by default it is read whole),
 * which is set with its flag switched on, then saved. Without a file nothing
 * happens (`ok` true, empty message, the record unchanged); a refused or
 * unreadable file changes nothing and the previous picture stays.
 */
export async function importPicture(
  structure: Structure,
  visuel: Visuel,
  fichier: Blob | null | undefined,
  utilisateur: string,
  prepare: (fichier: Blob) => Promise<{ ok: true; dataUrl: string } | { ok: false; message: string }> = readAsDataUrl,
): Promise<{ ok: boolean; message: string; structure: Structure }> {
  if (!fichier) return { ok: true, message: '', structure };
  const lu = await prepare(fichier);
  if (!lu.ok) return { ok: false, message: lu.message, structure };
  const champs = CHAMPS_VISUEL[visuel];
  const suivante: Structure = { ...structure, [champs.url]: lu.dataUrl, [champs.flag]: true };
  return saveStructure(suivante, utilisateur, MESSAGE_VISUEL_IMPORTE);
}
