import { act, render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { fakeShell, ShellProviders } from '../ui/testShell';
import { ConflictDialog, type Resolveur } from './ConflictDialog';
import { subscribeConflictOutcome, addConflicts, conflitsEnAttente, derniereIssueConflit, clearConflicts, type ConflitEnAttente } from './pendingConflicts';

const shell = fakeShell('proprietaire');

const conflit = (id: string): ConflitEnAttente => ({
  table: 'ventes_piscicoles',
  id,
  local: { id, version_enregistrement: 2, prix_unitaire: 2600 },
  distant: { id, version_enregistrement: 2, prix_unitaire: 2700 },
  source: 'paquet',
});

function monter(resoudre: Resolveur, messages: string[]) {
  return render(
    <ShellProviders value={shell}>
      <ConflictDialog resoudre={resoudre} signaler={(m) => messages.push(m)} />
    </ShellProviders>,
  );
}

beforeEach(() => act(() => clearConflicts()));

test('shown while conflicts are pending: one settled at a time, a failure keeps it, "Reporter" drops the rest', async () => {
  const user = userEvent.setup();
  const messages: string[] = [];
  let echouer = true;
  const choix: string[] = [];
  monter(async (c, ch) => {
    choix.push(`${c.id}:${ch}`);
    return echouer ? { ok: false, message: 'Écriture impossible : disque plein' } : { ok: true, message: `réglé ${c.id}` };
  }, messages);
  expect(screen.queryByTestId('modal-conflits-sync')).toBeNull();

  act(() => addConflicts([conflit('a'), conflit('b'), conflit('c')]));
  const dialogue = screen.getByRole('dialog', { name: 'Résolution de conflit de synchronisation' });
  expect(screen.getByRole('heading').textContent).toBe('Conflit de synchronisation (3 restants)');

  await user.click(screen.getByTestId('conflit-garder-local'));
  expect((await screen.findByRole('alert')).textContent).toBe('Écriture impossible : disque plein');
  expect(conflitsEnAttente()).toHaveLength(3);

  echouer = false;
  await user.click(screen.getByTestId('conflit-prendre-distant'));
  await screen.findByRole('heading', { name: 'Conflit de synchronisation (2 restants)' });
  expect(screen.queryByRole('alert')).toBeNull();
  expect(dialogue.textContent).toContain('Fiche b');
  expect(messages).toEqual(['réglé a']);
  expect(choix).toEqual(['a:local', 'a:distant']);

  await user.click(screen.getByRole('button', { name: 'Reporter' }));
  expect(conflitsEnAttente()).toEqual([]);
  expect(screen.queryByTestId('modal-conflits-sync')).toBeNull();
});

const bouton = (id: string) => screen.getByTestId(id) as HTMLButtonElement;

describe('each conflict needs its own click', () => {
  const monterCompteur = () => {
    const choix: string[] = [];
    const messages: string[] = [];
    monter(async (c, ch) => {
      choix.push(`${c.id}:${ch}`);
      return { ok: true, message: `Conflit résolu sur ${c.id} (${ch}).` };
    }, messages);
    act(() => addConflicts([conflit('a'), conflit('b'), conflit('c')]));
    return { choix, messages };
  };

  test('a double click on "Garder ma version locale" settles one conflict and shows the next', async () => {
    const user = userEvent.setup();
    const { choix } = monterCompteur();
    await user.dblClick(screen.getByTestId('conflit-garder-local'));
    await screen.findByRole('heading', { name: 'Conflit de synchronisation (2 restants)' });
    expect(choix).toEqual(['a:local']);
    expect(screen.getByTestId('modal-conflits-sync').textContent).toContain('Fiche b');
    // the outcome of the first one is told inside the dialog
    expect(screen.getByTestId('conflit-issue').textContent).toBe('Conflit résolu sur a (local). Conflit suivant :');
    await waitFor(() => expect(bouton('conflit-garder-local').disabled).toBe(false), { timeout: 5000 });
    await user.click(screen.getByTestId('conflit-garder-local'));
    await screen.findByRole('heading', { name: 'Conflit de synchronisation (1 restant)' });
    expect(choix).toEqual(['a:local', 'b:local']);
  });

  test('a second click that lands on the next conflict right after the first is settled does nothing', async () => {
    const user = userEvent.setup();
    const { choix } = monterCompteur();
    await user.click(screen.getByTestId('conflit-prendre-distant'));
    await screen.findByRole('heading', { name: 'Conflit de synchronisation (2 restants)' });
    await user.click(screen.getByTestId('conflit-prendre-distant'));
    expect(choix).toEqual(['a:distant']);
    expect(conflitsEnAttente().map((c) => c.id)).toEqual(['b', 'c']);
  });

  test('buttons are inert while a resolution runs', async () => {
    const user = userEvent.setup();
    let finir: () => void = () => {};
    const choix: string[] = [];
    monter(
      (c, ch) =>
        new Promise((ok) => {
          choix.push(`${c.id}:${ch}`);
          finir = () => ok({ ok: true, message: 'réglé' });
        }),
      [],
    );
    act(() => addConflicts([conflit('a'), conflit('b')]));
    await user.click(screen.getByTestId('conflit-garder-local'));
    for (const nom of ['conflit-garder-local', 'conflit-prendre-distant']) expect(bouton(nom).disabled).toBe(true);
    expect((screen.getByRole('button', { name: 'Reporter' }) as HTMLButtonElement).disabled).toBe(true);
    await act(async () => finir());
    await screen.findByRole('heading', { name: 'Conflit de synchronisation (1 restant)' });
    expect(choix).toEqual(['a:local']);
  });

  test('"Reporter" says how many conflicts were put off', async () => {
    const user = userEvent.setup();
    const { messages } = monterCompteur();
    const issues: string[] = [];
    const fin = subscribeConflictOutcome(() => issues.push(derniereIssueConflit()));
    await user.click(screen.getByRole('button', { name: 'Reporter' }));
    fin();
    const attendu = '3 conflit(s) reporté(s) sans choix de version : refaites le même échange pour les arbitrer.';
    expect(messages).toEqual([attendu]);
    expect(issues).toEqual([attendu]);
  });
});
