import type { FieldDef } from '../../core/catalogue';
import type { FieldPresentation } from '../../core/fieldLabels';
import { DateControl } from './DateControl';
import { NumberControl } from './NumberControl';
import { ComputedControl, SelectControl, TextControl, TextareaControl } from './TextControls';
import './controls.css';

interface Props {
  field: FieldDef;
  presentation: FieldPresentation;
  value: unknown;
  error?: string;
  devise: string;
  onChange(cle: string, value: unknown): void;
  focusedNumeric: string | null;
  onNumericFocus(cle: string | null): void;
}

/** The control of a field's type. */
export function FieldControl({ field, presentation, value, error, devise, onChange, focusedNumeric, onNumericFocus }: Props) {
  const common = { field, presentation, value, error, onChange: (v: unknown) => onChange(field.cle, v) };
  switch (field.type) {
    case 'textarea':
      return <TextareaControl {...common} />;
    case 'select':
    case 'statut':
      return <SelectControl {...common} />;
    case 'entier':
    case 'montant':
      return (
        <NumberControl
          {...common}
          focused={focusedNumeric === field.cle}
          onFocusChange={(f) => onNumericFocus(f ? field.cle : null)}
        />
      );
    case 'calcule':
      return <ComputedControl {...common} devise={devise} />;
    case 'date':
      return <DateControl {...common} onChange={(v) => onChange(field.cle, v)} />;
    default:
      return <TextControl {...common} />;
  }
}
