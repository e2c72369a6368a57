import { render, screen, waitFor, within } from '@testing-library/react';
import { today as todayText } from '../core/dates';
import { freshDatabase } from '../core/dbTestUtil';
import { generateExamples } from '../core/examples';
import { upsert } from '../core/records';
import { collaboratorRecords, type CollaboratorCopy } from '../collaborator/recordSource';
import type { Valeurs } from '../core/catalogue';
import type { ShellContextValue } from '../ui/shellContext';
import { fakeShell, ShellProviders } from '../ui/testShell';
import { ChartsScreen } from './ChartsScreen';

// jsdom has no canvas: the drawing library is replaced, the rest is the real screen.
const drawing = vi.hoisted(() => ({ fail: false, drawn: 0 }));
vi.mock('./uplotDraw', () => ({
  drawChart: () => {
    if (drawing.fail) throw new Error('pas de canvas');
    drawing.drawn++;
    return { setWidth: () => {}, destroy: () => {} };
  },
}));

class NoResize {
  observe() {}
  disconnect() {}
}

const shell = (extra: Partial<ShellContextValue> = {}) => fakeShell('lecteur', { devise: 'CDF', ...extra });

const totalDue = () => within(screen.getByTestId('chiffres-soldes')).getByText('Total à recouvrer').parentElement!.lastElementChild!.textContent;

const sale = (id: string, reste: number, extra: Record<string, unknown> = {}) => ({
  id,
  date_vente: todayText(),
  nom_client: `Client ${id}`,
  unite_vente: 'Au kilogramme (kg)',
  quantite: 1,
  montant_total: reste,
  reste_a_payer: reste,
  statut: 'Livré / Solde dû',
  est_formation: false,
  ...extra,
});

beforeEach(async () => {
  vi.stubGlobal('ResizeObserver', NoResize);
  drawing.fail = false;
  drawing.drawn = 0;
  await freshDatabase();
});

afterEach(() => vi.unstubAllGlobals());

/** A collaborator's session copy that the test replaces as a new snapshot would. */
function sessionCopy(first: Record<string, Valeurs[]>) {
  let tables = first;
  const listeners = new Set<() => void>();
  const copy: CollaboratorCopy = {
    tables: () => tables,
    subscribe(f: () => void) {
      listeners.add(f);
      return () => void listeners.delete(f);
    },
    send: () => Promise.reject(new Error('aucun envoi dans ce test')),
  };
  return {
    source: collaboratorRecords(copy),
    replace(next: Record<string, Valeurs[]>) {
      tables = next;
      listeners.forEach((f) => f());
    },
  };
}

function onSource(source: ReturnType<typeof collaboratorRecords>, s: ShellContextValue) {
  return (
    <ShellProviders value={s} source={source}>
      <ChartsScreen />
    </ShellProviders>
  );
}

it('collaborator mode draws the snapshot without its training records, and follows a new snapshot', async () => {
  const s = shell({ modeCollaborateur: true });
  const tables = (extra: Record<string, unknown>[]) => ({ ventes_piscicoles: [sale('a', 1000), sale('f', 50000, { est_formation: true }), ...extra] as Valeurs[] });
  const copy = sessionCopy(tables([]));
  render(onSource(copy.source, s));
  await waitFor(() => expect(totalDue()).toBe('1 000 CDF'));
  expect(screen.queryByText('Client f')).toBeNull();
  copy.replace(tables([sale('b', 2500)]));
  await waitFor(() => expect(totalDue()).toBe('3 500 CDF'));
  await waitFor(() => expect(screen.getByTestId('graphique-soldes').dataset.dessine).toBe('oui'));
});

it('follows a write committed while it is open: the examples stop counting', async () => {
  await generateExamples('awa');
  render(
    <ShellProviders value={shell()}>
      <ChartsScreen />
    </ShellProviders>,
  );
  expect(screen.getByTestId('graphiques-chargement')).toBeTruthy();
  await waitFor(() => expect(totalDue()).toBe('50 000 CDF'));
  expect(within(screen.getByTestId('carte-soldes')).getByText('Exemples')).toBeTruthy();
  await upsert('ventes_piscicoles', sale('r', 700), 'awa');
  await waitFor(() => expect(totalDue()).toBe('700 CDF'));
  expect(within(screen.getByTestId('carte-soldes')).queryByText('Exemples')).toBeNull();
  // a training record stays out, the next real one counts
  await upsert('ventes_piscicoles', sale('t', 9000), 'awa', true);
  await upsert('ventes_piscicoles', sale('s', 300), 'awa');
  await waitFor(() => expect(totalDue()).toBe('1 000 CDF'));
  expect(drawing.drawn).toBeGreaterThan(0);
});

it('a chart the device cannot draw says so and keeps its figures', async () => {
  drawing.fail = true;
  render(onSource(sessionCopy({ ventes_piscicoles: [sale('a', 1000)] as Valeurs[] }).source, shell({ modeCollaborateur: true })));
  await waitFor(() => expect(within(screen.getByTestId('carte-soldes')).getByText(/Graphique indisponible sur cet appareil/)).toBeTruthy());
  expect(totalDue()).toBe('1 000 CDF');
});
