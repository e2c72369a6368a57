import type { FormEvent } from 'react';
import { LabelledField } from '../ui/LabelledField';

interface Props {
  code: string;
  changer(code: string): void;
  soumettre(): void;
}

/** The card "Vérifier un code d'invitation (15 minutes)". */
export function CodeCheckCard({ code, changer: change, soumettre }: Props) {
  const send = (e: FormEvent) => {
    e.preventDefault();
    soumettre();
  };
  return (
    <form className="carte" onSubmit={send} noValidate aria-labelledby="eq-verif-titre">
      <h2 className="carte-titre" id="eq-verif-titre">
        Vérifier un code d'invitation (15 minutes)
      </h2>
      <div className="equipe-verification">
        <LabelledField id="eq-code" libelle="Code d'invitation">
          <input
            id="eq-code"
            className="champ-saisie"
            data-testid="input-rejoindre-code"
            inputMode="numeric"
            autoComplete="off"
            placeholder="Code à 6 chiffres"
            value={code}
            onChange={(e) => change(e.target.value.replace(/\D/g, '').slice(0, 6))}
          />
        </LabelledField>
        <button type="submit" className="btn btn-primaire" data-testid="btn-valider-code">
          Valider l'invitation
        </button>
      </div>
    </form>
  );
}
