import { useState } from 'react';
import type { FieldDef, ModuleDef, Valeurs } from '../../core/catalogue';
import {
  HEADER_ROW_ID,
  cellKey,
  countAdjustments,
  readAlignSettings,
  resetAlignSettings,
  setCellStyle,
  setColumnStyle,
  setDensity,
  storeAlignSettings,
  type CellStyle,
  type Density,
} from '../../documents/tableAlign';
import type { AlignScope } from './AlignBar';
import type { AlignTarget } from './FullTable';
import { idOf } from './tableParts';

/** Alignment mode of the full table: the selected cell or column and the stored settings. */
export function useAlignment(module: ModuleDef, displayed: readonly Valeurs[], columns: readonly FieldDef[]) {
  const [alignMode, setAlignMode] = useState(false);
  const [settings, setSettings] = useState(() => readAlignSettings(module.id));
  const [target, setTarget] = useState<AlignTarget | null>(null);
  const [scope, setScope] = useState<AlignScope>('cellule');

  const store = (next: typeof settings) => setSettings(storeAlignSettings(module.id, next));

  /** Switching the mode on with no target selects the first cell of the first displayed record. */
  const toggle = () => {
    if (!alignMode && !target && displayed.length > 0 && columns.length > 0) {
      setTarget({ recordId: idOf(displayed[0]), fieldKey: columns[0].cle, row: 1 });
      setScope('cellule');
    }
    setAlignMode(!alignMode);
  };
  const selectCell = (t: AlignTarget, turnOn: boolean) => {
    setTarget(t);
    setScope(t.recordId === HEADER_ROW_ID ? 'colonne' : 'cellule');
    if (turnOn) setAlignMode(true);
  };
  const selectHeader = (cle: string) => selectCell({ recordId: HEADER_ROW_ID, fieldKey: cle, row: 0 }, true);
  const applyStyle = (partial: CellStyle) => {
    if (!target) return;
    store(scope === 'colonne' ? setColumnStyle(settings, target.fieldKey, partial) : setCellStyle(settings, cellKey(target.recordId, target.fieldKey), partial));
  };
  const applyDensity = (d: Density) => store(setDensity(settings, d));
  const reset = () => setSettings(resetAlignSettings(module.id));

  const targetField = target ? module.champs.find((c) => c.cle === target.fieldKey) ?? null : null;

  return {
    alignMode,
    settings,
    target,
    targetField,
    scope,
    setScope,
    adjustments: countAdjustments(settings),
    toggle,
    selectCell,
    selectHeader,
    applyStyle,
    applyDensity,
    reset,
  };
}
