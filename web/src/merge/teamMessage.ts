// The team screen's message box shows the last action's text, whichever
// part of the application acted (package buttons, conflict dialog, team and
// Wi-Fi panels); the next action replaces it.

import { valeurPartagee } from '../core/sharedValue';

const message = valeurPartagee('');

export const messageEquipe = (): string => message.lire();
export const subscribeTeamMessage = (f: () => void): (() => void) => message.abonner(f);
export const announceToTeam = (texte: string): void => message.ecrire(texte);
