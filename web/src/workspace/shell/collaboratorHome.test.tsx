import { fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { MODULES } from '../../core/catalogue';
import { freshDatabase } from '../../core/dbTestUtil';
import { CLE_JETON_WIFI } from '../../collaborator/http';
import { createCollaboratorMode } from '../../collaborator/mode';
import { collaboratorRecords } from '../../collaborator/recordSource';
import { MaitreFactice } from '../../collaborator/testUtil';
import { session as sessionStore } from '../../platform/session';
import { fakeShell, ShellProviders } from '../../ui/testShell';
import { HomeScreen } from '../screens/HomeScreen';
import { App } from './App';

beforeEach(async () => {
  await freshDatabase();
  sessionStorage.clear();
});

// The home screen of a collaborator's page follows the session's real connection state.
describe.each([
  ['bureau', 1280],
  ['telephone', 390],
])('collaborator home card (%s)', (_classe, largeur) => {
  it('says "Wi-Fi synchronisé" while the master answers and "Hors ligne" once it stops', async () => {
    Object.defineProperty(window, 'innerWidth', { configurable: true, value: largeur });
    const maitre = new MaitreFactice();
    sessionStore.set(CLE_JETON_WIFI, 'jeton');
    const mode = createCollaboratorMode({ estSecondaire: true, inviteParam: '' }, maitre);
    try {
      render(<App collaborateur={mode} />);
      const carte = await screen.findByTestId('kpi-mode-collaborateur', {}, { timeout: 10_000 });
      expect(within(carte).getByText('Mode collaborateur')).toBeTruthy();
      expect(carte.textContent).toContain('Wi-Fi synchronisé');

      maitre.horsLigne = true;
      fireEvent.click(screen.getByTestId('btn-sync-wifi-maintenant'));
      await within(carte).findByText('Hors ligne');
      expect(screen.getByTestId('statut-wifi-secondaire').textContent).toContain('Hors ligne');

      maitre.horsLigne = false;
      fireEvent.click(screen.getByTestId('btn-sync-wifi-maintenant'));
      await within(carte).findByText('Wi-Fi synchronisé');
    } finally {
      void mode.session.deconnecter();
    }
  });
});

it('shows no collaborator card on the master device', () => {
  render(
    <ShellProviders value={fakeShell('proprietaire', { modeCollaborateur: false })}>
      <HomeScreen />
    </ShellProviders>,
  );
  expect(screen.getByTestId('kpi-total-fiches')).toBeTruthy();
  expect(screen.queryByTestId('kpi-mode-collaborateur')).toBeNull();
});

// The home screen asks its record source: the totals, and whether examples can be loaded here.
it("counts the source's records and offers examples only where the source holds them", async () => {
  const tables = { ventes_piscicoles: [{ id: 'a' }, { id: 'b' }, { id: 'f', est_formation: true }] };
  const owner = fakeShell('proprietaire', { modules: MODULES });
  const copy = collaboratorRecords({ tables: () => tables, subscribe: () => () => {}, send: async () => ({ ok: true }) });
  const { unmount } = render(
    <ShellProviders value={owner} source={copy}>
      <HomeScreen />
    </ShellProviders>,
  );
  expect(screen.getByTestId('kpi-total-fiches').textContent).toBe('2');
  expect(screen.queryByTestId('charger-exemples-accueil')).toBeNull();
  unmount();

  render(
    <ShellProviders value={owner}>
      <HomeScreen />
    </ShellProviders>,
  );
  expect(await screen.findByTestId('charger-exemples-accueil')).toBeTruthy();
  fireEvent.click(screen.getByTestId('charger-exemples-accueil'));
  await waitFor(() => expect(screen.getByTestId('kpi-total-fiches').textContent).toBe('15'));
});
