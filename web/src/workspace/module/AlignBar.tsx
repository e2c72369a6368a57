import type { ReactNode } from 'react';
import type { FieldDef } from '../../core/catalogue';
import { HEADER_ROW_ID, resolveCellStyle, type AlignSettings, type CellStyle, type Density } from '../../documents/tableAlign';
import type { AlignTarget } from './FullTable';

export type AlignScope = 'cellule' | 'colonne';

interface Props {
  settings: AlignSettings;
  target: AlignTarget | null;
  targetField: FieldDef | null;
  scope: AlignScope;
  onScope(s: AlignScope): void;
  onStyle(partial: CellStyle): void;
  onDensity(d: Density): void;
  onReset(): void;
}

const H: Array<[NonNullable<CellStyle['h']>, string]> = [['left', 'Gauche'], ['center', 'Centré'], ['right', 'Droite']];
const V: Array<[NonNullable<CellStyle['v']>, string]> = [['top', 'Haut'], ['middle', 'Milieu'], ['bottom', 'Bas']];
const PAD: Array<[Density, string]> = [['compact', 'Compact'], ['normal', 'Normal'], ['confort', 'Confort']];

/** A small button that stays pressed while its choice is the current one. */
function Bascule({ on, disabled, testId, onClick, children }: { on: boolean; disabled?: boolean; testId: string; onClick(): void; children: ReactNode }) {
  return (
    <button type="button" className={on ? 'btn mod-btn-petit mod-btn-actif' : 'btn mod-btn-petit'} aria-pressed={on} disabled={disabled} data-testid={testId} onClick={onClick}>
      {children}
    </button>
  );
}

/** Alignment and padding controls for the selected cell or column. */
export function AlignBar({ settings, target, targetField, scope, onScope, onStyle, onDensity, onReset }: Props) {
  const resolved = target && targetField ? resolveCellStyle(settings, target.recordId, target.fieldKey, targetField.type) : null;
  const label = !target || !targetField
    ? 'Cliquez sur une cellule du tableau'
    : target.recordId === HEADER_ROW_ID
      ? `En-tête · ${targetField.libelle}`
      : `Ligne ${target.row} · ${targetField.libelle}`;
  const padNow = resolved ? resolved.pad : settings.densiteGlobale;

  return (
    <div className="mod-barre-alignement" role="group" aria-label="Alignement et espacement des cellules du tableau" data-testid="barre-alignement-cellules">
      <span className="mod-align-cible" data-testid="align-cible-label">
        {label}
      </span>
      <div className="mod-align-groupe">
        <span className="mod-align-titre">Portée</span>
        <Bascule on={scope === 'cellule'} testId="align-portee-cellule" onClick={() => onScope('cellule')}>
          Cellule
        </Bascule>
        <Bascule on={scope === 'colonne'} testId="align-portee-colonne" onClick={() => onScope('colonne')}>
          Colonne
        </Bascule>
      </div>
      <div className="mod-align-groupe">
        <span className="mod-align-titre">Horizontal</span>
        {H.map(([v, t]) => (
          <Bascule key={v} on={resolved?.h === v} disabled={!resolved} testId={`align-h-${v}`} onClick={() => onStyle({ h: v })}>
            {t}
          </Bascule>
        ))}
      </div>
      <div className="mod-align-groupe">
        <span className="mod-align-titre">Vertical</span>
        {V.map(([v, t]) => (
          <Bascule key={v} on={resolved?.v === v} disabled={!resolved} testId={`align-v-${v}`} onClick={() => onStyle({ v })}>
            {t}
          </Bascule>
        ))}
      </div>
      <div className="mod-align-groupe">
        <span className="mod-align-titre">Marges</span>
        {PAD.map(([v, t]) => (
          <Bascule key={v} on={padNow === v} testId={`align-pad-${v}`} onClick={() => (resolved ? onStyle({ pad: v }) : onDensity(v))}>
            {t}
          </Bascule>
        ))}
      </div>
      <button type="button" className="btn mod-btn-petit" data-testid="align-reset" onClick={onReset}>
        Réinitialiser
      </button>
    </div>
  );
}
