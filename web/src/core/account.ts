// The shape of an account record: the shell, the screens and the Wi-Fi exchange all read it;
// the operations on accounts live in security/.

import type { Role } from './roles';

/** One account record, fields in their written order. */
export interface Compte {
  id: string;
  identifiant: string;
  nom_affiche: string;
  nom_complet: string;
  role: Role | string;
  sel_hex: string;
  pin_hash_hex: string;
  mot_de_passe_hash_hex?: string;
  actif: boolean;
  premier_acces?: boolean;
  telephone_whatsapp?: string;
  cree_le: string;
}
