import type { InputHTMLAttributes, ReactNode } from 'react';
import { LabelledField } from './LabelledField';

type InputAttributes = Omit<InputHTMLAttributes<HTMLInputElement>, 'id' | 'value' | 'onChange' | 'children'>;

interface Props extends InputAttributes {
  id: string;
  libelle: string;
  testId?: string;
  value: string;
  onChange(value: string): void;
  /** Reshapes what is typed before it is kept (a PIN keeps its digits). */
  filter?: (typed: string) => string;
  /** Drawn under the input (a counter, a hint). */
  children?: ReactNode;
}

/** A labelled one-line input holding a string, as the team and join forms draw theirs. */
export function TextField({ id, libelle, testId, value, onChange, filter, className = 'champ-saisie', children, ...input }: Props) {
  return (
    <LabelledField id={id} libelle={libelle}>
      <input {...input} id={id} className={className} data-testid={testId} value={value} onChange={(e) => onChange(filter ? filter(e.target.value) : e.target.value)} />
      {children}
    </LabelledField>
  );
}

/** What a PIN input is: hidden, with the phone's number pad. */
export const PIN_INPUT = { type: 'password', inputMode: 'numeric' } as const;
