// A hidden file input driven by a visible button, so the chooser is reached
// by keyboard like any button. The input is cleared after each choice, so
// the same file can be chosen again.

import { useRef, type ChangeEvent } from 'react';

export function useFileChooser(surChoix: (fichier: File) => void): {
  ref: React.RefObject<HTMLInputElement | null>;
  ouvrir(): void;
  onChange(e: ChangeEvent<HTMLInputElement>): void;
} {
  const ref = useRef<HTMLInputElement>(null);
  return {
    ref,
    ouvrir: () => ref.current?.click(),
    onChange: (e) => {
      const fichier = e.target.files?.[0];
      e.target.value = '';
      if (fichier) surChoix(fichier);
    },
  };
}
