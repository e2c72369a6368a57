// The settings card's backup buttons and their dialog (master device).

import { useEffect, useState } from 'react';
import { createPortal } from 'react-dom';
import { Icon } from '../ui/Icon';
import { useAccount, useNavigation } from '../ui/shellContext';
import { BackupDialog, type ModeSauvegarde } from './BackupDialog';
import { exportBackup } from './export';
import { restoreBackup } from './restore';
import { FileChooserButton } from '../ui/FileChooserButton';
import '../ui/sync.css';

type Etat = { mode: 'export' } | { mode: 'import'; texte: string };

const MESSAGE_LECTURE_IMPOSSIBLE = 'Lecture du fichier de sauvegarde impossible.';

export function BackupControls({ signaler }: { signaler(message: string): void }) {
  const s = useAccount();
  const [ouvert, setOuvert] = useState<Etat | null>(null);
  const readChosen = (fichier: File) => {
    fichier.text().then(
      (texte) => setOuvert({ mode: 'import', texte }),
      () => signaler(MESSAGE_LECTURE_IMPOSSIBLE),
    );
  };

  // Back closes the dialog before anything else.
  const dialogueOuvert = ouvert !== null;
  const { intercepterRetour } = useNavigation();
  useEffect(() => {
    if (!dialogueOuvert) return;
    return intercepterRetour('calendrier', () => {
      setOuvert(null);
      return true;
    });
  }, [dialogueOuvert, intercepterRetour]);

  const confirmer = async (phrase: string): Promise<string | null> => {
    if (!ouvert) return null;
    if (ouvert.mode === 'export') {
      const r = await exportBackup(phrase);
      if (r.garderDialogue) return r.message;
      signaler(r.message);
      return null;
    }
    const r = await restoreBackup(ouvert.texte, phrase, s.compte.identifiant || 'proprietaire');
    if (!r.ok) return r.message;
    if (r.structure) s.changerStructure(r.structure);
    await s.recompter();
    signaler(r.message);
    return null;
  };

  return (
    <>
      <button type="button" className="btn btn-primaire btn-sync" data-testid="btn-exporter-sauvegarde" onClick={() => setOuvert({ mode: 'export' })}>
        <Icon cle="exporter" taille={16} />
        Exporter sauvegarde AES-256-GCM
      </button>
      <FileChooserButton
        accept="application/json,.json"
        buttonTestId="btn-restaurer-sauvegarde"
        inputTestId="input-restaurer-sauvegarde"
        onChoose={readChosen}
      >
        <Icon cle="importer" taille={16} />
        Restaurer sauvegarde
      </FileChooserButton>
      {/* drawn at the root like the other dialogs, not inside the card's button row */}
      {ouvert &&
        createPortal(<BackupDialog key={ouvert.mode} mode={ouvert.mode as ModeSauvegarde} confirmer={confirmer} fermer={() => setOuvert(null)} />, document.body)}
    </>
  );
}
