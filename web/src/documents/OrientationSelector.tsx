import { useRef, type KeyboardEvent } from 'react';
import { orientationRecommandee, type TypeDocument } from './orientation';
import { motOrientation, type Orientation } from './pageProfiles';
import './documents.css';

const ORIENTATIONS: readonly Orientation[] = ['portrait', 'landscape'];

interface Props {
  valeur: Orientation;
  /** Kind whose recommendation the full form names. */
  type: TypeDocument;
  /** The workspace's form: lower buttons, no recommendation. */
  compact?: boolean;
  prefixe: string;
  onChange(o: Orientation): void;
}

/** Portrait or landscape, as a two-button radio group. */
export function OrientationSelector({ valeur, type, compact = false, prefixe, onChange }: Props) {
  const groupe = useRef<HTMLDivElement>(null);
  // Arrow keys move between the two choices, as in any radio group.
  const clavier = (e: KeyboardEvent) => {
    if (!['ArrowLeft', 'ArrowRight', 'ArrowUp', 'ArrowDown'].includes(e.key)) return;
    e.preventDefault();
    const autre: Orientation = valeur === 'portrait' ? 'landscape' : 'portrait';
    onChange(autre);
    groupe.current?.querySelector<HTMLElement>(`[data-testid="${prefixe}-${autre}"]`)?.focus();
  };
  return (
    <div
      ref={groupe}
      className={compact ? 'doc-orientation doc-orientation-compacte' : 'doc-orientation'}
      role="radiogroup"
      aria-label="Orientation du document A4 (impression et PDF)"
      data-testid={`${prefixe}-selecteur`}
      onKeyDown={clavier}
    >
      <span className="doc-orientation-mot" aria-hidden="true">
        Orientation :
      </span>
      {ORIENTATIONS.map((o) => (
        <button
          key={o}
          type="button"
          role="radio"
          aria-checked={valeur === o}
          tabIndex={valeur === o ? 0 : -1}
          className={valeur === o ? 'btn btn-primaire' : 'btn'}
          data-testid={`${prefixe}-${o}`}
          onClick={() => onChange(o)}
        >
          {motOrientation(o)}
        </button>
      ))}
      {compact ? null : <span className="texte-attenue">{`(Recommandé : ${motOrientation(orientationRecommandee(type))})`}</span>}
    </div>
  );
}
