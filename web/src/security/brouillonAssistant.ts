// The first-start assistant's draft: every field but the PIN, kept across restarts.

import { PAYS } from '../core/countries';
import { clearDraft, readDraft, writeDraft } from '../platform/drafts';
import type { TextStore } from '../platform/textStore';

export const CLE_BROUILLON_ASSISTANT = 'veldra-assistant-draft-v1';

export interface SaisieAssistantEcran {
  etape: 1 | 2;
  identifiant: string;
  paysCode: string;
  nomOrganisme: string;
  villeSignature: string;
  signataireNom: string;
  signataireFonction: string;
}

export const SAISIE_INITIALE: SaisieAssistantEcran = {
  etape: 1,
  identifiant: 'proprietaire',
  paysCode: 'CG',
  nomOrganisme: '',
  villeSignature: 'Brazzaville',
  signataireNom: '',
  signataireFonction: 'Le Directeur',
};

const TEXTES = ['identifiant', 'nomOrganisme', 'paysCode', 'villeSignature', 'signataireNom', 'signataireFonction'] as const;

/** The initial entries overlaid with what the draft holds, each with its own type. */
export function readAssistantDraft(store: TextStore): SaisieAssistantEcran {
  const o = readDraft(store, CLE_BROUILLON_ASSISTANT);
  const s: SaisieAssistantEcran = { ...SAISIE_INITIALE };
  const etape = Number(o.etape);
  if (etape === 1 || etape === 2) s.etape = etape;
  for (const k of TEXTES) if (o[k] !== undefined && o[k] !== null && typeof o[k] !== 'object') s[k] = String(o[k]);
  // A country the list does not offer would show one country and create another.
  if (!PAYS.some((p) => p.code === s.paysCode)) s.paysCode = SAISIE_INITIALE.paysCode;
  return s;
}

/** Rewrites the draft; the PIN has no place in it. */
export function writeAssistantDraft(store: TextStore, s: SaisieAssistantEcran): void {
  writeDraft(store, CLE_BROUILLON_ASSISTANT, {
    etape: s.etape,
    identifiant: s.identifiant,
    nomOrganisme: s.nomOrganisme,
    paysCode: s.paysCode,
    villeSignature: s.villeSignature,
    signataireNom: s.signataireNom,
    signataireFonction: s.signataireFonction,
  });
}

export function clearAssistantDraft(store: TextStore): void {
  clearDraft(store, CLE_BROUILLON_ASSISTANT);
}

/** Keeps only digits, at most six: what a PIN box accepts as it is typed. */
export function pinDigits(saisie: string): string {
  return saisie.replace(/\D/g, '').slice(0, 6);
}
