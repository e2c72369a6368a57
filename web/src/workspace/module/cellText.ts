import { estChampMontant } from '../../core/catalogue';
import type { FieldDef } from '../../core/catalogue';
import { formatMontant } from '../../core/money';
import { valueText } from './listRules';

/** Text of a list cell: money fields in the money format, anything else as text. */
export function cellText(field: FieldDef, value: unknown, devise: string): string {
  if (estChampMontant(field.cle, field.type)) return formatMontant(value, devise);
  return valueText(value);
}
