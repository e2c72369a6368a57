import { useState, type ReactNode } from 'react';
import { eraseExamples, generateExamples } from '../../core/examples';
import { CARTES_DOCUMENTS } from '../../documents/SettingsCards';
import { BORNES_ESPACEMENT, BORNES_HAUTEUR, defautsAffichage, type ValeursAffichage } from '../affichage/preferences';
import { Champ } from '../controls/Champ';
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
  const sections: Section[] = [...CARTES_DOCUMENTS, { id: 'section-affichage', lien: 'Affichage', rendre: (signaler) => <SectionAffichage reglages={affichage} signaler={signaler} /> }];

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

  const curseur = (id: string, nom: string, cle: keyof ValeursAffichage, bornes: { min: number; max: number }, testid: string) => (
    <Champ id={id} libelle={`${nom} (${valeurs[cle]} ${unite})`}>
      <input
        id={id}
        className="curseur"
        type="range"
        min={bornes.min}
        max={bornes.max}
        step={1}
        value={valeurs[cle]}
        data-testid={testid}
        onChange={(e) => changer({ ...valeurs, [cle]: Number(e.target.value) })}
      />
    </Champ>
  );

  return (
    <div className="carte">
      <h2 className="carte-titre">Affichage des formulaires, sauvegardes chiffrées et exemples</h2>
      <div className="pile-champs">
        {curseur('reglage-hauteur', 'Hauteur', 'hauteurChampPx', BORNES_HAUTEUR, 'slider-hauteur-champs')}
        {curseur('reglage-ecart', 'Écart libellé', 'espacementLibellePx', BORNES_ESPACEMENT, 'slider-espacement-libelle')}
      </div>
      <div className="apercu-reglages" data-testid="apercu-reglages-form">
        <p style={{ margin: '0 0 10px', fontWeight: 700 }}>Aperçu immédiat (mémorisé pour votre compte)</p>
        <Champ id="reglage-apercu" libelle="Exemple de libellé">
          <input
            id="reglage-apercu"
            className="champ-saisie"
            readOnly
            value={s.modeTelephone ? 'Saisie 40 dp / 2 dp — compacte et confortable' : 'Saisie confortable 16 px — hauteur et espacement appliqués'}
          />
        </Champ>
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
