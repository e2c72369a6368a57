// A 409 met by a collaborator's write reaches the application's conflict
// dialog, and the choice made there goes back to the master through the session.
import { act, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { fakeShell, ShellProviders } from '../ui/testShell';
import { conflitsPartages, MSG_CONFLIT_HORS_WIFI, settleWifiConflict } from './conflicts';
import { readQueue } from './queue';
import { SessionCollaborateur } from './session';
import { MaitreFactice, storeMemoire } from './testUtil';
import { ConflictDialog } from '../merge/ConflictDialog';
import { conflitsEnAttente, clearConflicts } from '../merge/pendingConflicts';

const T = 'caisse_piscicole';
const shell = fakeShell('operateur');

/** A signed-in collaborator whose edit of record "a" (from version 1) meets the master's version 2. */
async function enConflit() {
  const maitre = new MaitreFactice();
  maitre.tables[T] = [{ id: 'a', libelle_operation: 'Vente du maître', montant_entree: 5000, version_enregistrement: 2 }];
  const prefs = storeMemoire();
  let n = 0;
  const session = new SessionCollaborateur({
    client: maitre,
    prefs,
    jetons: storeMemoire(),
    addConflicts: (c) => conflitsPartages.ajouter(c),
    uuid: () => `op-${++n}`,
    repeter: () => () => {},
  });
  await session.ouvrirSession({ token: 'jeton', compte: maitre.compte, structure: maitre.structure, revision: 1 });
  const messages: string[] = [];
  render(
    <ShellProviders value={shell}>
      <ConflictDialog resoudre={(c, choix) => settleWifiConflict(session, c, choix)} signaler={(m) => messages.push(m)} />
    </ShellProviders>,
  );
  let r!: Awaited<ReturnType<SessionCollaborateur['ecrire']>>;
  await act(async () => {
    r = await session.ecrire({
      type: 'upsert',
      table: T,
      record: { id: 'a', libelle_operation: 'Vente corrigée', montant_entree: 6000, version_enregistrement: 2 },
      base_version: 1,
    });
  });
  return { maitre, session, prefs, messages, r };
}

beforeEach(() => act(() => clearConflicts()));

test('a 409 opens the dialog with the master\'s version on the right', async () => {
  const { r } = await enConflit();
  expect(r).toEqual({ ok: false, conflit: true, message: 'Conflit de version détecté (HTTP 409) : choisissez la version à conserver.' });
  const dialogue = screen.getByTestId('modal-conflits-sync');
  expect(within(dialogue).getByText('Conflit Wi-Fi (HTTP 409)')).toBeTruthy();
  const entetes = within(dialogue).getAllByRole('columnheader').map((c) => c.textContent);
  expect(entetes).toEqual(['Champ', 'Ma version locale (v2)', 'Version distante / Maître (v2)']);
  const ligne = within(dialogue).getByRole('row', { name: /Vente corrigée/ });
  expect(ligne.textContent).toContain('Vente du maître');
  expect(conflitsEnAttente()).toMatchObject([{ table: T, id: 'a', source: 'wifi', distant: { libelle_operation: 'Vente du maître' } }]);
});

test.each([
  ['conflit-garder-local', 'version locale conservée', { libelle_operation: 'Vente corrigée', montant_entree: 6000, version_enregistrement: 3 }, 1],
  ['conflit-prendre-distant', 'version distante appliquée', { libelle_operation: 'Vente du maître', montant_entree: 5000, version_enregistrement: 2 }, 0],
] as const)('%s settles the conflict through the master (%s)', async (bouton, issue, surLeMaitre, renvois) => {
  const { maitre, session, prefs, messages } = await enConflit();
  const envoisAvant = maitre.envois.length;
  await userEvent.setup().click(screen.getByTestId(bouton));
  await waitFor(() => expect(screen.queryByTestId('modal-conflits-sync')).toBeNull());
  expect(conflitsEnAttente()).toEqual([]);
  expect(messages).toEqual([`Conflit résolu sur a (${issue}).`]);

  const envoyes = maitre.envois.slice(envoisAvant);
  expect(envoyes).toHaveLength(renvois);
  for (const e of envoyes) expect(e).toMatchObject({ force: true, op: { type: 'upsert', table: T, base_version: 2, record: { libelle_operation: 'Vente corrigée' } } });
  expect(maitre.tables[T][0]).toMatchObject(surLeMaitre);
  expect(session.etat().tables![T][0]).toMatchObject(surLeMaitre);
  expect(readQueue(prefs)).toEqual([]);
});

test('a conflict from elsewhere is not settled over Wi-Fi', async () => {
  const settleConflict = vi.fn(async () => {});
  const r = await settleWifiConflict({ settleConflict }, { table: T, id: 'a', local: {}, distant: {}, source: 'paquet' }, 'local');
  expect(r).toEqual({ ok: false, message: MSG_CONFLIT_HORS_WIFI });
  expect(settleConflict).not.toHaveBeenCalled();
});
