import type { ReactNode } from 'react';
import { MinimalHeader } from '../../ui/Brand';
import type { WindowLayout } from './useWindowLayout';

/** The screens before the working frame (failure, assistant, login, join) under the plain header. */
export function FirstScreen({ layout, children }: { layout: WindowLayout; children: ReactNode }) {
  return (
    <div className={layout.racine}>
      <MinimalHeader avecLogo={layout.fenetre.classe === 'bureau'} />
      {children}
    </div>
  );
}
