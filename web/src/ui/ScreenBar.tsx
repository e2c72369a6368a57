import { createPortal } from 'react-dom';
import type { ReactNode } from 'react';
import { useLayout } from './shellContext';

/** Puts a screen's own sticky bar in the slot under the shell's header. */
export function ScreenBar({ children }: { children: ReactNode }) {
  const { emplacementBarre } = useLayout();
  return emplacementBarre ? createPortal(children, emplacementBarre) : null;
}
