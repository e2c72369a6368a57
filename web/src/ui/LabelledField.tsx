import type { ReactNode } from 'react';

interface Props {
  /** Id of the control inside, which the label points at. */
  id: string;
  libelle: string;
  /** Share of a `rangee-champs` row in percent, less half the row's 12 px gap. */
  part?: number;
  children: ReactNode;
}

/** A label above its control, as on the sign-in, set-up and settings screens. */
export function LabelledField({ id, libelle, part, children }: Props) {
  return (
    <div className="champ" style={part === undefined ? undefined : { flex: `0 1 calc(${part}% - 6px)` }}>
      <label className="champ-libelle" htmlFor={id}>
        {libelle}
      </label>
      {children}
    </div>
  );
}
