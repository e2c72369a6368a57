// Where parts fetched on demand are drawn: the loading text while their code
// is on its way, a plain message with a retry when the fetch failed.

import { Component, Suspense, type ReactNode } from 'react';
import { PartLoadError, retryFailedParts } from './lazyPart';
import { LoadingText } from './LoadingText';

export const MESSAGE_CHARGEMENT_IMPOSSIBLE = 'Chargement impossible. Vérifiez le Wi-Fi puis réessayez.';

interface Props {
  children: ReactNode;
  /** Surrounds the failure card (the whole page brings its minimal header). */
  cadre?(carte: ReactNode): ReactNode;
}

interface State {
  erreur: unknown;
}

class FailureBoundary extends Component<Props, State> {
  state: State = { erreur: null };

  static getDerivedStateFromError(erreur: unknown): State {
    return { erreur };
  }

  private reessayer = () => {
    retryFailedParts();
    this.setState({ erreur: null });
  };

  render() {
    const { erreur } = this.state;
    if (erreur === null) return this.props.children;
    // Other faults are not ours to hide: they go on up as before.
    if (!(erreur instanceof PartLoadError)) throw erreur;
    const carte = (
      <main className="page-centree" data-testid="chargement-impossible">
        <div className="carte carte-connexion">
          <p className="message-erreur" role="alert" style={{ marginTop: 0 }}>
            {MESSAGE_CHARGEMENT_IMPOSSIBLE}
          </p>
          <button type="button" className="btn btn-primaire" data-testid="btn-reessayer-chargement" onClick={this.reessayer}>
            Réessayer
          </button>
        </div>
      </main>
    );
    return this.props.cadre ? this.props.cadre(carte) : carte;
  }
}

export function LoadBoundary({ children, cadre }: Props) {
  return (
    <FailureBoundary cadre={cadre}>
      <Suspense fallback={<LoadingText />}>{children}</Suspense>
    </FailureBoundary>
  );
}
