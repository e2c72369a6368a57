import { useState, type ReactNode } from 'react';
import { LabelledField as Champ } from '../ui/LabelledField';
import { useAccount } from '../ui/shellContext';
import { libellePays, PAYS } from '../core/countries';
import { champsPays, saveStructure, importPicture, MESSAGE_STRUCTURE_ENREGISTREE, type Structure, type Visuel } from '../core/identity';
import { sourceSure } from './imageSources';
import { saveOrientation, readOrientationPreferences, reinitialiserOrientations, type PreferencesOrientation } from './orientation';
import { OrientationSelector } from './OrientationSelector';
import { prepareImage } from './pictureImport';
import { motOrientation, type Orientation } from './pageProfiles';
import './documents.css';

type Report = (message: string) => void;

/** One card of the settings screen, with its phone anchor tab. */
export interface CarteParametres {
  id: string;
  lien: string;
  rendre(signaler: Report): ReactNode;
}

export const MESSAGE_RETOUR_MANUSCRIT = 'Retour au manuscrit activé : vos documents laissent un espace libre pour signature manuelle.';
export const MESSAGE_ORIENTATIONS_RETABLIES = 'Orientations recommandées rétablies (Portrait pour fiches, Paysage pour états et fiches vierges).';

/** Saving the identity: current at once, then stored and journaled. */
function useEnregistrement(report: Report) {
  const s = useAccount();
  return async (suivante: Structure, confirmation: string = MESSAGE_STRUCTURE_ENREGISTREE) => {
    s.changerStructure(suivante);
    const r = await saveStructure(suivante, s.compte.identifiant, confirmation);
    report(r.message);
    // connected devices receive the new identity with the next exchange
    if (r.ok) void s.recompter();
  };
}

function CarteIdentite({ signaler: report }: { signaler: Report }) {
  const s = useAccount();
  const save = useEnregistrement(report);
  const st = s.structure;
  const change = (partiel: Partial<Structure>) => s.changerStructure({ ...st, ...partiel });
  const texte = (id: string, libelle: string, cle: 'nomOrganisme' | 'villeSignature' | 'signataireFonction' | 'signataireNom', testid?: string) => (
    <Champ id={id} libelle={libelle}>
      <input id={id} className="champ-saisie" data-testid={testid} value={st[cle] ?? ''} onChange={(e) => change({ [cle]: e.target.value })} />
    </Champ>
  );
  return (
    <form
      className="carte"
      data-testid="param-identite"
      onSubmit={(e) => {
        e.preventDefault();
        void save(s.structure);
      }}
    >
      <h2 className="carte-titre">Identité de votre entreprise et documents A4</h2>
      <div className="pile-champs">
        {texte('param-nom-org', 'Entreprise *', 'nomOrganisme', 'param-nom-org')}
        <Champ id="param-pays" libelle="Pays & devise">
          <select id="param-pays" className="champ-saisie" value={st.paysCode} onChange={(e) => change(champsPays(e.target.value))}>
            {PAYS.map((p) => (
              <option key={p.code} value={p.code}>
                {libellePays(p)}
              </option>
            ))}
          </select>
        </Champ>
        {texte('param-ville', 'Ville signature', 'villeSignature')}
        {texte('param-fonction', 'Fonction', 'signataireFonction')}
        {texte('param-signataire', 'Signataire', 'signataireNom')}
        <Champ id="param-mentions" libelle="Mentions en-tête A4">
          <textarea id="param-mentions" className="champ-saisie" rows={3} value={st.mentionsDroite ?? ''} onChange={(e) => change({ mentionsDroite: e.target.value })} />
        </Champ>
      </div>
      <div className="dialogue-actions" style={{ justifyContent: 'flex-start' }}>
        <button type="submit" className="btn btn-primaire" data-testid="btn-sauver-structure">
          Enregistrer l'identité
        </button>
      </div>
    </form>
  );
}

const VISUELS: readonly { visuel: Visuel; bouton: string; case: string; drapeau: 'afficherLogo' | 'apposerSignature' | 'apposerCachet'; url: 'logoDataUrl' | 'signatureDataUrl' | 'cachetDataUrl'; alt: string; largeurMax: number }[] = [
  { visuel: 'logo', bouton: 'Importer mon logo', case: 'Afficher mon logo sur les PDF', drapeau: 'afficherLogo', url: 'logoDataUrl', alt: 'Aperçu logo', largeurMax: 80 },
  { visuel: 'signature', bouton: 'Importer ma signature', case: 'Apposer ma signature', drapeau: 'apposerSignature', url: 'signatureDataUrl', alt: 'Aperçu signature', largeurMax: 80 },
  { visuel: 'cachet', bouton: 'Importer mon cachet', case: 'Apposer mon cachet', drapeau: 'apposerCachet', url: 'cachetDataUrl', alt: 'Aperçu cachet', largeurMax: 44 },
];

function CarteVisuels({ signaler: report }: { signaler: Report }) {
  const s = useAccount();
  const save = useEnregistrement(report);
  const [occupe, setOccupe] = useState(false);
  const st = s.structure;
  const importFile = async (visuel: Visuel, fichier: File | undefined) => {
    if (!fichier) return;
    setOccupe(true);
    const r = await importPicture(st, visuel, fichier, s.compte.identifiant, prepareImage);
    setOccupe(false);
    if (r.ok) {
      s.changerStructure(r.structure);
      void s.recompter();
    }
    report(r.message);
  };
  return (
    <div className="carte" data-testid="param-visuels">
      <h2 className="carte-titre">Logo, signature et cachet client sur vos documents A4 (UNI-17)</h2>
      {VISUELS.map((v) => {
        const vignette = sourceSure(st[v.url]);
        return (
          <div key={v.visuel} className="doc-param-visuel">
            <label className="btn doc-fichier">
              {v.bouton}
              <input
                type="file"
                accept="image/png,image/jpeg,image/webp"
                disabled={occupe}
                onChange={(e) => {
                  const fichier = e.target.files?.[0];
                  e.target.value = '';
                  void importFile(v.visuel, fichier);
                }}
              />
            </label>
            <label>
              <input type="checkbox" checked={st[v.drapeau] === true} onChange={(e) => void save({ ...st, [v.drapeau]: e.target.checked })} />
              {v.case}
            </label>
            {vignette ? <img className="doc-vignette" src={vignette} alt={v.alt} style={{ maxWidth: v.largeurMax }} /> : null}
          </div>
        );
      })}
      <div className="dialogue-actions" style={{ justifyContent: 'flex-start' }}>
        <button type="button" className="btn" onClick={() => void save({ ...st, apposerSignature: false, apposerCachet: false }, MESSAGE_RETOUR_MANUSCRIT)}>
          Retour au manuscrit
        </button>
      </div>
    </div>
  );
}

const LIGNES_ORIENTATION: readonly { libelle: string; type: 'fiche' | 'liste' | 'vierge'; message: string }[] = [
  { libelle: 'Fiches individuelles', type: 'fiche', message: 'Orientation des fiches individuelles enregistrée : ' },
  { libelle: 'États récapitulatifs & tableaux', type: 'liste', message: 'Orientation des états récapitulatifs enregistrée : ' },
  { libelle: 'Fiches vierges terrain (PDF)', type: 'vierge', message: 'Orientation des fiches vierges enregistrée : ' },
];

function CarteOrientation({ signaler: report }: { signaler: Report }) {
  // read again each time the screen opens
  const [prefs, setPrefs] = useState<PreferencesOrientation>(readOrientationPreferences);
  const choose = (type: 'fiche' | 'liste' | 'vierge', o: Orientation, message: string) => {
    setPrefs(saveOrientation(type, o));
    report(`${message}${motOrientation(o)}.`);
  };
  return (
    <div className="carte" data-testid="bloc-orientation-parametres">
      <h2 className="carte-titre">Orientation par défaut des impressions et exports PDF</h2>
      <p className="texte-attenue">
        Choisissez l'orientation mémorisée (Portrait ou Paysage) pour vos impressions directes et fichiers PDF. Vous pouvez aussi la modifier à tout moment juste
        avant d'imprimer ou d'exporter.
      </p>
      {LIGNES_ORIENTATION.map((l) => (
        <div key={l.type} className="doc-param-orientation">
          <strong>{l.libelle}</strong>
          <OrientationSelector valeur={prefs[l.type]} type={l.type} prefixe={`param-orientation-${l.type}`} onChange={(o) => choose(l.type, o, l.message)} />
        </div>
      ))}
      <div className="dialogue-actions" style={{ justifyContent: 'flex-start' }}>
        <button
          type="button"
          className="btn btn-long"
          data-testid="btn-reset-orientation"
          onClick={() => {
            setPrefs(reinitialiserOrientations());
            report(MESSAGE_ORIENTATIONS_RETABLIES);
          }}
        >
          Rétablir les recommandations (Portrait / Paysage)
        </button>
      </div>
    </div>
  );
}

/** The three document cards of the settings screen, in their order. */
export const CARTES_DOCUMENTS: readonly CarteParametres[] = [
  { id: 'param-identite', lien: 'Identité', rendre: (report) => <CarteIdentite signaler={report} /> },
  { id: 'param-visuels', lien: 'Visuels A4', rendre: (report) => <CarteVisuels signaler={report} /> },
  { id: 'param-orientation', lien: 'Orientation', rendre: (report) => <CarteOrientation signaler={report} /> },
];
