import { NOM_APPLICATION } from '../platform/appIdentity';

/** The start-up loading text; also stands in while a screen's code is still on its way. */
export function LoadingText() {
  return (
    <div className="chargement" data-testid="chargement" role="status">
      {`Chargement de ${NOM_APPLICATION}...`}
    </div>
  );
}
