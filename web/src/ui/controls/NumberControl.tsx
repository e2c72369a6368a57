import { FieldFrame, controlAttrs } from './FieldFrame';
import { displayNumeric, sanitiseNumeric } from './numeric';
import type { ControlProps } from './TextControls';

interface Props extends ControlProps {
  focused: boolean;
  onFocusChange(focused: boolean): void;
}

/** Whole numbers and amounts: plain while focused, grouped thousands otherwise. */
export function NumberControl({ field, presentation, value, error, onChange, focused, onFocusChange }: Props) {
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
        value={displayNumeric(value, focused)}
        onFocus={() => onFocusChange(true)}
        onBlur={() => onFocusChange(false)}
        onChange={(e) => onChange(sanitiseNumeric(e.target.value))}
      />
    </FieldFrame>
  );
}
