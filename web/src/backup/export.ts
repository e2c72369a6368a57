// Export of an encrypted backup from the settings screen.

import { bytesToBase64 } from '../platform/base64';
import { saveLocalFile } from '../platform/saveFile';
import { readBackupContent } from './content';
import { chiffrerSauvegarde, type OptionsChiffrement } from './crypto';
import { enveloppeEnOctets } from './file';
import { MESSAGE_PHRASE_COURTE, phraseAcceptable } from './passphrase';

export const MESSAGE_ECHEC_SAUVEGARDE = 'Échec de la sauvegarde.';

/** The failure's own message, or the generic one when it has none. */
function messageEchec(e: unknown): string {
  const m = e && typeof e === 'object' ? (e as { message?: unknown }).message : undefined;
  return typeof m === 'string' && m !== '' ? m : MESSAGE_ECHEC_SAUVEGARDE;
}

/** Name of a backup file made at `ms`. */
export function nomFichierSauvegarde(ms: number): string {
  return `ond-sauvegarde-${ms}.veldra.json`;
}

/**
 * Result of an export. `garderDialogue` tells the screen where the message
 * goes: true keeps the dialog open with it (refused passphrase, building or
 * encrypting failed); false closes the dialog and shows it in the settings box.
 */
export interface ResultatExportSauvegarde {
  ok: boolean;
  message: string;
  garderDialogue: boolean;
}

/** The backup file's name and bytes, built and encrypted; nothing is saved. */
export async function prepareBackup(
  phrase: string,
  maintenantMs: number = Date.now(),
  options?: OptionsChiffrement,
): Promise<{ ok: true; message: string; nomFichier: string; octets: Uint8Array<ArrayBuffer> } | { ok: false; message: string }> {
  if (!phraseAcceptable(phrase)) return { ok: false, message: MESSAGE_PHRASE_COURTE };
  try {
    const contenu = await readBackupContent(maintenantMs);
    const enveloppe = await chiffrerSauvegarde(contenu, phrase, options);
    return { ok: true, message: '', nomFichier: nomFichierSauvegarde(maintenantMs), octets: enveloppeEnOctets(enveloppe) };
  } catch (e) {
    return { ok: false, message: messageEchec(e) };
  }
}

/** Builds, encrypts and saves a backup of the five registers and the identity. */
export async function exportBackup(phrase: string, options?: OptionsChiffrement): Promise<ResultatExportSauvegarde> {
  const prete = await prepareBackup(phrase, Date.now(), options);
  if (!prete.ok) return { ok: false, message: prete.message, garderDialogue: true };
  let base64: string;
  try {
    base64 = bytesToBase64(prete.octets);
  } catch (e) {
    return { ok: false, message: messageEchec(e), garderDialogue: true };
  }
  const enregistre = await saveLocalFile(prete.nomFichier, 'application/json', base64, false);
  if (!enregistre.ok) return { ok: false, message: enregistre.message, garderDialogue: false };
  return { ok: true, message: `Sauvegarde chiffrée AES-256-GCM créée. ${enregistre.message}`, garderDialogue: false };
}
