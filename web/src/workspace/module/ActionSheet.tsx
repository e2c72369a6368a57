import { useEffect, useRef, type ReactNode } from 'react';

interface Props {
  label: string;
  canWrite: boolean;
  canDelete: boolean;
  onClose(): void;
  onOpen(): void;
  onEdit(): void;
  onDelete(): void;
  /** Document entries, between editing and deleting. */
  documents?: ReactNode;
}

/** Actions of one row of the phone list. */
export function ActionSheet({ label, canWrite, canDelete, onClose, onOpen, onEdit, onDelete, documents }: Props) {
  const sheet = useRef<HTMLDivElement>(null);
  useEffect(() => {
    sheet.current?.querySelector<HTMLElement>('button')?.focus({ preventScroll: true });
  }, []);
  return (
    <div className="mod-feuille-voile" onClick={(e) => e.target === e.currentTarget && onClose()}>
      <div ref={sheet} className="mod-feuille" role="dialog" aria-modal="true" aria-label={label} onKeyDown={(e) => e.key === 'Escape' && onClose()}>
        <div className="mod-feuille-barre">
          <button type="button" className="btn btn-discret" onClick={onClose}>
            Retour
          </button>
          <strong className="mod-feuille-titre">{label}</strong>
          <button type="button" className="btn btn-discret" onClick={onClose}>
            Fermer
          </button>
        </div>
        <div className="mod-feuille-actions">
          <button type="button" className="btn btn-pleine-largeur" onClick={onOpen}>
            Ouvrir la fiche détaillée
          </button>
          {canWrite ? (
            <button type="button" className="btn btn-pleine-largeur" onClick={onEdit}>
              Modifier l'enregistrement
            </button>
          ) : null}
          {documents}
          {canDelete ? (
            <button type="button" className="btn btn-destructif btn-pleine-largeur" onClick={onDelete}>
              Supprimer
            </button>
          ) : null}
        </div>
      </div>
    </div>
  );
}
