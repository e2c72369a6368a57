import { pbkdf2Sync } from 'node:crypto';
import { freshDatabase } from '../core/dbTestUtil';
import { getDb, TABLES } from '../core/db';
import { verify, type EntreeJournal } from '../core/journal';
import { structureAssistant } from '../core/identity';
import {
  compteDeSession,
  compteParIdentifiant,
  createOwner,
  clearSessionMarker,
  readAccounts,
  readSessionMarker,
  type Compte,
} from './accounts';

beforeEach(async () => {
  await freshDatabase();
  sessionStorage.clear();
});

const identite = structureAssistant({
  nomOrganisme: '  Ferme Aquacole de Kintélé ',
  paysCode: 'GA',
  villeSignature: '',
  signataireNom: '',
  signataireFonction: '',
});

describe('createOwner', () => {
  test.each([
    ['   ', '123456', "L'identifiant Propriétaire est obligatoire."],
    ['Admin', '12345', 'Le code PIN doit comporter exactement 6 chiffres.'],
    ['Admin', '12a456', 'Le code PIN doit comporter exactement 6 chiffres.'],
    ['Admin', '1234567', 'Le code PIN doit comporter exactement 6 chiffres.'],
  ])('refuses identifiant %j with PIN %j', async (ident, pin, message) => {
    expect(await createOwner(ident, pin, identite)).toEqual({ ok: false, message });
    expect((await readAccounts()).comptes).toEqual([]);
  });

  test('writes the account, the identity, the journal entry and the session marker', async () => {
    const r = await createOwner('  Admin ', '482913', identite);
    expect(r.ok).toBe(true);
    if (!r.ok) return;
    const c = r.compte;
    expect(c).toMatchObject({
      identifiant: 'Admin',
      nom_affiche: 'Admin',
      nom_complet: 'Admin',
      role: 'proprietaire',
      actif: true,
    });
    expect(c.id).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
    expect(c.sel_hex).toMatch(/^[0-9a-f]{32}$/);
    expect(c.pin_hash_hex).toBe(pbkdf2Sync('482913', Buffer.from(c.sel_hex, 'hex'), 600_000, 32, 'sha256').toString('hex'));
    expect(c).not.toHaveProperty('mot_de_passe_hash_hex');
    expect(Object.keys(c)).toEqual(['id', 'identifiant', 'nom_affiche', 'nom_complet', 'role', 'sel_hex', 'pin_hash_hex', 'actif', 'cree_le']);

    const db = await getDb();
    expect(await db.getAll(TABLES.comptes)).toEqual([c]);
    expect(await db.get(TABLES.parametres, 'structure')).toEqual({ cle: 'structure', valeur: identite });
    const journal = (await db.getAll(TABLES.journal)) as EntreeJournal[];
    expect(journal).toHaveLength(1);
    expect(journal[0]).toMatchObject({ utilisateur: 'Admin', action: 'INITIALISATION', cible: 'appareil_maitre', details: 'Ferme Aquacole de Kintélé' });
    expect((await verify()).intact).toBe(true);
    expect(readSessionMarker()).toBe(c.id);
  }, 30_000);

  test('the signatory name becomes the full name', async () => {
    const r = await createOwner('proprietaire', '000000', { ...identite, signataireNom: 'Mme Okemba' });
    expect(r.ok && r.compte.nom_complet).toBe('Mme Okemba');
  }, 30_000);
});

describe('account lookups', () => {
  const compte = (id: string, identifiant: string, actif: boolean): Compte => ({
    id,
    identifiant,
    nom_affiche: identifiant,
    nom_complet: identifiant,
    role: 'operateur',
    sel_hex: '',
    pin_hash_hex: '',
    actif,
    cree_le: '2026-01-01T00:00:00.000Z',
  });
  const comptes = [compte('1', 'Admin', true), compte('2', 'kevin', false), compte('3', 'awa', true)];

  test.each([
    ['admin', '1'],
    [' ADMIN ', '1'],
    ['Kevin', '2'],
    ['inconnu', undefined],
    ['  ', undefined],
  ])('identifiant %j finds account %s', (ident, id) => {
    expect(compteParIdentifiant(comptes, ident)?.id).toBe(id);
  });

  test.each([
    ['1', '1'],
    ['2', undefined],
    ['9', undefined],
    [null, undefined],
  ])('session marker %j names active account %s', (uid, id) => {
    expect(compteDeSession(comptes, uid)?.id).toBe(id);
  });

  test('the marker is cleared on lock', () => {
    sessionStorage.setItem('veldra-session-uid', '3');
    expect(compteDeSession(comptes)?.id).toBe('3');
    clearSessionMarker();
    expect(readSessionMarker()).toBeNull();
  });
});
