import { useState, type ReactNode } from 'react';
import type { ExampleRecords } from '../../core/recordSource';
import { CARTES_DOCUMENTS } from '../../documents/SettingsCards';
import { BackupControls } from '../../backup/BackupControls';
import { GAP_RANGE, HEIGHT_RANGE, displayDefaults, type DisplayValues } from '../display/preferences';
import { LabelledField } from '../../ui/LabelledField';
import { useRecordSource } from '../../ui/recordSource';
import { useAccount, useLayout } from '../../ui/shellContext';
import './settings.css';

export interface DisplaySettings {
  valeurs: DisplayValues;
  changer(v: DisplayValues): void;
}

/** One card of the settings screen; every card reports in the shared message box. */
interface SettingsSection {
  id: string;
  lien: string;
  rendre(signaler: (message: string) => void): ReactNode;
}

/** Settings screen: the shared message box and its cards. */
export function SettingsScreen({ affichage }: { affichage: DisplaySettings }) {
  const s = useLayout();
  const [message, setMessage] = useState('');
  const sections: SettingsSection[] = [...CARTES_DOCUMENTS, { id: 'section-affichage', lien: 'Affichage', rendre: (report) => <DisplaySection reglages={affichage} signaler={report} /> }];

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

function DisplaySection({ reglages, signaler: report }: { reglages: DisplaySettings; signaler(m: string): void }) {
  const s = useAccount();
  const { modeTelephone } = useLayout();
  const [occupe, setOccupe] = useState(false);
  const unite = modeTelephone ? 'dp' : 'px';
  const { valeurs, changer: change } = reglages;
  const { examples } = useRecordSource();
  // The examples live in this device's database: a collaborator's source has none to offer.
  const exemples = s.permissions.peutEcrire ? examples : undefined;

  const start = async (op: ExampleRecords['generate'], texte: (nb: number) => string) => {
    setOccupe(true);
    const r = await op(s.compte.identifiant);
    await s.recompter();
    setOccupe(false);
    report(r.ok ? texte(r.nb) : r.message);
  };

  const curseur = (id: string, nom: string, cle: keyof DisplayValues, bornes: { min: number; max: number }, testid: string) => (
    <LabelledField id={id} libelle={`${nom} (${valeurs[cle]} ${unite})`}>
      <input
        id={id}
        className="curseur"
        type="range"
        min={bornes.min}
        max={bornes.max}
        step={1}
        value={valeurs[cle]}
        data-testid={testid}
        onChange={(e) => change({ ...valeurs, [cle]: Number(e.target.value) })}
      />
    </LabelledField>
  );

  return (
    <div className="carte">
      <h2 className="carte-titre">Affichage des formulaires, sauvegardes chiffrées et exemples</h2>
      <div className="pile-champs">
        {curseur('reglage-hauteur', 'Hauteur', 'hauteurChampPx', HEIGHT_RANGE, 'slider-hauteur-champs')}
        {curseur('reglage-ecart', 'Écart libellé', 'espacementLibellePx', GAP_RANGE, 'slider-espacement-libelle')}
      </div>
      <div className="apercu-reglages" data-testid="apercu-reglages-form">
        <p style={{ margin: '0 0 10px', fontWeight: 700 }}>Aperçu immédiat (mémorisé pour votre compte)</p>
        <LabelledField id="reglage-apercu" libelle="Exemple de libellé">
          <input
            id="reglage-apercu"
            className="champ-saisie"
            readOnly
            value={modeTelephone ? 'Saisie 40 dp / 2 dp — compacte et confortable' : 'Saisie confortable 16 px — hauteur et espacement appliqués'}
          />
        </LabelledField>
      </div>
      <div className="dialogue-actions" style={{ justifyContent: 'flex-start' }}>
        <button type="button" className="btn" data-testid="btn-reset-reglages-form" onClick={() => change(displayDefaults(modeTelephone))}>
          {modeTelephone ? 'Rétablir par défaut (40 dp / 2 dp)' : 'Rétablir les valeurs par défaut'}
        </button>
        {!s.modeCollaborateur && <BackupControls signaler={report} />}
        {exemples && (
          <>
            <button
              type="button"
              className="btn"
              data-testid="btn-generer-exemples"
              disabled={occupe}
              onClick={() => start(exemples.generate, (nb) => `${nb} exemples créés.`)}
            >
              Générer des exemples
            </button>
            <button
              type="button"
              className="btn btn-destructif"
              data-testid="btn-effacer-exemples"
              disabled={occupe}
              onClick={() => start(exemples.erase, (nb) => `${nb} exemples supprimés (vos fiches réelles sont préservées).`)}
            >
              Effacer les exemples
            </button>
          </>
        )}
      </div>
    </div>
  );
}
