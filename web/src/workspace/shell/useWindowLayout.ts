import { useKeyboardOpen, useWindowFacts, type WindowState } from '../display/useWindow';

/** The window as the shell lays itself out: its facts, the on-screen keyboard and the root's classes. */
export interface WindowLayout {
  fenetre: WindowState;
  clavier: boolean;
  racine: string;
}

export function useWindowLayout(): WindowLayout {
  const fenetre = useWindowFacts();
  const clavier = useKeyboardOpen(fenetre.largeur);
  const racine = ['app-racine', `classe-${fenetre.classe}`, fenetre.modeTelephone ? 'mode-telephone' : '', fenetre.telephoneBas ? 'telephone-bas' : '']
    .filter(Boolean)
    .join(' ');
  return { fenetre, clavier, racine };
}
