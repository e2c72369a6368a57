import { useState, type FormEvent } from 'react';
import { NOM_APPLICATION } from '../platform/appIdentity';
import { Icon } from '../ui/Icon';
import { AppIcon, BrandLogo } from '../ui/Brand';
import { PIN_INPUT, TextField } from '../ui/TextField';
import { pinDigits } from '../security/brouillonAssistant';
import { chiffresInvite } from '../collaborator/detect';
import { checkInvitationCode, connectToOwner, type CompteInvite, type Connexion } from '../collaborator/login';
import type { ModeCollaborateur } from '../collaborator/mode';
import './join.css';

interface Props {
  mode: ModeCollaborateur;
  /** Handed over by the application: why the last session ended. */
  messageInitial: string;
  onConnecte(c: Connexion): void;
}

type Onglet = 'invitation' | 'connexion';

/** A password or a six-digit PIN of the login form. */
function SecretField({ pin, ...p }: { pin?: boolean } & Omit<Parameters<typeof TextField>[0], 'type' | 'inputMode' | 'filter'>) {
  return pin ? <TextField {...p} {...PIN_INPUT} maxLength={6} filter={pinDigits} /> : <TextField {...p} type="password" />;
}

/** What the join screen knows about the account before the login. */
interface Connu {
  selHex: string | null;
  nom: string;
  motDePasseAttendu: boolean;
  premierAcces: boolean;
  codeUtilise: string;
  /** The identifiant came with a valid invitation code: not to be changed. */
  parInvitation: boolean;
}

const INCONNU: Connu = { selHex: null, nom: '', motDePasseAttendu: true, premierAcces: false, codeUtilise: '', parInvitation: false };

/** A collaborator's way in: the invitation code, then the login (with the first-access personalisation). */
export function JoinScreen({ mode, messageInitial, onConnecte }: Props) {
  const [onglet, setOnglet] = useState<Onglet>('invitation');
  const [code, setCode] = useState(() => chiffresInvite(mode.detection.inviteParam));
  const [info, setInfo] = useState('');
  const [erreur, setErreur] = useState(messageInitial);
  const [occupe, setOccupe] = useState(false);
  const [connu, setConnu] = useState<Connu>(INCONNU);
  const [identifiant, setIdentifiant] = useState('');
  const [motDePasse, setMotDePasse] = useState('');
  const [pin, setPin] = useState('');
  const [nouveauMdp, setNouveauMdp] = useState('');
  const [confirmationMdp, setConfirmationMdp] = useState('');
  const [nouveauPin, setNouveauPin] = useState('');
  const [confirmationPin, setConfirmationPin] = useState('');

  const structureNom = mode.detection.structure_nom || "Réseau Wi-Fi local de l'équipe";
  const premier = connu.premierAcces;

  const retenir = (c: CompteInvite, parInvitation: boolean) =>
    setConnu((avant) => ({ selHex: c.selHex, nom: c.nom || avant.nom, motDePasseAttendu: c.motDePasseAttendu, premierAcces: c.premierAcces, codeUtilise: c.codeUtilise, parInvitation }));

  const checkCode = async (e: FormEvent) => {
    e.preventDefault();
    if (occupe) return;
    setErreur('');
    setInfo('');
    setOccupe(true);
    const r = await checkInvitationCode(mode.client, code, mode.libelleAppareil);
    setOccupe(false);
    if (!r.ok) {
      setErreur(r.erreur);
      return;
    }
    retenir(r.compte, true);
    setIdentifiant(r.compte.identifiant);
    setInfo(r.info);
    setOnglet('connexion');
  };

  const seConnecter = async (e: FormEvent) => {
    e.preventDefault();
    if (occupe) return;
    setErreur('');
    setOccupe(true);
    const compte: CompteInvite | null =
      connu.selHex === null
        ? null
        : { identifiant, nom: connu.nom, selHex: connu.selHex, motDePasseAttendu: connu.motDePasseAttendu, premierAcces: connu.premierAcces, codeUtilise: connu.codeUtilise };
    const r = await connectToOwner(
      mode.client,
      mode.deriver,
      { identifiant, motDePasse, pin, nouveauMdp, confirmationMdp, nouveauPin, confirmationPin },
      compte,
      mode.libelleAppareil,
    );
    setOccupe(false);
    if (r.etat === 'connecte') {
      onConnecte(r.connexion);
      return;
    }
    if (r.compte) retenir(r.compte, connu.parInvitation);
    if (r.etat === 'premier-acces') setInfo(r.info);
    else setErreur(r.erreur);
  };

  const allerInvitation = () => {
    setOnglet('invitation');
    setErreur('');
  };
  const allerConnexion = () => {
    setOnglet('connexion');
    setConnu(INCONNU);
    setErreur('');
  };

  return (
    <main className="page-centree" data-testid="ecran-rejoindre-equipe">
      <div className="carte carte-rejoindre">
        <div className="connexion-tete">
          <AppIcon className="connexion-icone" />
          <BrandLogo />
        </div>
        <div className="connexion-titres" style={{ marginTop: 12 }}>
          <h2 className="rejoindre-titre">{onglet === 'invitation' ? "Rejoindre l'équipe" : 'Connexion collaborateur'}</h2>
          <p className="texte-attenue" style={{ margin: '4px 0 0' }}>
            {`${NOM_APPLICATION} · ${structureNom}`}
          </p>
        </div>

        <div className="onglets rejoindre-onglets" role="group" aria-label="Mode d'accès">
          <button
            type="button"
            className={onglet === 'invitation' ? 'btn btn-primaire' : 'btn'}
            aria-pressed={onglet === 'invitation'}
            data-testid="onglet-rejoindre-invite"
            onClick={allerInvitation}
          >
            <Icon cle="equipe" taille={16} />
            Code d'invitation (15 min)
          </button>
          <button
            type="button"
            className={onglet === 'connexion' ? 'btn btn-primaire' : 'btn'}
            aria-pressed={onglet === 'connexion'}
            data-testid="onglet-connexion-directe"
            onClick={allerConnexion}
          >
            <Icon cle="cadenas" taille={16} />
            Connexion directe
          </button>
        </div>

        {info && (
          <div className="boite-info rejoindre-info" role="status" data-testid="info-rejoindre">
            {info}
          </div>
        )}
        {erreur && (
          <p className="message-erreur" role="alert" data-testid="erreur-rejoindre">
            {erreur}
          </p>
        )}

        {onglet === 'invitation' ? (
          <form data-testid="form-rejoindre-code" className="pile-champs" onSubmit={checkCode} noValidate>
            <p style={{ margin: 0 }}>
              Saisissez le code d'invitation à 6 chiffres (valable 15 minutes) communiqué par le Propriétaire de l'appareil maître.
            </p>
            <TextField
              id="rj-code"
              libelle="Code d'invitation à 6 chiffres *"
              className="champ-saisie rejoindre-code"
              testId="wifi-input-code"
              inputMode="numeric"
              autoComplete="one-time-code"
              maxLength={6}
              placeholder="000000"
              filter={pinDigits}
              value={code}
              onChange={setCode}
            />
            <button type="submit" className="btn btn-primaire btn-pleine-largeur" data-testid="btn-verifier-invitation-wifi" disabled={occupe}>
              {occupe ? 'Vérification en cours...' : "Valider le code d'invitation"}
            </button>
          </form>
        ) : (
          <form data-testid="form-connexion-collaborateur" className="pile-champs" onSubmit={seConnecter} noValidate>
            {connu.nom && (
              <p style={{ margin: 0 }}>
                Collaborateur : <strong>{connu.nom}</strong>
              </p>
            )}
            <TextField
              id="rj-identifiant"
              libelle="Identifiant collaborateur *"
              testId="wifi-login-identifiant"
              autoComplete="username"
              autoCapitalize="none"
              readOnly={connu.parInvitation}
              value={identifiant}
              onChange={(v) => {
                setIdentifiant(v);
                setConnu((c) => ({ ...c, selHex: null }));
              }}
            />
            {connu.motDePasseAttendu && (
              <SecretField id="rj-mdp" libelle={premier ? 'Mot de passe initial (remis par le Propriétaire) *' : 'Mot de passe personnel *'} testId="wifi-login-mdp" autoComplete="current-password" value={motDePasse} onChange={setMotDePasse} />
            )}
            <SecretField id="rj-pin" libelle={premier ? 'Code PIN initial à 6 chiffres *' : 'Code PIN personnel à 6 chiffres *'} testId="wifi-login-pin" pin placeholder="••••••" value={pin} onChange={setPin} />
            {premier && (
              <fieldset className="rejoindre-premier-acces" data-testid="bloc-personnalisation-premier-acces">
                <legend>Premier accès — Personnalisation obligatoire</legend>
                <SecretField id="rj-new-mdp" libelle="Nouveau mot de passe personnel (6+ car.) *" testId="wifi-new-mdp" autoComplete="new-password" value={nouveauMdp} onChange={setNouveauMdp} />
                <SecretField id="rj-new-mdp-2" libelle="Confirmer le nouveau mot de passe *" testId="wifi-new-mdp-confirm" autoComplete="new-password" value={confirmationMdp} onChange={setConfirmationMdp} />
                <SecretField id="rj-new-pin" libelle="Nouveau PIN (6 chiffres) *" testId="wifi-new-pin" pin value={nouveauPin} onChange={setNouveauPin} />
                <SecretField id="rj-new-pin-2" libelle="Confirmer le nouveau PIN *" testId="wifi-new-pin-confirm" pin value={confirmationPin} onChange={setConfirmationPin} />
              </fieldset>
            )}
            <button type="submit" className="btn btn-primaire btn-pleine-largeur" data-testid="btn-connexion-collaborateur-wifi" disabled={occupe} aria-busy={occupe}>
              <Icon cle="cadenas" taille={16} />
              {occupe ? 'Authentification sécurisée...' : premier ? "Enregistrer mes accès et ouvrir l'application" : "Se connecter à l'équipe"}
            </button>
          </form>
        )}
      </div>
    </main>
  );
}
