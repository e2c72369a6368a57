// Which native host, if any, runs this page: the desktop command bridge first,
// then the mobile plug-in, else a plain browser (a collaborator's device).

/** The desktop host's command bridge, installed on the window before the page runs. */
export interface DesktopBridge {
  invoke(name: string, args?: Record<string, unknown>): Promise<unknown>;
}

/** Arguments of the mobile plug-in's save operation. */
export interface MobileSaveArgs {
  nomFichier: string;
  typeMime: string;
  contenuBase64: string;
  dossierApp: string;
  ouvrirApres: boolean;
}

/** The mobile host's plug-in; JSON results come back in a `json` field. */
export interface MobilePlugin {
  saveFile(args: MobileSaveArgs): Promise<{ chemin?: unknown }>;
  startWifiServer(args: { port: number; snapshotJson: string }): Promise<{ json?: unknown }>;
  stopWifiServer(args?: Record<string, never>): Promise<unknown>;
  wifiServerStatus(args?: Record<string, never>): Promise<{ json?: unknown }>;
  updateWifiSnapshot(args: { snapshotJson: string }): Promise<{ json?: unknown }>;
  pullWifiMutations(args?: Record<string, never>): Promise<{ json?: unknown }>;
  revokeWifiSession(args: { token: string }): Promise<unknown>;
}

declare global {
  interface Window {
    veldraHote?: DesktopBridge;
    Capacitor?: { Plugins?: { VeldraHote?: MobilePlugin } };
  }
}

/** Native commands with their arguments and results (JSON results stay texts). */
export interface NativeCommands {
  enregistrer_fichier_local: {
    args: { dossierApp: string; nomFichier: string; contenuBase64: string; ouvrirApres: boolean };
    result: string;
  };
  ouvrir_url_externe: { args: { url: string }; result: void };
  demarrer_serveur_wifi: { args: { port: number; snapshotJson: string }; result: string };
  arreter_serveur_wifi: { args: Record<string, never>; result: void };
  etat_serveur_wifi: { args: Record<string, never>; result: string };
  maj_snapshot_wifi: { args: { snapshotJson: string }; result: string };
  tirer_mutations_wifi: { args: Record<string, never>; result: string };
  revoquer_session_wifi: { args: { token: string }; result: void };
}

export type NativeCommandName = keyof NativeCommands;

/** Every command name; the type keeps the list complete, and a test compares it with the host's (tests/fixtures/commands.json). */
export const NATIVE_COMMAND_NAMES = Object.keys({
  enregistrer_fichier_local: true,
  ouvrir_url_externe: true,
  demarrer_serveur_wifi: true,
  arreter_serveur_wifi: true,
  etat_serveur_wifi: true,
  maj_snapshot_wifi: true,
  tirer_mutations_wifi: true,
  revoquer_session_wifi: true,
} satisfies Record<NativeCommandName, true>) as NativeCommandName[];

function hostWindow(): Window | undefined {
  return typeof window === 'undefined' ? undefined : window;
}

export function desktopBridge(): DesktopBridge | null {
  const bridge = hostWindow()?.veldraHote;
  return bridge && typeof bridge.invoke === 'function' ? bridge : null;
}

export function mobilePlugin(): MobilePlugin | null {
  const plugin = hostWindow()?.Capacitor?.Plugins?.VeldraHote;
  return plugin && typeof plugin === 'object' ? plugin : null;
}

export function hasDesktopHost(): boolean {
  return desktopBridge() !== null;
}

export function hasMobileHost(): boolean {
  return !hasDesktopHost() && mobilePlugin() !== null;
}

export function hasNativeHost(): boolean {
  return desktopBridge() !== null || mobilePlugin() !== null;
}

/** The text of a failed call's reason: hosts reject with a plain text or an Error. */
export function errorText(reason: unknown): string {
  if (typeof reason === 'string') return reason;
  if (reason instanceof Error) return reason.message;
  if (reason && typeof reason === 'object' && typeof (reason as { message?: unknown }).message === 'string') {
    return (reason as { message: string }).message;
  }
  return String(reason);
}

export const MESSAGE_SANS_HOTE = 'Aucun hôte natif disponible.';

type MobileCall = (plugin: MobilePlugin, args: never) => Promise<unknown>;

const jsonOf = (reponse: { json?: unknown } | undefined): string => {
  const json = reponse?.json;
  if (typeof json === 'string') return json;
  if (json !== undefined && json !== null) return JSON.stringify(json);
  throw new Error("Réponse de l'hôte mobile sans champ json");
};

// The plug-in's operation for each command it offers; file saving goes
// through saveFile directly (it also needs the media type).
const MOBILE: Partial<Record<NativeCommandName, MobileCall>> = {
  demarrer_serveur_wifi: async (p, a: NativeCommands['demarrer_serveur_wifi']['args']) =>
    jsonOf(await p.startWifiServer(a)),
  arreter_serveur_wifi: async (p) => {
    await p.stopWifiServer({});
  },
  etat_serveur_wifi: async (p) => jsonOf(await p.wifiServerStatus({})),
  maj_snapshot_wifi: async (p, a: NativeCommands['maj_snapshot_wifi']['args']) =>
    jsonOf(await p.updateWifiSnapshot(a)),
  tirer_mutations_wifi: async (p) => jsonOf(await p.pullWifiMutations({})),
  revoquer_session_wifi: async (p, a: NativeCommands['revoquer_session_wifi']['args']) => {
    await p.revokeWifiSession(a);
  },
};

/**
 * Runs a native command on whichever host is present. Resolves with the
 * command's result; rejects with an Error whose message is the host's French
 * failure text (callers turn it into their own result record).
 */
export async function invokeNative<K extends NativeCommandName>(
  name: K,
  args: NativeCommands[K]['args'],
): Promise<NativeCommands[K]['result']> {
  try {
    const bridge = desktopBridge();
    if (bridge) return (await bridge.invoke(name, args)) as NativeCommands[K]['result'];
    const plugin = mobilePlugin();
    const call = MOBILE[name];
    if (plugin && call) return (await call(plugin, args as never)) as NativeCommands[K]['result'];
    if (plugin) throw new Error(`Commande indisponible sur l'hôte mobile : ${name}`);
    throw new Error(MESSAGE_SANS_HOTE);
  } catch (raison) {
    throw raison instanceof Error ? raison : new Error(errorText(raison));
  }
}
