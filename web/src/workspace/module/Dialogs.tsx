import { Dialog } from '../../ui/Dialog';
import { Icon } from '../../ui/Icon';

export function DeleteDialog({ caption, busy, onCancel, onConfirm }: { caption: string; busy: boolean; onCancel(): void; onConfirm(): void }) {
  return (
    <Dialog
      titre="Confirmer la suppression"
      onEchap={onCancel}
      actions={
        <>
          <button type="button" className="btn" onClick={onCancel}>
            Annuler
          </button>
          <button type="button" className="btn btn-destructif" data-testid="confirmer-suppression" disabled={busy} onClick={onConfirm}>
            <Icon cle="corbeille" taille={16} />
            Confirmer la suppression
          </button>
        </>
      }
    >
      <p>
        Voulez-vous supprimer définitivement <strong>{caption}</strong> ? Cette opération est enregistrée dans le journal d'audit SHA-256.
      </p>
    </Dialog>
  );
}

/** Asked when leaving a form that holds unsaved changes. */
export function LeaveDialog({ onContinue, onAbandon, onSave }: { onContinue(): void; onAbandon(): void; onSave(): void }) {
  return (
    <Dialog
      titre="Modifications non enregistrées"
      testId="modal-protection-saisie"
      onEchap={onContinue}
      actions={
        <>
          <button type="button" className="btn" data-testid="btn-continuer-saisie" onClick={onContinue}>
            Continuer la saisie
          </button>
          <button type="button" className="btn btn-destructif" data-testid="btn-abandonner-saisie" onClick={onAbandon}>
            Abandonner
          </button>
          <button type="button" className="btn btn-primaire" data-testid="btn-enregistrer-quitter" onClick={onSave}>
            Enregistrer
          </button>
        </>
      }
    >
      <p>Vous avez commencé à renseigner ce formulaire. Souhaitez-vous enregistrer avant de quitter ou abandonner vos modifications ?</p>
    </Dialog>
  );
}
