// A hidden file input driven by a visible button, so the chooser is reached
// by keyboard like any button. The input is cleared after each choice, so
// the same file can be chosen again.
import { useRef, type ReactNode } from 'react';

interface Props {
  children: ReactNode;
  accept: string;
  buttonTestId: string;
  inputTestId: string;
  disabled?: boolean;
  onChoose(file: File): void;
}

export function FileChooserButton({ children, accept, buttonTestId, inputTestId, disabled, onChoose }: Props) {
  const ref = useRef<HTMLInputElement>(null);
  return (
    <>
      <button type="button" className="btn btn-sync" data-testid={buttonTestId} disabled={disabled} onClick={() => ref.current?.click()}>
        {children}
      </button>
      <input
        ref={ref}
        type="file"
        accept={accept}
        className="visuellement-cache"
        tabIndex={-1}
        aria-hidden="true"
        data-testid={inputTestId}
        onChange={(e) => {
          const file = e.target.files?.[0];
          e.target.value = '';
          if (file) onChoose(file);
        }}
      />
    </>
  );
}
