// Who the application is: its name, version, package identifier and publisher.
// The version comes from package.json, the one place the front end's version is written.

import { version } from '../../package.json';

export const NOM_APPLICATION = 'VELDRA Ondivo';
export const VERSION_PUBLIQUE: string = version;
export const IDENTIFIANT_PAQUET = 'com.veldra.ondivo';
export const OBJET_APPLICATION =
  'Pilotez hors ligne votre ferme piscicole (tilapias et poissons-chats en étangs de terre ou bassins béton) : ventes et récoltes, suivi étangs/alevins, stocks granulés, mareyeuses et caisse.';

export const EDITEUR = {
  nom: 'VELDRA',
  whatsappAssistance: '+242 06 500 12 34',
  portail: 'https://www.veldra.cg',
  devise: 'Gestion hors ligne pour les exploitations agricoles',
  signataireTitre: 'Le Directeur Général',
  signataireNom: 'Armand MBEMBA',
  logo: 'medias/logos/logo-veldra.png',
  signature: 'medias/logos/signature-veldra.png',
  cachet: 'medias/logos/cachet-veldra.png',
} as const;
