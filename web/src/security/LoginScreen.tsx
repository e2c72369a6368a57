import { useEffect, useRef, useState, type FormEvent } from 'react';
import { NOM_APPLICATION } from '../platform/appIdentity';
import { fitTitle } from '../ui/fitTitle';
import { Icon } from '../ui/Icon';
import { AppIcon, BrandLogo } from '../ui/Brand';
import { LabelledField } from '../ui/LabelledField';
import type { Compte } from './accounts';
import { choixComptes, statutPin, checkLogin } from './connexion';
import { pinDigits } from './brouillonAssistant';
import { RAISON_PAR_DEFAUT } from './lock';
import './login.css';

interface Props {
  comptes: readonly Compte[];
  raisonVerrouillage: string;
  onConnecte(compte: Compte): void;
}

/** Account choice and PIN: the first screen after start-up and after every lock. */
export function LoginScreen({ comptes, raisonVerrouillage, onConnecte }: Props) {
  const { actifs, initial } = choixComptes(comptes);
  const [identifiant, setIdentifiant] = useState(initial);
  const [pin, setPin] = useState('');
  const [erreur, setErreur] = useState('');
  const [verification, setVerification] = useState(false);
  const titre = useRef<HTMLHeadingElement>(null);
  const champPin = useRef<HTMLInputElement>(null);

  useEffect(() => {
    const ajuster = () => titre.current && fitTitle(titre.current, 14, 20);
    ajuster();
    window.addEventListener('resize', ajuster);
    return () => window.removeEventListener('resize', ajuster);
  }, []);

  const soumettre = async (e: FormEvent) => {
    e.preventDefault();
    if (verification) return;
    setVerification(true);
    const r = await checkLogin(comptes, identifiant, pin);
    setVerification(false);
    if (r.ok) {
      setErreur('');
      onConnecte(r.compte);
      return;
    }
    setErreur(r.message);
    if (r.clearPin) {
      setPin('');
      champPin.current?.focus();
    }
  };

  return (
    <main className="page-centree" data-testid="ecran-connexion">
      <form className="carte carte-connexion" onSubmit={soumettre} noValidate>
        <div className="connexion-tete">
          <AppIcon className="connexion-icone" />
          <BrandLogo />
        </div>
        <div className="connexion-titres" style={{ marginTop: 12 }}>
          <h2 className="connexion-titre" ref={titre}>
            {NOM_APPLICATION}
          </h2>
          <p className="texte-attenue" style={{ margin: '4px 0 0' }}>
            {raisonVerrouillage || RAISON_PAR_DEFAUT}
          </p>
        </div>
        <div className="pile-champs">
          <LabelledField id="cx-compte" libelle="Compte *">
            {actifs.length > 1 ? (
              <select
                id="cx-compte"
                className="champ-saisie"
                data-testid="login-identifiant"
                value={identifiant}
                onChange={(e) => {
                  setIdentifiant(e.target.value);
                  setErreur('');
                }}
              >
                {actifs.map((c) => (
                  <option key={c.id} value={c.identifiant}>
                    {`${c.nom_complet} (${c.identifiant})`}
                  </option>
                ))}
              </select>
            ) : (
              <input
                id="cx-compte"
                className="champ-saisie"
                data-testid="login-identifiant"
                autoComplete="username"
                value={identifiant}
                onChange={(e) => {
                  setIdentifiant(e.target.value);
                  setErreur('');
                }}
              />
            )}
          </LabelledField>
          <LabelledField id="cx-pin" libelle="Code PIN (6 chiffres) *">
            <input
              id="cx-pin"
              ref={champPin}
              className="champ-saisie"
              data-testid="login-pin"
              type="password"
              inputMode="numeric"
              autoComplete="current-password"
              placeholder="••••••"
              value={pin}
              onChange={(e) => {
                setPin(pinDigits(e.target.value));
                setErreur('');
              }}
            />
            <div className="points-pin" aria-hidden="true">
              {[0, 1, 2, 3, 4, 5].map((i) => (
                <span key={i} className={i < pin.length ? 'point-pin rempli' : 'point-pin'} />
              ))}
            </div>
            <p className="statut-pin" style={{ margin: 0 }}>
              {statutPin(pin.length, verification)}
            </p>
          </LabelledField>
          {erreur && (
            <p className="message-erreur" role="alert" style={{ margin: 0 }}>
              {erreur}
            </p>
          )}
          <button type="submit" className="btn btn-primaire btn-pleine-largeur" data-testid="bouton-deverrouiller" disabled={verification}>
            <Icon cle="cadenas" taille={16} />
            {verification ? 'Vérification...' : "Déverrouiller l'application"}
          </button>
        </div>
      </form>
    </main>
  );
}
