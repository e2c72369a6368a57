// The team screen's row of package buttons: export this device's records,
// import another device's package (its conflicts open the dialog).

import { useState } from 'react';
import { Icon } from '../ui/Icon';
import { useAccount } from '../ui/shellContext';
import { exportPackage } from './export';
import { importPackage } from './import';
import { announceToTeam } from '../merge/teamMessage';
import { FileChooserButton } from '../ui/FileChooserButton';
import '../ui/sync.css';

interface Props {
  /** Where the outcome is told; the team screen's message box by default. */
  signaler?(message: string): void;
}

export function PackageRow({ signaler = announceToTeam }: Props) {
  const s = useAccount();
  const [occupe, setOccupe] = useState(false);

  const executer = async (op: () => Promise<{ message: string }>) => {
    setOccupe(true);
    try {
      const r = await op();
      if (r.message) signaler(r.message);
    } finally {
      setOccupe(false);
    }
  };

  const importChosen = (fichier: File) =>
    executer(async () => {
      const r = await importPackage(fichier, s.compte.identifiant || 'proprietaire');
      if (r.ok) await s.recompter();
      return r;
    });

  return (
    <div className="rangee-paquets">
      <button type="button" className="btn btn-sync" data-testid="btn-exporter-paquet-sync" disabled={occupe} onClick={() => executer(exportPackage)}>
        <Icon cle="exporter" taille={16} />
        Exporter paquet sync (.json)
      </button>
      <FileChooserButton
        accept="application/json"
        buttonTestId="label-importer-paquet-sync"
        inputTestId="input-importer-paquet-sync"
        disabled={occupe}
        onChoose={(fichier) => void importChosen(fichier)}
      >
        <Icon cle="importer" taille={16} />
        Importer paquet sync (.json)
      </FileChooserButton>
    </div>
  );
}
