import { useEffect, useRef, useState, type FormEvent } from 'react';
import { PAYS, libellePays } from '../core/countries';
import { structureAssistant, type Structure } from '../core/identity';
import { prefs } from '../platform/prefs';
import { NOM_APPLICATION } from '../platform/appIdentity';
import { LabelledField } from '../ui/LabelledField';
import { estPinValide, MESSAGE_IDENTIFIANT_OBLIGATOIRE, MESSAGE_PIN_SIX_CHIFFRES } from './accounts';
import { writeAssistantDraft, clearAssistantDraft, readAssistantDraft, pinDigits, type SaisieAssistantEcran } from './brouillonAssistant';

type ChampStructure = 'nomOrganisme' | 'villeSignature' | 'signataireNom' | 'signataireFonction';

interface Props {
  /** Creates the owner; the assistant shows the message of a failure. */
  onTerminer(identifiant: string, pin: string, structure: Structure): Promise<{ ok: boolean; message: string }>;
}

/** Two-step creation of the owner account and of the organisation identity. */
export function AssistantScreen({ onTerminer }: Props) {
  const [s, setS] = useState<SaisieAssistantEcran>(() => readAssistantDraft(prefs));
  const [pin, setPin] = useState('');
  const [erreur, setErreur] = useState('');
  const [enCours, setEnCours] = useState(false);
  const premier = useRef(true);

  // The draft is rewritten after every change of step or field (not on the first draw).
  useEffect(() => {
    if (premier.current) premier.current = false;
    else writeAssistantDraft(prefs, s);
  }, [s]);

  const maj = <K extends keyof SaisieAssistantEcran>(k: K, v: SaisieAssistantEcran[K]) => setS((p) => ({ ...p, [k]: v }));

  const texte = (id: string, libelle: string, cle: ChampStructure, part: number) => (
    <LabelledField id={id} libelle={libelle} part={part}>
      <input id={id} className="champ-saisie" value={s[cle]} onChange={(e) => maj(cle, e.target.value)} />
    </LabelledField>
  );

  // A message belongs to the step it was given on.
  const allerEtape = (etape: 1 | 2) => {
    setErreur('');
    maj('etape', etape);
  };
  // The identifier and the PIN are on step 1: their message is shown there, beside them.
  const erreurEtape1 = (message: string) => {
    maj('etape', 1);
    setErreur(message);
  };

  const soumettre = async (e: FormEvent) => {
    e.preventDefault();
    if (enCours) return;
    if (!s.identifiant.trim()) return erreurEtape1(MESSAGE_IDENTIFIANT_OBLIGATOIRE);
    if (!estPinValide(pin)) return erreurEtape1(MESSAGE_PIN_SIX_CHIFFRES);
    setErreur('');
    setEnCours(true);
    const r = await onTerminer(s.identifiant, pin, structureAssistant(s));
    if (r.ok) {
      clearAssistantDraft(prefs);
      return;
    }
    setEnCours(false);
    setErreur(r.message);
  };

  return (
    <main className="page-centree">
      <form className="carte carte-assistant" onSubmit={soumettre} noValidate>
        <h2 className="carte-titre titre-une-ligne">{NOM_APPLICATION}</h2>
        <p className="texte-attenue" style={{ margin: '4px 0 0' }}>
          Initialisation de l'appareil maître
        </p>
        {s.etape === 1 ? (
          <div className="pile-champs">
            <LabelledField id="as-identifiant" libelle="Identifiant du Propriétaire *">
              <input
                id="as-identifiant"
                className="champ-saisie"
                data-testid="champ-identifiant"
                autoComplete="username"
                value={s.identifiant}
                onChange={(e) => maj('identifiant', e.target.value)}
              />
            </LabelledField>
            <LabelledField id="as-pin" libelle="Code PIN personnel (6 chiffres) *">
              <input
                id="as-pin"
                className="champ-saisie"
                data-testid="champ-pin"
                type="password"
                inputMode="numeric"
                autoComplete="new-password"
                value={pin}
                onChange={(e) => setPin(pinDigits(e.target.value))}
              />
            </LabelledField>
            <LabelledField id="as-pays" libelle="Pays et devise (CFA / RDC hors ligne) *">
              <select id="as-pays" className="champ-saisie" data-testid="champ-pays" value={s.paysCode} onChange={(e) => maj('paysCode', e.target.value)}>
                {PAYS.map((p) => (
                  <option key={p.code} value={p.code}>
                    {libellePays(p)}
                  </option>
                ))}
              </select>
            </LabelledField>
          </div>
        ) : (
          <div className="pile-champs">
            <div className="rangee-champs boites-alignees">
              {texte('as-structure', 'Nom de votre structure', 'nomOrganisme', 65)}
              {texte('as-ville', 'Ville de signature', 'villeSignature', 35)}
            </div>
            <div className="rangee-champs boites-alignees">
              {texte('as-signataire', 'Nom complet du signataire', 'signataireNom', 60)}
              {texte('as-fonction', 'Fonction du signataire', 'signataireFonction', 40)}
            </div>
          </div>
        )}
        {erreur && (
          <p className="message-erreur" role="alert">
            {erreur}
          </p>
        )}
        <div className="dialogue-actions">
          {s.etape === 1 ? (
            <button type="button" className="btn" onClick={() => allerEtape(2)}>
              Configurer ma structure
            </button>
          ) : (
            <button type="button" className="btn" onClick={() => allerEtape(1)}>
              Précédent
            </button>
          )}
          <button type="submit" className="btn btn-primaire" data-testid="bouton-creer-proprietaire" disabled={enCours}>
            Créer le compte et démarrer
          </button>
        </div>
      </form>
    </main>
  );
}
