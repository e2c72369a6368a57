import { freshDatabase } from './dbTestUtil';
import { getDb, TABLES } from './db';
import { verify, type EntreeJournal } from './journal';
import {
  loadStructure,
  saveStructure,
  importPicture,
  structureAssistant,
  structureEffective,
  structureParDefaut,
} from './identity';

beforeEach(freshDatabase);

async function journal(): Promise<string[]> {
  const all = (await (await getDb()).getAllFromIndex(TABLES.journal, 'horodatage')) as EntreeJournal[];
  return all.map((e) => `${e.utilisateur} ${e.action} ${e.cible} ${e.details}`);
}

describe('structure defaults and overlay', () => {
  test('defaults', () => {
    expect(structureParDefaut()).toEqual({
      nomOrganisme: 'Mon Entreprise',
      niveaux: [],
      paysCode: 'CG',
      devise: 'FCFA',
      mentionsDroite: 'République du Congo\nDevise : FCFA (XAF)',
      villeSignature: 'Brazzaville',
      signataireTitre: '',
      signataireNom: '',
      signataireFonction: 'Le Responsable',
      afficherLogo: false,
      apposerSignature: false,
      apposerCachet: false,
    });
  });

  test.each<[string, unknown, Record<string, unknown>]>([
    ['nothing stored', undefined, {}],
    ['not an object', 'texte', {}],
    ['a partial record', { nomOrganisme: 'Ferme B', afficherLogo: true }, { nomOrganisme: 'Ferme B', afficherLogo: true }],
    ['an empty name (kept empty)', { nomOrganisme: '' }, { nomOrganisme: '' }],
    ['null fields (treated as missing)', { villeSignature: null }, {}],
    ['extra images', { logoDataUrl: 'data:image/png;base64,AA==' }, { logoDataUrl: 'data:image/png;base64,AA==' }],
  ])('effective record from %s', (_n, stored, overrides) => {
    expect(structureEffective(stored)).toEqual({ ...structureParDefaut(), ...overrides });
  });

  test('the assistant finished from step 1 gives the documented fallbacks', () => {
    const s = structureAssistant({ nomOrganisme: ' ', paysCode: 'CD', villeSignature: '', signataireNom: '', signataireFonction: '  ' });
    expect(s).toMatchObject({
      nomOrganisme: 'Mon Entreprise',
      devise: 'CDF',
      mentionsDroite: 'République démocratique du Congo\nDevise : CDF (CDF)',
      villeSignature: 'Brazzaville',
      signataireFonction: 'Le Responsable',
    });
  });
});

describe('saving and loading', () => {
  test('save stores the record and journals MAJ_PARAMETRES with the name', async () => {
    expect(await loadStructure()).toMatchObject({ ok: true, stockee: false, structure: structureParDefaut() });
    const s = { ...structureParDefaut(), nomOrganisme: 'Pisciculture Ndjili' };
    expect(await saveStructure(s, '')).toEqual({ ok: true, message: 'Identité et préférences documentaires enregistrées.', structure: s });
    expect(await saveStructure(s, 'Admin', 'Autre texte.')).toMatchObject({ message: 'Autre texte.' });
    expect(await loadStructure()).toMatchObject({ ok: true, stockee: true, structure: s });
    expect(await journal()).toEqual([
      'proprietaire MAJ_PARAMETRES structure Pisciculture Ndjili',
      'Admin MAJ_PARAMETRES structure Pisciculture Ndjili',
    ]);
    expect((await verify()).intact).toBe(true);
  });

  test('a record that cannot be stored is reported and journals nothing', async () => {
    const bad = { ...structureParDefaut(), niveaux: [() => 1] } as unknown as ReturnType<typeof structureParDefaut>;
    const r = await saveStructure(bad, 'Admin');
    expect(r.ok).toBe(false);
    expect(r.message).toMatch(/^Enregistrement de la structure impossible : /);
    expect(await journal()).toEqual([]);
  });
});

describe('importPicture', () => {
  const png = new Blob([new Uint8Array([0x89, 0x50, 0x4e, 0x47])], { type: 'image/png' });

  test.each([
    ['logo', 'logoDataUrl', 'afficherLogo'],
    ['signature', 'signatureDataUrl', 'apposerSignature'],
    ['cachet', 'cachetDataUrl', 'apposerCachet'],
  ] as const)('%s: stored whole as a data URL and switched on', async (visuel, url, flag) => {
    const r = await importPicture(structureParDefaut(), visuel, png, 'Admin');
    expect(r.ok).toBe(true);
    expect(r.message).toBe('Visuel importé et activé pour vos documents A4.');
    expect(r.structure[url]).toBe('data:image/png;base64,iVBORw==');
    expect(r.structure[flag]).toBe(true);
    expect((await loadStructure()).structure[url]).toBe('data:image/png;base64,iVBORw==');
  });

  test('no file does nothing', async () => {
    const s = structureParDefaut();
    expect(await importPicture(s, 'logo', null, 'Admin')).toEqual({ ok: true, message: '', structure: s });
    expect(await journal()).toEqual([]);
  });

  test('a file that cannot be read changes nothing', async () => {
    const s = structureParDefaut();
    const r = await importPicture(s, 'logo', 'pas un fichier' as unknown as Blob, 'Admin');
    expect(r).toEqual({ ok: false, message: 'Impossible de charger ce fichier image.', structure: s });
    expect((await loadStructure()).stockee).toBe(false);
  });
});
