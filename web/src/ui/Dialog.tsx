import { useEffect, useId, useRef, type ReactNode } from 'react';

interface Props {
  titre: string;
  /** Accessible name when it differs from the visible title. */
  libelle?: string;
  /** Extra class of the box (a wider dialog). */
  classe?: string;
  /** A control shown on the title line. */
  actionTitre?: ReactNode;
  testId?: string;
  /** Escape key. */
  onEchap(): void;
  children: ReactNode;
  actions: ReactNode;
}

const FOCALISABLES = 'button:not([disabled]), [href], input:not([disabled]), select:not([disabled]), textarea:not([disabled]), [tabindex]:not([tabindex="-1"])';

/** An in-window modal dialog: focus moves in, stays in, and comes back where it was. */
export function Dialog({ titre, libelle, classe, actionTitre, testId, onEchap, children, actions }: Props) {
  const id = useId();
  const boite = useRef<HTMLDivElement>(null);
  const echap = useRef(onEchap);
  echap.current = onEchap;

  useEffect(() => {
    const avant = document.activeElement as HTMLElement | null;
    // a dialog may name the element to start on; else the first control
    (boite.current?.querySelector<HTMLElement>('[data-autofocus]') ?? boite.current?.querySelector<HTMLElement>(FOCALISABLES))?.focus();
    return () => avant?.focus?.();
  }, []);

  const clavier = (e: React.KeyboardEvent) => {
    if (e.key === 'Escape') {
      e.stopPropagation();
      echap.current();
      return;
    }
    if (e.key !== 'Tab' || !boite.current) return;
    const liste = [...boite.current.querySelectorAll<HTMLElement>(FOCALISABLES)];
    if (liste.length === 0) return;
    const premier = liste[0];
    const dernier = liste[liste.length - 1];
    if (e.shiftKey && document.activeElement === premier) {
      e.preventDefault();
      dernier.focus();
    } else if (!e.shiftKey && document.activeElement === dernier) {
      e.preventDefault();
      premier.focus();
    }
  };

  return (
    <div className="voile">
      <div
        ref={boite}
        className={classe ? `dialogue ${classe}` : 'dialogue'}
        role="dialog"
        aria-modal="true"
        aria-label={libelle}
        aria-labelledby={libelle ? undefined : id}
        data-testid={testId}
        onKeyDown={clavier}
      >
        {actionTitre ? (
          <div className="dialogue-titre">
            <h2 id={id}>{titre}</h2>
            {actionTitre}
          </div>
        ) : (
          <h2 id={id}>{titre}</h2>
        )}
        {children}
        <div className="dialogue-actions">{actions}</div>
      </div>
    </div>
  );
}
