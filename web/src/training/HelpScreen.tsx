import { useState } from 'react';
import type { ModuleDef } from '../core/catalogue/types';
import { Icon } from '../ui/Icon';
import { NOM_APPLICATION } from '../platform/appIdentity';
import { EDITEUR } from '../platform/issuer';
import { champsAConnaitre, documentAssocie, libelleOnglet } from './helpContent';
import './help.css';

interface Props {
  modules: readonly ModuleDef[];
  ouvrirModule(id: string): void;
  /** Absent while the training screen does not exist. */
  ouvrirFormation?: () => void;
}

/** Offline guide: first steps, then one tab per module. Always opens on the first steps. */
export function HelpScreen({ modules, ouvrirModule, ouvrirFormation }: Props) {
  const [onglet, setOnglet] = useState<string>('demarrage');
  const module = modules.find((m) => m.id === onglet);

  return (
    <section className="carte" data-testid="ecran-aide">
      <div className="aide-tete">
        <div>
          <h2 className="carte-titre">{`Aide interactive hors ligne — ${NOM_APPLICATION}`}</h2>
          <p className="texte-attenue" style={{ margin: '4px 0 0' }}>
            Guide pas-à-pas disponible sans Internet · Assistance WhatsApp : <strong style={{ whiteSpace: 'nowrap' }}>{EDITEUR.whatsappAssistance}</strong>
          </p>
        </div>
        {ouvrirFormation && (
          <button type="button" className="btn btn-primaire" onClick={ouvrirFormation}>
            <Icon cle="formation" taille={16} />
            Ouvrir la Formation
          </button>
        )}
      </div>

      <div className="onglets" role="group" aria-label="Rubriques de l'aide">
        <button
          type="button"
          className={onglet === 'demarrage' ? 'btn btn-primaire' : 'btn'}
          aria-pressed={onglet === 'demarrage'}
          onClick={() => setOnglet('demarrage')}
        >
          Prise en main
        </button>
        {modules.map((m) => (
          <button key={m.id} type="button" className={onglet === m.id ? 'btn btn-primaire' : 'btn'} aria-pressed={onglet === m.id} onClick={() => setOnglet(m.id)}>
            <Icon cle={m.icone} taille={16} />
            {libelleOnglet(m)}
          </button>
        ))}
      </div>

      {module ? (
        <div className="carte">
          <h3 className="carte-titre" style={{ fontSize: 16 }}>{`Module : ${module.nom}`}</h3>
          <p>
            Objet géré : <strong>{module.objetCentral}</strong> · Document associé : <strong>{documentAssocie(module)}</strong>.
          </p>
          <ol className="etapes-aide">
            <li>
              Touchez le bouton carré <strong>« + »</strong> en haut à droite de la liste pour ouvrir le formulaire de création.
            </li>
            <li>
              Renseignez les champs obligatoires : <strong>{champsAConnaitre(module)}</strong>.
            </li>
            <li>
              Cliquez sur <strong>Ouvrir</strong> sur n'importe quelle ligne pour consulter la fiche complète, modifier, partager sur WhatsApp, afficher
              l'<strong>Aperçu A4</strong>, <strong>Imprimer</strong> ou <strong>Exporter en PDF</strong>.
            </li>
            <li>
              Utilisez <strong>Fiche vierge</strong> pour imprimer un relevé papier à remplir sur le terrain puis reporter sans doublon, ou{' '}
              <strong>CSV</strong> pour exporter / importer vos tableaux.
            </li>
          </ol>
          <button type="button" className="btn btn-primaire" onClick={() => ouvrirModule(module.id)}>
            <Icon cle={module.icone} taille={16} />
            {` Ouvrir ${module.nom}`}
          </button>
        </div>
      ) : (
        <>
          <div className="carte">
            <h3 className="carte-titre" style={{ fontSize: 16 }}>
              1. Travail 100 % hors ligne et données locales
            </h3>
            <p style={{ marginBottom: 0 }}>
              Toutes vos données sont enregistrées directement sur votre appareil. Aucune connexion Internet n'est requise pour saisir, rechercher,
              filtrer, imprimer ou exporter vos documents PDF et CSV.
            </p>
          </div>
          <div className="carte">
            <h3 className="carte-titre" style={{ fontSize: 16 }}>
              2. Sauvegardes chiffrées et sécurité
            </h3>
            <p style={{ marginBottom: 0 }}>
              Dans <strong>Paramètres</strong>, exportez régulièrement une sauvegarde chiffrée AES-256-GCM protégée par votre phrase secrète.
              Verrouillez votre session en un clic avec le bouton cadenas dans la barre supérieure.
            </p>
          </div>
        </>
      )}
    </section>
  );
}
