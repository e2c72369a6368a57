import { act, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { structureParDefaut } from '../core/identity';
import { permissionsFor } from '../core/roles';
import { ShellContext, type ShellContextValue } from '../ui/shellContext';
import { ConflictDialog, type Resolveur } from './ConflictDialog';
import { addConflicts, conflitsEnAttente, clearConflicts, type ConflitEnAttente } from './pendingConflicts';

const shell = { compte: { identifiant: 'awa' }, permissions: permissionsFor('proprietaire'), structure: structureParDefaut(), recompter: async () => {} } as unknown as ShellContextValue;

const conflit = (id: string): ConflitEnAttente => ({
  table: 'ventes_piscicoles',
  id,
  local: { id, version_enregistrement: 2, prix_unitaire: 2600 },
  distant: { id, version_enregistrement: 2, prix_unitaire: 2700 },
  source: 'paquet',
});

function monter(resoudre: Resolveur, messages: string[]) {
  return render(
    <ShellContext.Provider value={shell}>
      <ConflictDialog resoudre={resoudre} signaler={(m) => messages.push(m)} />
    </ShellContext.Provider>,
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
