import type { ReactNode } from 'react';
import type { FieldDef } from '../../core/catalogue';
import type { FieldPresentation } from '../../core/fieldLabels';

interface Props {
  field: FieldDef;
  presentation: FieldPresentation;
  error?: string;
  children: ReactNode;
}

/** Label line with its "?" mark, the control, the hint line and the error. */
export function FieldFrame({ field, presentation: p, error, children }: Props) {
  const id = `f-${field.cle}`;
  return (
    <div className="ctl-champ" data-type={field.type}>
      <div className="ctl-libelle-ligne">
        <label className="ctl-libelle" htmlFor={id} title={p.tooltip}>
          {p.label}
          {field.obligatoire ? ' *' : ''}
        </label>
        <span className="ctl-aide-point" title={p.hint} aria-hidden="true">
          ?
        </span>
      </div>
      {children}
      <div className="ctl-indice" id={`hint-${field.cle}`}>
        {p.hint}
      </div>
      {error ? (
        <div className="ctl-erreur" role="alert" data-testid={`erreur-${field.cle}`}>
          {error}
        </div>
      ) : null}
    </div>
  );
}

/** Attributes every plain control carries. */
export function controlAttrs(field: FieldDef, error?: string) {
  return {
    id: `f-${field.cle}`,
    name: field.cle,
    'data-testid': `champ-${field.cle}`,
    'aria-describedby': `hint-${field.cle}`,
    'aria-invalid': error ? true : undefined,
    'aria-required': field.obligatoire || undefined,
  } as const;
}
