import type { MobilePlugin } from './host';
import { DELAI_LIBERATION_MS, saveLocalFile } from './saveFile';

const CONTENU = Buffer.from('numero;poids\n1;12,5 kg\n', 'utf8').toString('base64');

const { createObjectURL, revokeObjectURL } = URL;

afterEach(() => {
  Object.assign(URL, { createObjectURL, revokeObjectURL });
  delete window.veldraHote;
  delete window.Capacitor;
  vi.restoreAllMocks();
  vi.useRealTimers();
});

function pontBureau(reponse: () => Promise<unknown>) {
  const appels: Array<[string, unknown]> = [];
  window.veldraHote = {
    invoke: (nom, args) => {
      appels.push([nom, args]);
      return reponse();
    },
  };
  return appels;
}

function pluginMobile(saveFile: MobilePlugin['saveFile']) {
  window.Capacitor = { Plugins: { VeldraHote: { saveFile } as MobilePlugin } };
}

describe('desktop host', () => {
  it('saves through enregistrer_fichier_local into the ASCII product folder', async () => {
    const appels = pontBureau(async () => '/home/eleveur/Documents/VELDRA Ondivo/ventes.csv');
    const resultat = await saveLocalFile('ventes.csv', 'text/csv', CONTENU, true);
    expect(appels).toEqual([
      [
        'enregistrer_fichier_local',
        { dossierApp: 'VELDRA Ondivo', nomFichier: 'ventes.csv', contenuBase64: CONTENU, ouvrirApres: true },
      ],
    ]);
    expect(resultat).toEqual({
      ok: true,
      chemin: '/home/eleveur/Documents/VELDRA Ondivo/ventes.csv',
      message: 'Fichier enregistré dans : /home/eleveur/Documents/VELDRA Ondivo/ventes.csv',
    });
  });

  it('does not open the file unless asked', async () => {
    const appels = pontBureau(async () => '/tmp/a.pdf');
    await saveLocalFile('a.pdf', 'application/pdf', CONTENU);
    expect(appels[0][1]).toMatchObject({ ouvrirApres: false });
  });

  it.each([
    ['a rejected text', () => Promise.reject('Caractère base64 invalide'), 'Caractère base64 invalide'],
    [
      'a rejected Error',
      () => Promise.reject(new Error('Écriture fichier impossible : disque plein')),
      'Écriture fichier impossible : disque plein',
    ],
    [
      'a synchronous throw',
      () => {
        throw new Error('Création dossier impossible : accès refusé');
      },
      'Création dossier impossible : accès refusé',
    ],
    ['an answer without a path', async () => undefined, 'chemin absent de la réponse'],
  ])('%s comes back as a failure record', async (_cas, reponse, texte) => {
    pontBureau(reponse);
    await expect(saveLocalFile('x.pdf', 'application/pdf', CONTENU)).resolves.toEqual({
      ok: false,
      message: `Échec d'enregistrement Windows : ${texte}`,
    });
  });

  it('is used even when a mobile plug-in is also present', async () => {
    pontBureau(async () => '/docs/x.pdf');
    const saveFile = vi.fn();
    pluginMobile(saveFile);
    const resultat = await saveLocalFile('x.pdf', 'application/pdf', CONTENU);
    expect(resultat.chemin).toBe('/docs/x.pdf');
    expect(saveFile).not.toHaveBeenCalled();
  });
});

describe('mobile host', () => {
  it('hands name, media type, content, folder and flag to saveFile', async () => {
    const saveFile = vi.fn(async () => ({ chemin: '/storage/Documents/VELDRA Ondivo/fiche.pdf' }));
    pluginMobile(saveFile);
    const resultat = await saveLocalFile('fiche.pdf', 'application/pdf', CONTENU, true);
    expect(saveFile).toHaveBeenCalledWith({
      nomFichier: 'fiche.pdf',
      typeMime: 'application/pdf',
      contenuBase64: CONTENU,
      dossierApp: 'VELDRA Ondivo',
      ouvrirApres: true,
    });
    expect(resultat).toEqual({
      ok: true,
      chemin: '/storage/Documents/VELDRA Ondivo/fiche.pdf',
      message: 'Fichier enregistré dans : /storage/Documents/VELDRA Ondivo/fiche.pdf',
    });
  });

  it.each([
    ['a rejection', async () => Promise.reject(new Error('Stockage plein')), 'Stockage plein'],
    ['an answer without a path', async () => ({}), 'chemin absent de la réponse'],
  ])('%s comes back as a failure record', async (_cas, saveFile, texte) => {
    pluginMobile(saveFile as MobilePlugin['saveFile']);
    await expect(saveLocalFile('fiche.pdf', 'application/pdf', CONTENU)).resolves.toEqual({
      ok: false,
      message: `Échec d'enregistrement Android : ${texte}`,
    });
  });
});

describe('plain browser', () => {
  function espionnerTelechargement() {
    const blobs: Blob[] = [];
    const create = vi.fn((blob: Blob) => {
      blobs.push(blob);
      return 'blob:veldra/1';
    });
    const liberer = vi.fn();
    Object.assign(URL, { createObjectURL: create, revokeObjectURL: liberer });
    const clics: Array<{ href: string; download: string; attache: boolean }> = [];
    vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(function (this: HTMLAnchorElement) {
      clics.push({ href: this.href, download: this.download, attache: this.isConnected });
    });
    return { blobs, creer: create, liberer, clics };
  }

  it('downloads the decoded bytes under the file name and releases the URL after 1 500 ms', async () => {
    vi.useFakeTimers();
    const espion = espionnerTelechargement();
    const resultat = await saveLocalFile('récolte été.csv', 'text/csv', CONTENU);
    expect(resultat).toEqual({
      ok: true,
      chemin: 'récolte été.csv',
      message: 'Fichier « récolte été.csv » téléchargé.',
    });
    expect(espion.clics).toEqual([{ href: 'blob:veldra/1', download: 'récolte été.csv', attache: true }]);
    expect(espion.blobs[0].type).toBe('text/csv');
    const octets = Buffer.from(await espion.blobs[0].arrayBuffer());
    expect(octets.equals(Buffer.from(CONTENU, 'base64'))).toBe(true);
    expect(document.querySelectorAll('a').length).toBe(0);

    vi.advanceTimersByTime(DELAI_LIBERATION_MS - 1);
    expect(espion.liberer).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(espion.liberer).toHaveBeenCalledWith('blob:veldra/1');
  });

  it('refuses bad Base64 before making any download', async () => {
    const espion = espionnerTelechargement();
    await expect(saveLocalFile('x.csv', 'text/csv', 'YW*j')).resolves.toEqual({
      ok: false,
      message: 'Échec du téléchargement : Caractère base64 invalide',
    });
    expect(espion.creer).not.toHaveBeenCalled();
  });

  it('reports a browser that cannot make object URLs', async () => {
    Object.assign(URL, {
      createObjectURL: () => {
        throw new Error('Blob URLs indisponibles');
      },
    });
    await expect(saveLocalFile('x.csv', 'text/csv', CONTENU)).resolves.toEqual({
      ok: false,
      message: 'Échec du téléchargement : Blob URLs indisponibles',
    });
  });
});
