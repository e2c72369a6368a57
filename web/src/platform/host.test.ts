import hostList from '../../../tests/fixtures/commands.json';
import {
  hasDesktopHost,
  hasMobileHost,
  hasNativeHost,
  invokeNative,
  MESSAGE_SANS_HOTE,
  NATIVE_COMMAND_NAMES,
  type MobilePlugin,
} from './host';

function pluginMobile(reponses: Partial<Record<keyof MobilePlugin, unknown>> = {}) {
  const appels: Array<[string, unknown]> = [];
  const operation = (nom: keyof MobilePlugin) => async (args: unknown) => {
    appels.push([nom, args]);
    const r = reponses[nom];
    if (r instanceof Error) throw r;
    return r;
  };
  const plugin = {
    saveFile: operation('saveFile'),
    startWifiServer: operation('startWifiServer'),
    stopWifiServer: operation('stopWifiServer'),
    wifiServerStatus: operation('wifiServerStatus'),
    updateWifiSnapshot: operation('updateWifiSnapshot'),
    pullWifiMutations: operation('pullWifiMutations'),
    revokeWifiSession: operation('revokeWifiSession'),
  } as unknown as MobilePlugin;
  return { plugin, appels };
}

afterEach(() => {
  delete window.veldraHote;
  delete window.Capacitor;
});

test('the front end names exactly the commands the host registers', () => {
  // The host's own test reads the same list against its command table.
  expect([...NATIVE_COMMAND_NAMES].sort()).toEqual(hostList);
});

describe('host detection', () => {
  const pont = { invoke: async () => undefined };
  it.each([
    ['plain browser', undefined, undefined, [false, false, false]],
    ['desktop bridge', pont, undefined, [true, false, true]],
    ['bridge without invoke', { autre: 1 }, undefined, [false, false, false]],
    ['mobile plug-in', undefined, pluginMobile().plugin, [false, true, true]],
    ['both: desktop wins', pont, pluginMobile().plugin, [true, false, true]],
  ])('%s', (_nom, bureau, mobile, [desktop, mobileAttendu, natif]) => {
    if (bureau) window.veldraHote = bureau as never;
    if (mobile) window.Capacitor = { Plugins: { VeldraHote: mobile } };
    expect([hasDesktopHost(), hasMobileHost(), hasNativeHost()]).toEqual([desktop, mobileAttendu, natif]);
  });

  it('a Capacitor global without our plug-in is no host', () => {
    window.Capacitor = { Plugins: {} };
    expect(hasNativeHost()).toBe(false);
  });
});

describe('invokeNative on the desktop bridge', () => {
  it('forwards the command name and arguments and returns the result', async () => {
    const appels: unknown[] = [];
    window.veldraHote = {
      invoke: async (nom, args) => {
        appels.push([nom, args]);
        return '{"actif":true}';
      },
    };
    await expect(invokeNative('etat_serveur_wifi', {})).resolves.toBe('{"actif":true}');
    await invokeNative('revoquer_session_wifi', { token: 'ab12' });
    expect(appels).toEqual([
      ['etat_serveur_wifi', {}],
      ['revoquer_session_wifi', { token: 'ab12' }],
    ]);
  });

  it.each([
    ['a text', "Impossible d'ouvrir le port Wi-Fi local : occupé"],
    ['an Error', new Error("Impossible d'ouvrir le port Wi-Fi local : occupé")],
    ['an object with a message', { message: "Impossible d'ouvrir le port Wi-Fi local : occupé" }],
  ])('a rejection with %s becomes an Error with the same text', async (_nom, raison) => {
    window.veldraHote = { invoke: () => Promise.reject(raison) };
    const echec = invokeNative('demarrer_serveur_wifi', { port: 47820, snapshotJson: '{}' });
    await expect(echec).rejects.toThrow("Impossible d'ouvrir le port Wi-Fi local : occupé");
    await expect(echec).rejects.toBeInstanceOf(Error);
  });
});

describe('invokeNative on the mobile plug-in', () => {
  it.each([
    ['demarrer_serveur_wifi', { port: 47820, snapshotJson: '{}' }, 'startWifiServer', { json: '{"port":47820}' }, '{"port":47820}'],
    ['etat_serveur_wifi', {}, 'wifiServerStatus', { json: { actif: false } }, '{"actif":false}'],
    ['maj_snapshot_wifi', { snapshotJson: '{"a":1}' }, 'updateWifiSnapshot', { json: '{"ok":true,"revision":3}' }, '{"ok":true,"revision":3}'],
    ['tirer_mutations_wifi', {}, 'pullWifiMutations', { json: '{"mutations":[]}' }, '{"mutations":[]}'],
    ['arreter_serveur_wifi', {}, 'stopWifiServer', {}, undefined],
    ['revoquer_session_wifi', { token: 'cd34' }, 'revokeWifiSession', {}, undefined],
  ] as const)('%s calls %s', async (commande, args, operation, reponse, attendu) => {
    const { plugin, appels } = pluginMobile({ [operation]: reponse });
    window.Capacitor = { Plugins: { VeldraHote: plugin } };
    await expect(invokeNative(commande, args as never)).resolves.toEqual(attendu);
    expect(appels).toEqual([[operation, args]]);
  });

  it('a JSON operation answering without json fails', async () => {
    const { plugin } = pluginMobile({ wifiServerStatus: {} });
    window.Capacitor = { Plugins: { VeldraHote: plugin } };
    await expect(invokeNative('etat_serveur_wifi', {})).rejects.toThrow('sans champ json');
  });

  it('forwards the failure text of the plug-in', async () => {
    const { plugin } = pluginMobile({ startWifiServer: new Error('Wi-Fi coupé') });
    window.Capacitor = { Plugins: { VeldraHote: plugin } };
    await expect(invokeNative('demarrer_serveur_wifi', { port: 1, snapshotJson: '{}' })).rejects.toThrow('Wi-Fi coupé');
  });

  it('refuses a command the plug-in does not offer', async () => {
    const { plugin, appels } = pluginMobile();
    window.Capacitor = { Plugins: { VeldraHote: plugin } };
    await expect(invokeNative('ouvrir_url_externe', { url: 'https://wa.me/' })).rejects.toThrow(
      "Commande indisponible sur l'hôte mobile : ouvrir_url_externe",
    );
    expect(appels).toEqual([]);
  });
});

it('invokeNative without any host rejects with a French text', async () => {
  await expect(invokeNative('etat_serveur_wifi', {})).rejects.toThrow(MESSAGE_SANS_HOTE);
});
