// The backup dialog: one passphrase, then export or restore.

import { useState, type FormEvent } from 'react';
import { Dialog } from '../ui/Dialog';

export type ModeSauvegarde = 'export' | 'import';

const TEXTES: Record<ModeSauvegarde, { titre: string; bouton: string }> = {
  export: { titre: 'Exporter une sauvegarde chiffrée', bouton: 'Chiffrer et enregistrer' },
  import: { titre: 'Restaurer une sauvegarde chiffrée', bouton: 'Déchiffrer et restaurer' },
};

interface Props {
  mode: ModeSauvegarde;
  /** Runs the export or restore; resolves with the error to show, or null when the dialog may close. */
  confirmer(phrase: string): Promise<string | null>;
  fermer(): void;
}

export function BackupDialog({ mode, confirmer, fermer: close }: Props) {
  const [phrase, setPhrase] = useState('');
  const [erreur, setErreur] = useState('');
  const [occupe, setOccupe] = useState(false);

  const send = async (e: FormEvent) => {
    e.preventDefault();
    if (occupe) return;
    setOccupe(true);
    const echec = await confirmer(phrase);
    setOccupe(false);
    if (echec === null) close();
    else setErreur(echec);
  };

  return (
    <Dialog
      titre={TEXTES[mode].titre}
      libelle="Sauvegarde chiffrée AES-256-GCM"
      classe="dialogue-sauvegarde"
      testId="modal-sauvegarde"
      onEchap={() => !occupe && close()}
      actions={
        <>
          <button type="button" className="btn" disabled={occupe} onClick={close}>
            Annuler
          </button>
          <button type="submit" form="form-sauvegarde" className="btn btn-primaire" data-testid="confirmer-sauvegarde" disabled={occupe}>
            {occupe ? (mode === 'export' ? 'Chiffrement…' : 'Restauration…') : TEXTES[mode].bouton}
          </button>
        </>
      }
    >
      <form id="form-sauvegarde" onSubmit={send} className="pile-champs">
        <p className="texte-attenue">
          Chiffrement local AES-256-GCM (PBKDF2 600 000 itérations). Conservez soigneusement cette phrase secrète.
        </p>
        <div className="champ">
          <label className="champ-libelle" htmlFor="phrase-sauvegarde">
            Phrase secrète *
          </label>
          <input
            id="phrase-sauvegarde"
            className="champ-saisie"
            type="password"
            autoComplete={mode === 'export' ? 'new-password' : 'current-password'}
            placeholder="6 caractères minimum"
            data-testid="input-phrase-sauvegarde"
            value={phrase}
            aria-invalid={erreur !== ''}
            aria-describedby={erreur ? 'erreur-sauvegarde' : undefined}
            onChange={(e) => {
              setPhrase(e.target.value);
              setErreur('');
            }}
          />
        </div>
        {erreur && (
          <p id="erreur-sauvegarde" className="message-erreur" role="alert">
            {erreur}
          </p>
        )}
      </form>
    </Dialog>
  );
}
