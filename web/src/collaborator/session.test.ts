// @vitest-environment node
// The collaborator's session: sign-in, refresh, revocation and logout.
import { describe, expect, it, vi } from 'vitest';
import { CLE_JETON_WIFI } from './http';
import { readQueue } from './queue';
import { SessionCollaborateur } from './session';
import { fiche, signedIn, T, writeRecordSheet } from './sessionTestUtil';
import { MaitreFactice, storeMemoire } from './testUtil';

describe('sign-in and refresh', () => {
  it('takes account, identity merged over the defaults, and the five tables', async () => {
    const maitre = new MaitreFactice();
    maitre.tables[T] = [fiche('a'), fiche('b')];
    const { s, jetons } = await signedIn({ maitre });
    const e = s.etat();
    expect(e.compte).toMatchObject({ identifiant: 'awa' });
    expect(e.structure).toMatchObject({ nomOrganisme: 'Ferme Kaba', villeSignature: 'Brazzaville' });
    expect(Object.keys(e.tables!).sort()).toEqual(['caisse_piscicole', 'clients_partenaires', 'etangs_bassins', 'stocks_piscicoles', T].sort());
    expect(e.tables![T].map((r) => r.id)).toEqual(['a', 'b']);
    expect(jetons.get(CLE_JETON_WIFI)).toBe('jeton');
  });

  it('an unreachable master only turns the flag off', async () => {
    const { s, maitre } = await signedIn();
    maitre.horsLigne = true;
    const avant = s.etat().tables;
    await s.rafraichir();
    expect(s.etat().enLigne).toBe(false);
    expect(s.etat().tables).toBe(avant);
    maitre.horsLigne = false;
    await s.rafraichir();
    expect(s.etat().enLigne).toBe(true);
  });

  it('a refresh keeps an unchanged identity and account as they were, and takes changed ones', async () => {
    const { s, maitre } = await signedIn();
    await s.rafraichir();
    const { structure, compte } = s.etat();
    maitre.structure = { ...maitre.structure };
    maitre.compte = { ...maitre.compte };
    await s.rafraichir();
    expect(s.etat().structure).toBe(structure);
    expect(s.etat().compte).toBe(compte);
    maitre.structure = { nomOrganisme: 'Ferme Kaba Nord' };
    maitre.compte = { ...maitre.compte, role: 'gestionnaire' };
    await s.rafraichir();
    expect(s.etat().structure.nomOrganisme).toBe('Ferme Kaba Nord');
    expect(s.etat().compte).toMatchObject({ role: 'gestionnaire' });
  });

  it('replays the queue on every fresh snapshot', async () => {
    const maitre = new MaitreFactice();
    maitre.tables[T] = [fiche('a', { prix: 1 }), fiche('b')];
    const { s } = await signedIn({ maitre });
    maitre.horsLigne = true;
    await writeRecordSheet(s, 'a', { prix: 2 });
    await s.ecrire({ type: 'delete', table: T, id: 'b' });
    await writeRecordSheet(s, 'n');
    maitre.horsLigne = false;
    maitre.tables[T].push(fiche('c'));
    // a refresh alone (no replay) shows the master's records with the queue on top
    await s.rafraichir();
    expect(s.etat().tables![T]).toEqual([fiche('n'), fiche('a', { prix: 2 }), fiche('c')]);
  });

  it('start-up resumes a valid token, and drops a refused one with its message', async () => {
    const maitre = new MaitreFactice();
    const jetons = storeMemoire();
    const prefs = storeMemoire();
    jetons.set(CLE_JETON_WIFI, 'jeton');
    const s = new SessionCollaborateur({ client: maitre, prefs, jetons, addConflicts: () => {}, repeter: () => () => {} });
    await s.demarrer();
    expect(s.etat().compte).toMatchObject({ identifiant: 'awa' });

    maitre.revoque = 'Session révoquée par le Propriétaire.';
    const s2 = new SessionCollaborateur({ client: maitre, prefs, jetons, addConflicts: () => {}, repeter: () => () => {} });
    await s2.demarrer();
    expect(s2.etat().compte).toBeNull();
    expect(s2.etat().messageRejoindre).toBe('Session révoquée par le Propriétaire.');
    expect(jetons.get(CLE_JETON_WIFI)).toBeNull();
  });
});

describe('revocation and logout', () => {
  it.each([
    ['refresh', (s: SessionCollaborateur) => s.rafraichir()],
    ['replay', (s: SessionCollaborateur) => s.rejouer()],
    ['regular tick', (_s: SessionCollaborateur, tic: () => Promise<void>) => tic()],
  ])('revoked at the next %s: back to the join screen with the master\'s words, queue kept', async (_cas, faire) => {
    const { s, maitre, prefs, jetons, minuteurs, tic } = await signedIn();
    maitre.horsLigne = true;
    await writeRecordSheet(s, 'a');
    maitre.horsLigne = false;
    maitre.revoque = 'Session révoquée par le Propriétaire.';
    await faire(s, tic);
    expect(s.etat()).toMatchObject({ jeton: null, compte: null, tables: null, messageRejoindre: 'Session révoquée par le Propriétaire.' });
    expect(jetons.get(CLE_JETON_WIFI)).toBeNull();
    expect(readQueue(prefs).map((o) => o.record?.id)).toEqual(['a']);
    expect(minuteurs).toHaveLength(0);
  });

  it('revoked on a write: signed out with the message', async () => {
    const { s, maitre } = await signedIn();
    maitre.pannes = ['revoque'];
    expect(await writeRecordSheet(s, 'a')).toEqual({ ok: false, message: 'Session révoquée par le Propriétaire.' });
    expect(s.etat().compte).toBeNull();
    expect(s.etat().messageRejoindre).toBe('Session révoquée par le Propriétaire.');
  });

  it('logout tells the master, forgets the session at once, keeps the queue', async () => {
    const { s, maitre, prefs, jetons } = await signedIn();
    const dec = vi.spyOn(maitre, 'deconnexion');
    maitre.horsLigne = true;
    await writeRecordSheet(s, 'a');
    await s.deconnecter();
    expect(dec).toHaveBeenCalledWith('jeton');
    expect(s.etat()).toMatchObject({ jeton: null, compte: null, tables: null, messageRejoindre: "Vous avez été déconnecté de l'équipe." });
    expect(jetons.get(CLE_JETON_WIFI)).toBeNull();
    expect(readQueue(prefs)).toHaveLength(1);
    await s.deconnecter("Session Wi-Fi expirée après 5 minutes d'inactivité.");
    expect(s.etat().messageRejoindre).toBe("Session Wi-Fi expirée après 5 minutes d'inactivité.");
  });

  it('an answer arriving after logout does not sign back in', async () => {
    const { s, maitre } = await signedIn();
    let lacher!: () => void;
    maitre.retenue = new Promise((r) => (lacher = r));
    const p = writeRecordSheet(s, 'a');
    await vi.waitFor(() => expect(maitre.envois).toHaveLength(1));
    await s.deconnecter();
    lacher();
    await p;
    expect(s.etat().compte).toBeNull();
    expect(s.etat().tables).toBeNull();
  });
});
