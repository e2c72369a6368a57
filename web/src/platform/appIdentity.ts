// Who the application is: its name, version and package identifier.
// The version comes from package.json, the one place the front end's version is written.

import { version } from '../../package.json';

export const NOM_APPLICATION = 'VELDRA Ondivo';
export const VERSION_PUBLIQUE: string = version;
export const IDENTIFIANT_PAQUET = 'com.veldra.ondivo';
export const OBJET_APPLICATION =
  'Pilotez hors ligne votre ferme piscicole (tilapias et poissons-chats en étangs de terre ou bassins béton) : ventes et récoltes, suivi étangs/alevins, stocks granulés, mareyeuses et caisse.';
