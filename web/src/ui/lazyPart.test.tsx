import { act, fireEvent, render, screen } from '@testing-library/react';
import { Component, type ReactNode } from 'react';
import { lazyPart } from './lazyPart';
import { LoadBoundary, MESSAGE_CHARGEMENT_IMPOSSIBLE } from './LoadBoundary';

function Salut({ nom }: { nom: string }) {
  return <p>Bonjour {nom}</p>;
}

/** A loader whose next answers are given by the test: true loads, false fails. */
function chargeur(reponses: boolean[]) {
  const appels = { n: 0 };
  const load = () => {
    appels.n++;
    return reponses.shift() === false ? Promise.reject(new TypeError('Failed to fetch dynamically imported module')) : Promise.resolve(Salut);
  };
  return { appels, load };
}

/** Draws inside an awaited act, so that a suspended part is retried when its fetch settles. */
async function dessiner(ui: ReactNode) {
  await act(async () => {
    render(ui);
  });
}

const wait = () => act(() => new Promise((r) => setTimeout(r, 20)));

describe('a part fetched on demand', () => {
  test('once fetched ahead of time it is drawn at once, without the loading text', async () => {
    const { load } = chargeur([true]);
    const part = lazyPart(load);
    expect(await part.preload()).toBe(true);
    await dessiner(
      <LoadBoundary>
        <part.Component nom="Awa" />
      </LoadBoundary>,
    );
    expect(screen.getByText('Bonjour Awa').tagName).toBe('P');
    expect(screen.queryByTestId('chargement')).toBeNull();
  });

  test('fetched on first need: the loading text, then the part', async () => {
    let arrivee!: () => void;
    let appels = 0;
    const part = lazyPart(() => {
      appels++;
      return new Promise<typeof Salut>((r) => (arrivee = () => r(Salut)));
    });
    await dessiner(
      <LoadBoundary>
        <part.Component nom="Awa" />
      </LoadBoundary>,
    );
    expect(screen.getByTestId('chargement').textContent).toBe('Chargement de VELDRA Ondivo...');
    await act(async () => arrivee());
    await screen.findByText('Bonjour Awa');
    expect(appels).toBe(1);
  });

  test('a failure shown on screen is not fetched again in a loop; "Réessayer" fetches again', async () => {
    const { appels, load } = chargeur([false, false, true]);
    const part = lazyPart(load);
    // React reports each error a boundary catches
    const bruit = vi.spyOn(console, 'error').mockImplementation(() => {});
    await dessiner(
      <LoadBoundary>
        <part.Component nom="Awa" />
      </LoadBoundary>,
    );
    expect((await screen.findByRole('alert')).textContent).toBe(MESSAGE_CHARGEMENT_IMPOSSIBLE);
    await wait();
    expect(appels.n).toBe(1);

    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Réessayer' })));
    expect((await screen.findByRole('alert')).textContent).toBe(MESSAGE_CHARGEMENT_IMPOSSIBLE);
    await wait();
    expect(appels.n).toBe(2);

    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Réessayer' })));
    await screen.findByText('Bonjour Awa');
    expect(screen.queryByRole('alert')).toBeNull();
    expect(appels.n).toBe(3);
    bruit.mockRestore();
  });

  test('a background failure is forgotten: the first need fetches again', async () => {
    const { appels, load } = chargeur([false, true]);
    const part = lazyPart(load);
    expect(await part.preload()).toBe(false);
    await dessiner(
      <LoadBoundary>
        <part.Component nom="Awa" />
      </LoadBoundary>,
    );
    await screen.findByText('Bonjour Awa');
    expect(screen.queryByRole('alert')).toBeNull();
    expect(appels.n).toBe(2);
  });

  test('other faults are not taken for a failed fetch: they go on up', async () => {
    class Attrape extends Component<{ children: ReactNode }, { erreur: string }> {
      state = { erreur: '' };
      static getDerivedStateFromError(e: Error) {
        return { erreur: e.message };
      }
      render() {
        return this.state.erreur ? <p>attrapé : {this.state.erreur}</p> : this.props.children;
      }
    }
    function Casse(): ReactNode {
      throw new Error('panne');
    }
    const bruit = vi.spyOn(console, 'error').mockImplementation(() => {});
    render(
      <Attrape>
        <LoadBoundary>
          <Casse />
        </LoadBoundary>
      </Attrape>,
    );
    await screen.findByText('attrapé : panne');
    expect(screen.queryByText(MESSAGE_CHARGEMENT_IMPOSSIBLE)).toBeNull();
    bruit.mockRestore();
  });
});
