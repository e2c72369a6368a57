import { render, screen, waitFor, within } from '@testing-library/react';
import { today as todayText } from '../core/dates';
import { freshDatabase } from '../core/dbTestUtil';
import { generateExamples } from '../core/examples';
import { upsert } from '../core/records';
import { structureParDefaut } from '../documents/identity';
import { permissionsFor } from '../security/roles';
import { ShellContext, type ShellContextValue } from '../ui/shellContext';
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

function shell(extra: Partial<ShellContextValue> = {}): ShellContextValue {
  return {
    compte: { id: 'c1', identifiant: 'awa', nom_affiche: 'Awa', nom_complet: 'Awa', role: 'lecteur', sel_hex: '', pin_hash_hex: '', actif: true, cree_le: '' },
    permissions: permissionsFor('lecteur'),
    libelleRole: 'Lecteur',
    modeFormation: false,
    modeCollaborateur: false,
    devise: 'CDF',
    structure: structureParDefaut(),
    changerStructure: () => {},
    modules: [],
    comptes: {},
    ouvrir: () => {},
    ouvrirModule: () => {},
    retour: () => {},
    intercepterRetour: () => () => {},
    signalerFormulaireModifie: () => {},
    signalerVue: () => {},
    recompter: async () => {},
    entrainerFormulaire: () => {},
    modeTelephone: false,
    classeLargeur: 'bureau',
    clavierOuvert: false,
    emplacementBarre: null,
    ...extra,
  };
}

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

it('collaborator mode draws the snapshot without its training records, and follows a new snapshot', async () => {
  const s = shell({ modeCollaborateur: true });
  const tables = (extra: Record<string, unknown>[]) => ({ ventes_piscicoles: [sale('a', 1000), sale('f', 50000, { est_formation: true }), ...extra] });
  const { rerender } = render(
    <ShellContext.Provider value={s}>
      <ChartsScreen tablesExternes={tables([])} />
    </ShellContext.Provider>,
  );
  await waitFor(() => expect(totalDue()).toBe('1 000 CDF'));
  expect(screen.queryByText('Client f')).toBeNull();
  rerender(
    <ShellContext.Provider value={s}>
      <ChartsScreen tablesExternes={tables([sale('b', 2500)])} />
    </ShellContext.Provider>,
  );
  await waitFor(() => expect(totalDue()).toBe('3 500 CDF'));
  await waitFor(() => expect(screen.getByTestId('graphique-soldes').dataset.dessine).toBe('oui'));
});

it('follows a write committed while it is open: the examples stop counting', async () => {
  await generateExamples('awa');
  render(
    <ShellContext.Provider value={shell()}>
      <ChartsScreen />
    </ShellContext.Provider>,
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
  render(
    <ShellContext.Provider value={shell({ modeCollaborateur: true })}>
      <ChartsScreen tablesExternes={{ ventes_piscicoles: [sale('a', 1000)] }} />
    </ShellContext.Provider>,
  );
  await waitFor(() => expect(within(screen.getByTestId('carte-soldes')).getByText(/Graphique indisponible sur cet appareil/)).toBeTruthy());
  expect(totalDue()).toBe('1 000 CDF');
});
