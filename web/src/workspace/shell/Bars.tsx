import type { ScreenKey } from '../../ui/shellContext';
import { SCREENS } from '../navigation/screens';
import { entryVisible, isModuleActive, type FrameCommands } from './frameCommands';
import { Icon } from '../../ui/Icon';

interface NavProps {
  testId: string;
  icone: string;
  libelle: string;
  bulle?: string;
  actif: boolean;
  onClick(): void;
}

function NavEntry({ testId, icone, libelle, bulle, actif, onClick }: NavProps) {
  return (
    <button
      type="button"
      className={actif ? 'nav-entree actif' : 'nav-entree'}
      aria-current={actif ? 'page' : undefined}
      title={bulle}
      data-testid={testId}
      onClick={onClick}
    >
      <Icon cle={icone} taille={18} />
      <span className="nav-entree-libelle">{libelle}</span>
    </button>
  );
}

const TOOL_SCREENS: { ecran: ScreenKey; icone: string; libelle: string }[] = [
  { ecran: 'equipe', icone: 'equipe', libelle: 'Équipe' },
  { ecran: 'journal', icone: 'journal', libelle: 'Audit' },
  { ecran: 'formation', icone: 'formation', libelle: 'Formation' },
  { ecran: 'aide', icone: 'aide', libelle: 'Aide' },
  { ecran: 'apropos', icone: 'info', libelle: 'À propos' },
];

/** Side bar of tablet and desktop widths. */
export function SideBar({ c }: { c: FrameCommands }) {
  const bureau = c.classe === 'bureau';
  return (
    <nav className="barre-laterale" aria-label="Navigation principale">
      <NavEntry testId="nav-accueil" icone="accueil" libelle="Accueil" actif={c.ecran === 'accueil'} onClick={() => c.ouvrir('accueil', true)} />
      {entryVisible(c, 'graphiques') && (
        <NavEntry testId="nav-graphiques" icone="dashboard" libelle="Graphiques" actif={c.ecran === 'graphiques'} onClick={() => c.ouvrir('graphiques')} />
      )}
      <div className="nav-separateur" />
      {c.modules.map((m) => (
        <NavEntry
          key={m.id}
          testId={`nav-${m.id}`}
          icone={m.icone}
          libelle={bureau ? m.nom : m.nomCourt}
          bulle={m.nom}
          actif={isModuleActive(c, m.id)}
          onClick={() => c.ouvrirModule(m.id)}
        />
      ))}
      <div className="nav-separateur" />
      {TOOL_SCREENS.filter((o) => entryVisible(c, o.ecran)).map((o) => (
        <NavEntry key={o.ecran} testId={`nav-${o.ecran}`} icone={o.icone} libelle={o.libelle} actif={c.ecran === o.ecran} onClick={() => c.ouvrir(o.ecran)} />
      ))}
    </nav>
  );
}

/** Bottom bar of phones: the first three modules and "Plus". */
export function BottomBar({ c }: { c: FrameCommands }) {
  return (
    <nav className="barre-bas" aria-label="Navigation mobile" data-testid="barre-navigation-bas">
      {c.modules.slice(0, 3).map((m) => {
        const actif = isModuleActive(c, m.id);
        return (
          <button
            key={m.id}
            type="button"
            className={actif ? 'barre-bas-entree actif' : 'barre-bas-entree'}
            aria-current={actif ? 'page' : undefined}
            onClick={() => c.ouvrirModule(m.id)}
          >
            <Icon cle={m.icone} taille={18} />
            <span>{m.nomCourt}</span>
          </button>
        );
      })}
      <button
        type="button"
        className={c.tiroirPlus ? 'barre-bas-entree actif' : 'barre-bas-entree'}
        aria-expanded={c.tiroirPlus}
        data-testid="btn-nav-plus"
        onClick={c.basculerTiroirPlus}
      >
        <Icon cle="bouton-plus" taille={18} />
        <span>Plus</span>
      </button>
    </nav>
  );
}

/** Sticky bar of phones above screens that have no bottom bar. */
export function ContextBar({ c }: { c: FrameCommands }) {
  const def = SCREENS[c.ecran];
  return (
    <div className="barre-contextuelle" data-testid="barre-contextuelle-ecran">
      <button type="button" className="btn btn-discret btn-retour-contextuel" data-testid="btn-retour-contextuel" onClick={c.retour}>
        <Icon cle="chevron-gauche" taille={16} />
        Retour
      </button>
      <h2 className="barre-contextuelle-titre">{def.titre}</h2>
      {def.boutonAccueil ? (
        <button type="button" className="btn btn-discret btn-accueil-contextuel" data-testid="btn-accueil-contextuel" onClick={() => c.ouvrir('accueil', true)}>
          <Icon cle="accueil" taille={16} />
          Accueil
        </button>
      ) : (
        <span />
      )}
    </div>
  );
}
