import { Dialog } from '../../ui/Dialog';

/** Asked before leaving a module whose form holds unsaved changes. */
export function LeaveFormDialog({ onContinuer, onQuitter }: { onContinuer(): void; onQuitter(): void }) {
  return (
    <Dialog
      titre="Modifications non enregistrées"
      testId="modal-protection-nav"
      onEchap={onContinuer}
      actions={
        <>
          <button type="button" className="btn btn-primaire" onClick={onContinuer}>
            Continuer la saisie
          </button>
          <button type="button" className="btn btn-destructif" onClick={onQuitter}>
            Quitter sans enregistrer
          </button>
        </>
      }
    >
      <p>
        Un formulaire en cours comporte des modifications non enregistrées. Voulez-vous rester sur ce formulaire ou quitter
        sans enregistrer ?
      </p>
    </Dialog>
  );
}
