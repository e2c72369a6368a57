import { useState } from 'react';
import { paysParCode } from '../../core/countries';
import { Icon } from '../../ui/Icon';
import { useRecordCounts, useRecordSource } from '../../ui/recordSource';
import { useAccount, useLayout, useNavigation } from '../../ui/shellContext';
import './home.css';

/** Home screen: who is signed in, the record totals and a door to every module. */
export function HomeScreen() {
  const s = useAccount();
  const { modules, ouvrir, ouvrirModule } = useNavigation();
  const { examples } = useRecordSource();
  const comptes = useRecordCounts();
  const [chargement, setChargement] = useState(false);
  const telephone = useLayout().classeLargeur === 'telephone';
  const pays = paysParCode(s.structure.paysCode);
  const total = modules.reduce((t, m) => t + (comptes[m.id] ?? 0), 0);
  const exemplesPossibles = !!examples && total === 0 && s.permissions.peutEcrire;

  const loadExamples = async () => {
    if (!examples) return;
    setChargement(true);
    await examples.generate(s.compte.identifiant);
    await s.recompter();
    setChargement(false);
  };

  return (
    <section data-testid="accueil">
      <div className="accueil-tete">
        <div style={{ minWidth: 0 }}>
          <h2 className="accueil-titre">{`Tableau de bord — ${s.structure.nomOrganisme}`}</h2>
          {telephone ? (
            <div className="puces-session">
              <span className="puce">{`${pays.nom} · ${s.devise}`}</span>
              <span className="puce puce-accent">{`${s.compte.nom_complet} (${s.libelleRole})`}</span>
            </div>
          ) : (
            <p className="ligne-session" style={{ marginBottom: 0 }}>
              {`${pays.nom} · ${s.devise} · Session : `}
              <strong>{s.compte.nom_complet}</strong>
              {` (${s.libelleRole})`}
            </p>
          )}
        </div>
        <div className="accueil-actions">
          {exemplesPossibles && (
            <button type="button" className="btn btn-primaire" data-testid="charger-exemples-accueil" disabled={chargement} onClick={loadExamples}>
              Charger des exemples (5 modules)
            </button>
          )}
          <button type="button" className="btn" data-testid="btn-graphiques-accueil" onClick={() => ouvrir('graphiques')}>
            <Icon cle="dashboard" taille={16} />
            Graphiques
          </button>
          <button type="button" className="btn" onClick={() => ouvrir('aide')}>
            <Icon cle="aide" taille={16} />
            Guide interactif
          </button>
        </div>
      </div>

      <div className="indicateurs">
        <div className="indicateur">
          <div className="indicateur-libelle">Total enregistrements</div>
          <div className="indicateur-valeur" data-testid="kpi-total-fiches">
            {total}
          </div>
        </div>
        <div className="indicateur">
          <div className="indicateur-libelle">Modules intégrés</div>
          <div className="indicateur-valeur">{modules.length}</div>
        </div>
        {s.modeCollaborateur && (
          <div className={s.enLigneWifi ? 'indicateur' : 'indicateur indicateur-hors-ligne'} data-testid="kpi-mode-collaborateur">
            <div className="indicateur-libelle">Mode collaborateur</div>
            <div className="indicateur-valeur indicateur-etat">
              {s.enLigneWifi ? 'Wi-Fi synchronisé' : 'Hors ligne'}
            </div>
          </div>
        )}
      </div>

      <div className="carte">
        <h3 className="carte-titre" style={{ fontSize: 16 }}>
          Accès rapide aux cinq modules
        </h3>
        <div className="acces-rapide">
          {modules.map((m) => (
            <button key={m.id} type="button" className="acces-module" onClick={() => ouvrirModule(m.id)}>
              <Icon cle={m.icone} />
              <span className="acces-module-nom">{telephone ? m.nomCourt : m.nom}</span>
              <span className="badge" aria-label={`${comptes[m.id] ?? 0} enregistrements`}>
                {comptes[m.id] ?? 0}
              </span>
            </button>
          ))}
        </div>
      </div>
    </section>
  );
}
