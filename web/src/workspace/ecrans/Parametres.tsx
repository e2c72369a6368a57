import { useState, type ReactNode } from 'react';
import { eraseExamples, generateExamples } from '../../core/examples';
import { BORNES_ESPACEMENT, BORNES_HAUTEUR, defautsAffichage, type ValeursAffichage } from '../affichage/preferences';
import { useShell } from '../shellContext';

export interface ReglagesAffichage {
  valeurs: ValeursAffichage;
  changer(v: ValeursAffichage): void;
}

/** One card of the settings screen; every card reports in the shared message box. */
interface Section {
  id: string;
  lien: string;
  rendre(signaler: (message: string) => void): ReactNode;
}

/** Settings screen: the shared message box and its cards. */
export function Parametres({ affichage }: { affichage: ReglagesAffichage }) {
  const s = useShell();
  const [message, setMessage] = useState('');
  const sections: Section[] = [{ id: 'section-affichage', lien: 'Affichage', rendre: (signaler) => <SectionAffichage reglages={affichage} signaler={signaler} /> }];

  return (
    <section data-testid="ecran-parametres">
      {s.classeLargeur === 'telephone' && (
        <nav className="liens-sauts" aria-label="Sections des paramètres">
          {sections.map((x) => (
            <a key={x.id} className="puce" href={`#${x.id}`}>
              {x.lien}
            </a>
          ))}
        </nav>
      )}
      {message && (
        <div className="boite-info" role="status" data-testid="message-parametres">
          <span>{message}</span>
          <button type="button" className="btn" onClick={() => setMessage('')}>
            Fermer
          </button>
        </div>
      )}
      {sections.map((x) => (
        <div key={x.id} id={x.id}>
          {x.rendre(setMessage)}
        </div>
      ))}
    </section>
  );
}

function SectionAffichage({ reglages, signaler }: { reglages: ReglagesAffichage; signaler(m: string): void }) {
  const s = useShell();
  const [occupe, setOccupe] = useState(false);
  const unite = s.modeTelephone ? 'dp' : 'px';
  const { valeurs, changer } = reglages;
  const exemples = !s.modeCollaborateur && s.permissions.peutEcrire;

  const lancer = async (op: typeof generateExamples, texte: (nb: number) => string) => {
    setOccupe(true);
    const r = await op(s.compte.identifiant);
    await s.recompter();
    setOccupe(false);
    signaler(r.ok ? texte(r.nb) : r.message);
  };

  return (
    <div className="carte">
      <h2 className="carte-titre">Affichage des formulaires, sauvegardes chiffrées et exemples</h2>
      <div className="pile-champs">
        <div className="champ">
          <label className="champ-libelle" htmlFor="reglage-hauteur">{`Hauteur (${valeurs.hauteurChampPx} ${unite})`}</label>
          <input
            id="reglage-hauteur"
            className="curseur"
            type="range"
            min={BORNES_HAUTEUR.min}
            max={BORNES_HAUTEUR.max}
            step={1}
            value={valeurs.hauteurChampPx}
            data-testid="slider-hauteur-champs"
            onChange={(e) => changer({ ...valeurs, hauteurChampPx: Number(e.target.value) })}
          />
        </div>
        <div className="champ">
          <label className="champ-libelle" htmlFor="reglage-ecart">{`Écart libellé (${valeurs.espacementLibellePx} ${unite})`}</label>
          <input
            id="reglage-ecart"
            className="curseur"
            type="range"
            min={BORNES_ESPACEMENT.min}
            max={BORNES_ESPACEMENT.max}
            step={1}
            value={valeurs.espacementLibellePx}
            data-testid="slider-espacement-libelle"
            onChange={(e) => changer({ ...valeurs, espacementLibellePx: Number(e.target.value) })}
          />
        </div>
      </div>
      <div className="apercu-reglages" data-testid="apercu-reglages-form">
        <p style={{ margin: '0 0 10px', fontWeight: 700 }}>Aperçu immédiat (mémorisé pour votre compte)</p>
        <div className="champ">
          <label className="champ-libelle" htmlFor="reglage-apercu">
            Exemple de libellé
          </label>
          <input
            id="reglage-apercu"
            className="champ-saisie"
            readOnly
            value={s.modeTelephone ? 'Saisie 40 dp / 2 dp — compacte et confortable' : 'Saisie confortable 16 px — hauteur et espacement appliqués'}
          />
        </div>
      </div>
      <div className="dialogue-actions" style={{ justifyContent: 'flex-start' }}>
        <button type="button" className="btn" data-testid="btn-reset-reglages-form" onClick={() => changer(defautsAffichage(s.modeTelephone))}>
          {s.modeTelephone ? 'Rétablir par défaut (40 dp / 2 dp)' : 'Rétablir les valeurs par défaut'}
        </button>
        {exemples && (
          <>
            <button
              type="button"
              className="btn"
              data-testid="btn-generer-exemples"
              disabled={occupe}
              onClick={() => lancer(generateExamples, (nb) => `${nb} exemples créés.`)}
            >
              Générer des exemples
            </button>
            <button
              type="button"
              className="btn btn-destructif"
              data-testid="btn-effacer-exemples"
              disabled={occupe}
              onClick={() => lancer(eraseExamples, (nb) => `${nb} exemples supprimés (vos fiches réelles sont préservées).`)}
            >
              Effacer les exemples
            </button>
          </>
        )}
      </div>
    </div>
  );
}
