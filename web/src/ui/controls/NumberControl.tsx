import { useLayoutEffect, useRef } from 'react';
import { FieldFrame, controlAttrs } from './FieldFrame';
import { displayNumeric, sanitiseNumeric } from './numeric';
import type { ControlProps } from './TextControls';

interface Props extends ControlProps {
  focused: boolean;
  onFocusChange(focused: boolean): void;
}

/** Whole numbers and amounts: plain while focused, grouped thousands otherwise. */
export function NumberControl({ field, presentation, value, error, onChange, focused, onFocusChange }: Props) {
  const input = useRef<HTMLInputElement>(null);
  // Tab selects the whole grouped text; the switch to raw digits would drop that
  // selection and typing would append, so select the raw digits again.
  const allSelected = useRef(false);
  useLayoutEffect(() => {
    if (focused && allSelected.current) input.current?.select();
    allSelected.current = false;
  }, [focused]);
  return (
    <FieldFrame field={field} presentation={presentation} error={error}>
      <input
        {...controlAttrs(field, error)}
        className="ctl-saisie ctl-nombre"
        type="text"
        inputMode="numeric"
        autoComplete="off"
        placeholder={presentation.placeholder}
        title={presentation.hint}
        ref={input}
        value={displayNumeric(value, focused)}
        onFocus={(e) => {
          const t = e.currentTarget;
          allSelected.current = t.value !== '' && t.selectionStart === 0 && t.selectionEnd === t.value.length;
          onFocusChange(true);
        }}
        onBlur={() => onFocusChange(false)}
        onChange={(e) => onChange(sanitiseNumeric(e.target.value))}
      />
    </FieldFrame>
  );
}
