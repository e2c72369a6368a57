import type { FieldDef } from '../../core/catalogue';
import { isTelephoneKey, type FieldPresentation } from '../../core/fieldLabels';
import { formatMontant } from '../../core/money';
import { FieldFrame, controlAttrs } from './FieldFrame';

export interface ControlProps {
  field: FieldDef;
  presentation: FieldPresentation;
  value: unknown;
  error?: string;
  onChange(value: unknown): void;
}

const asText = (v: unknown) => (v === undefined || v === null ? '' : String(v));

/** Single-line text; a telephone box when the key names a phone number. */
export function TextControl({ field, presentation, value, error, onChange }: ControlProps) {
  const tel = isTelephoneKey(field.cle);
  return (
    <FieldFrame field={field} presentation={presentation} error={error}>
      <input
        {...controlAttrs(field, error)}
        className="ctl-saisie"
        type={tel ? 'tel' : 'text'}
        inputMode={tel ? 'tel' : undefined}
        placeholder={presentation.placeholder}
        title={presentation.hint}
        value={asText(value)}
        onChange={(e) => onChange(e.target.value)}
      />
    </FieldFrame>
  );
}

export function TextareaControl({ field, presentation, value, error, onChange }: ControlProps) {
  return (
    <FieldFrame field={field} presentation={presentation} error={error}>
      <textarea
        {...controlAttrs(field, error)}
        className="ctl-saisie ctl-multiligne"
        placeholder={presentation.placeholder}
        title={presentation.hint}
        value={asText(value)}
        onChange={(e) => onChange(e.target.value)}
      />
    </FieldFrame>
  );
}

/** Drop-down of a `select` or `statut` field, with an empty first choice. */
export function SelectControl({ field, presentation, value, error, onChange }: ControlProps) {
  const v = asText(value);
  const options = field.options ?? [];
  return (
    <FieldFrame field={field} presentation={presentation} error={error}>
      <select
        {...controlAttrs(field, error)}
        className="ctl-saisie ctl-liste"
        title={presentation.hint}
        value={v}
        onChange={(e) => onChange(e.target.value)}
      >
        <option value="">Sélectionner...</option>
        {options.map((o) => (
          <option key={o} value={o}>
            {o}
          </option>
        ))}
        {v && !options.includes(v) ? <option value={v}>{v}</option> : null}
      </select>
    </FieldFrame>
  );
}

/** Read-only result of a formula; numbers always in the money format. */
export function ComputedControl({ field, presentation, value, devise }: ControlProps & { devise: string }) {
  const text = typeof value === 'number' ? formatMontant(value, devise) : asText(value);
  return (
    <FieldFrame field={field} presentation={presentation}>
      <input {...controlAttrs(field)} className="ctl-saisie ctl-calcule" readOnly tabIndex={-1} value={text} title={presentation.hint} />
    </FieldFrame>
  );
}
