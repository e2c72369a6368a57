import { FirstScreen } from './FirstScreen';
import type { WindowLayout } from './useWindowLayout';

/** The accounts could not be read: this message and a retry, nothing else. */
export function StartupFailure({ layout, message, retry }: { layout: WindowLayout; message: string; retry(): void }) {
  return (
    <FirstScreen layout={layout}>
      <main className="page-centree">
        <div className="carte carte-connexion">
          <p className="message-erreur" role="alert" style={{ marginTop: 0 }}>
            {message}
          </p>
          <button type="button" className="btn btn-primaire" onClick={retry}>
            Réessayer
          </button>
        </div>
      </main>
    </FirstScreen>
  );
}
