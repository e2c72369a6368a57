import type { ReactNode } from 'react';
import type { ModuleDef } from '../../core/catalogue';
import { ScreenBar } from '../../ui/ScreenBar';
import type { ModuleView } from '../../ui/shellContext';

interface Props {
  module: ModuleDef;
  vue: ModuleView;
  isNew: boolean;
  modeTelephone: boolean;
  countText: string;
  /** The list tools; on phones they sit in a drawer. */
  tools: ReactNode;
  toolsOpen: boolean;
  onToggleTools(): void;
  /** Leaves the form or the record view for the list. */
  onLeave(): void;
}

/** The module's title and count, its list tools, and the phone bar of the form and record view. */
export function ModuleHeader({ module, vue, isNew, modeTelephone, countText, tools, toolsOpen, onToggleTools, onLeave }: Props) {
  const phoneBarTitle = vue === 'formulaire' ? `${isNew ? 'Nouveau' : 'Modifier'} · ${module.objetCentral}` : `Fiche · ${module.objetCentral}`;
  return (
    <>
      {modeTelephone && vue !== 'liste' ? (
        <ScreenBar>
          <div className="mod-barre-telephone" data-testid="barre-contextuelle-module">
            <button type="button" className="btn btn-discret mod-barre-retour" data-testid="btn-retour-vue-module" onClick={onLeave}>
              Retour
            </button>
            <span className="mod-barre-titre">{phoneBarTitle}</span>
            <button type="button" className="btn btn-discret" data-testid="btn-fermer-vue-module" onClick={onLeave}>
              {vue === 'formulaire' ? 'Annuler' : 'Fermer'}
            </button>
          </div>
        </ScreenBar>
      ) : null}

      <header className="mod-tete">
        <div className="mod-tete-texte">
          <h2 className="mod-titre">{module.nom}</h2>
          <div className="mod-compte texte-attenue">{countText}</div>
        </div>
        <div className="mod-tete-outils">
          {vue === 'liste' ? (
            modeTelephone ? (
              <div className="mod-outils-mobile">
                <button type="button" className="btn mod-btn-petit" aria-expanded={toolsOpen} data-testid="btn-outils-mobile" onClick={onToggleTools}>
                  {`Outils ${toolsOpen ? '▴' : '▾'}`}
                </button>
                {toolsOpen ? <div className="mod-outils-tiroir">{tools}</div> : null}
              </div>
            ) : (
              tools
            )
          ) : modeTelephone ? null : (
            <button type="button" className="btn mod-btn-petit" onClick={onLeave}>
              Retour à la liste
            </button>
          )}
        </div>
      </header>
    </>
  );
}
