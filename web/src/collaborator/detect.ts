// Does this page run in a collaborator's browser? Decided once at start-up,
// before anything else. The owner's window (native host, no invitation in the
// address) decides without a single request.

import type { ReponseInfo } from './http';

/** Host marker that the Wi-Fi server puts in the page it serves. */
export const NOM_MARQUEUR_HOTE = 'veldra-wifi-host';

export interface DetectionCollaborateur {
  estSecondaire: boolean;
  app_nom?: string;
  app_version?: string;
  structure_nom?: string;
  revision?: number;
  /** The page's `invite` query value, trimmed (possibly empty). */
  inviteParam: string;
}

export interface EnvironnementDetection {
  pathname: string;
  search: string;
  /** A native host (desktop bridge or mobile plug-in) is present. */
  hoteNatif: boolean;
  /** The page carries the host marker. */
  marque: boolean;
  info(): Promise<ReponseInfo>;
}

/** The digits of an invite value, at most the first six (the code field's initial value). */
export function chiffresInvite(invite: string): string {
  return invite.replace(/\D/g, '').slice(0, 6);
}

function valeurInvite(search: string): string {
  try {
    return (new URLSearchParams(search).get('invite') ?? '').trim();
  } catch {
    return '';
  }
}

const texte = (v: unknown): string | undefined => (typeof v === 'string' ? v : undefined);

export async function detecterCollaborateur(env: EnvironnementDetection): Promise<DetectionCollaborateur> {
  const inviteParam = valeurInvite(env.search);
  const invite = env.pathname.includes('/rejoindre-equipe') || inviteParam !== '';
  const non = { estSecondaire: false, inviteParam };
  if (env.hoteNatif && !invite) return non;
  if (!env.marque && !invite) return non;
  const parInvite = { estSecondaire: invite, inviteParam };
  let r: ReponseInfo;
  try {
    r = await env.info();
  } catch {
    return parInvite;
  }
  if (!r.reseau || !r.reussi) return parInvite;
  if (!r.typeJson) return non;
  const c = r.corps;
  if (c && typeof c === 'object' && (c as { mode_principal?: unknown }).mode_principal === true) {
    const info = c as Record<string, unknown>;
    return {
      estSecondaire: true,
      app_nom: texte(info.app_nom),
      app_version: texte(info.app_version),
      structure_nom: texte(info.structure_nom),
      revision: typeof info.revision === 'number' ? info.revision : undefined,
      inviteParam,
    };
  }
  return parInvite;
}

/** The environment of the running page. */
export function environnementPage(hoteNatif: boolean, info: () => Promise<ReponseInfo>): EnvironnementDetection {
  const loc = typeof window === 'undefined' ? { pathname: '/', search: '' } : window.location;
  const marque = typeof document !== 'undefined' && document.querySelector(`meta[name="${NOM_MARQUEUR_HOTE}"]`) !== null;
  return { pathname: loc.pathname, search: loc.search, hoteNatif, marque, info };
}
