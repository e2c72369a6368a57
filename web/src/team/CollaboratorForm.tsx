import type { FormEvent } from 'react';
import { LabelledField } from '../ui/LabelledField';
import { PIN_INPUT, TextField } from '../ui/TextField';
import { pinDigits } from '../security/brouillonAssistant';
import { COLLABORATOR_ROLES } from '../core/roles';
import { FULL_NAME_MAX, fullNameLength } from './team';

/** The creation form's values (the team form state). */
export interface ValeursCollaborateur {
  nomComplet: string;
  identifiant: string;
  motDePasse: string;
  pin: string;
  role: string;
  telephoneWhatsapp: string;
  nomWifi: string;
}

const LIBELLES_ROLES: Record<string, string> = {
  gestionnaire: 'Gestionnaire (écriture + suppression + audit)',
  operateur: 'Opérateur (saisie, sans suppression)',
  lecteur: 'Lecteur (consultation seule)',
};

interface Props {
  valeurs: ValeursCollaborateur;
  changer(v: Partial<ValeursCollaborateur>): void;
  soumettre(): void;
  occupe: boolean;
}

/** The card "Créer un collaborateur & générer son invitation (15 min)". */
export function CollaboratorForm({ valeurs: v, changer: change, soumettre, occupe }: Props) {
  const longueurNom = fullNameLength(v.nomComplet);
  const nomTropLong = longueurNom > FULL_NAME_MAX;
  const send = (e: FormEvent) => {
    e.preventDefault();
    if (!occupe) soumettre();
  };
  return (
    <form className="carte equipe-formulaire" onSubmit={send} noValidate aria-labelledby="eq-creer-titre">
      <h2 className="carte-titre" id="eq-creer-titre">
        Créer un collaborateur &amp; générer son invitation (15 min)
      </h2>
      <div className="equipe-grille">
        <TextField
          id="eq-nom"
          libelle="Nom complet *"
          testId="collab-nom"
          autoComplete="off"
          aria-describedby="eq-nom-longueur"
          aria-invalid={nomTropLong || undefined}
          value={v.nomComplet}
          onChange={(nomComplet) => change({ nomComplet })}
        >
          <span id="eq-nom-longueur" className={nomTropLong ? 'equipe-compteur message-erreur' : 'equipe-compteur'} data-testid="collab-nom-longueur">
            {nomTropLong
              ? `${longueurNom} / ${FULL_NAME_MAX} caractères : ${longueurNom - FULL_NAME_MAX} de trop`
              : `${longueurNom} / ${FULL_NAME_MAX} caractères`}
          </span>
        </TextField>
        <TextField
          id="eq-id"
          libelle="Identifiant *"
          testId="collab-id"
          autoComplete="off"
          autoCapitalize="none"
          spellCheck={false}
          value={v.identifiant}
          onChange={(identifiant) => change({ identifiant })}
        />
        <TextField
          id="eq-mdp"
          libelle="Mot de passe *"
          testId="collab-mdp"
          type="password"
          autoComplete="new-password"
          placeholder="6 caractères min."
          value={v.motDePasse}
          onChange={(motDePasse) => change({ motDePasse })}
        />
        <TextField id="eq-pin" libelle="PIN (6 chiffres) *" testId="collab-pin" {...PIN_INPUT} autoComplete="off" filter={pinDigits} value={v.pin} onChange={(pin) => change({ pin })} />
        <div className="equipe-role">
          <LabelledField id="eq-role" libelle="Rôle">
            <select id="eq-role" className="champ-saisie" data-testid="collab-role" value={v.role} onChange={(e) => change({ role: e.target.value })}>
              {COLLABORATOR_ROLES.map((r) => (
                <option key={r} value={r}>
                  {LIBELLES_ROLES[r]}
                </option>
              ))}
            </select>
          </LabelledField>
        </div>
        <TextField id="eq-tel" libelle="N° WhatsApp" type="tel" autoComplete="off" value={v.telephoneWhatsapp} onChange={(telephoneWhatsapp) => change({ telephoneWhatsapp })} />
        <TextField id="eq-wifi" libelle="Nom Wi-Fi" autoComplete="off" value={v.nomWifi} onChange={(nomWifi) => change({ nomWifi })} />
      </div>
      <div className="equipe-actions">
        <button type="submit" className="btn btn-primaire" data-testid="btn-creer-collab" disabled={occupe}>
          Créer collaborateur &amp; invitation 15 min
        </button>
      </div>
    </form>
  );
}
