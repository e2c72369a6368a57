import type { CleEcran } from '../shellContext';
import { ECRANS } from '../navigation/ecrans';
import { entreeVisible, estModuleActif, type CommandesCadre } from './commandes';
import { Icone } from './Icone';

interface NavProps {
  testId: string;
  icone: string;
  libelle: string;
  bulle?: string;
  actif: boolean;
  onClick(): void;
}

function EntreeNav({ testId, icone, libelle, bulle, actif, onClick }: NavProps) {
  return (
    <button
      type="button"
      className={actif ? 'nav-entree actif' : 'nav-entree'}
      aria-current={actif ? 'page' : undefined}
      title={bulle}
      data-testid={testId}
      onClick={onClick}
    >
      <Icone cle={icone} taille={18} />
      <span className="nav-entree-libelle">{libelle}</span>
    </button>
  );
}

const OUTILS: { ecran: CleEcran; icone: string; libelle: string }[] = [
  { ecran: 'equipe', icone: 'equipe', libelle: 'Équipe' },
  { ecran: 'journal', icone: 'journal', libelle: 'Audit' },
  { ecran: 'formation', icone: 'formation', libelle: 'Formation' },
  { ecran: 'aide', icone: 'aide', libelle: 'Aide' },
  { ecran: 'apropos', icone: 'info', libelle: 'À propos' },
];

/** Side bar of tablet and desktop widths. */
export function BarreLaterale({ c }: { c: CommandesCadre }) {
  const bureau = c.classe === 'bureau';
  return (
    <nav className="barre-laterale" aria-label="Navigation principale">
      <EntreeNav testId="nav-accueil" icone="accueil" libelle="Accueil" actif={c.ecran === 'accueil'} onClick={() => c.ouvrir('accueil', true)} />
      <div className="nav-separateur" />
      {c.modules.map((m) => (
        <EntreeNav
          key={m.id}
          testId={`nav-${m.id}`}
          icone={m.icone}
          libelle={bureau ? m.nom : m.nomCourt}
          bulle={m.nom}
          actif={estModuleActif(c, m.id)}
          onClick={() => c.ouvrirModule(m.id)}
        />
      ))}
      <div className="nav-separateur" />
      {OUTILS.filter((o) => entreeVisible(c, o.ecran)).map((o) => (
        <EntreeNav key={o.ecran} testId={`nav-${o.ecran}`} icone={o.icone} libelle={o.libelle} actif={c.ecran === o.ecran} onClick={() => c.ouvrir(o.ecran)} />
      ))}
    </nav>
  );
}

/** Bottom bar of phones: the first three modules and "Plus". */
export function BarreBas({ c }: { c: CommandesCadre }) {
  return (
    <nav className="barre-bas" aria-label="Navigation mobile" data-testid="barre-navigation-bas">
      {c.modules.slice(0, 3).map((m) => {
        const actif = estModuleActif(c, m.id);
        return (
          <button
            key={m.id}
            type="button"
            className={actif ? 'barre-bas-entree actif' : 'barre-bas-entree'}
            aria-current={actif ? 'page' : undefined}
            onClick={() => c.ouvrirModule(m.id)}
          >
            <Icone cle={m.icone} taille={18} />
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
        <Icone cle="bouton-plus" taille={18} />
        <span>Plus</span>
      </button>
    </nav>
  );
}

/** Sticky bar of phones above screens that have no bottom bar. */
export function BarreContextuelle({ c }: { c: CommandesCadre }) {
  const def = ECRANS[c.ecran];
  return (
    <div className="barre-contextuelle" data-testid="barre-contextuelle-ecran">
      <button type="button" className="btn btn-discret btn-retour-contextuel" data-testid="btn-retour-contextuel" onClick={c.retour}>
        <Icone cle="chevron-gauche" taille={16} />
        Retour
      </button>
      <h2 className="barre-contextuelle-titre">{def.titre}</h2>
      {def.boutonAccueil ? (
        <button type="button" className="btn btn-discret btn-accueil-contextuel" data-testid="btn-accueil-contextuel" onClick={() => c.ouvrir('accueil', true)}>
          <Icone cle="accueil" taille={16} />
          Accueil
        </button>
      ) : (
        <span />
      )}
    </div>
  );
}
