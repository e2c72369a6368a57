// Roles and their permission flags. Any role text outside the table gets the
// reader's row: an account never gains a right by a typo or a missing field.

/** The four role keys. */
export type Role = 'proprietaire' | 'gestionnaire' | 'operateur' | 'lecteur';

/** The five flags the screens test. */
export interface Permissions {
  peutEcrire: boolean;
  peutSupprimer: boolean;
  peutGererEquipe: boolean;
  peutGererParametres: boolean;
  peutVoirAudit: boolean;
}

interface RoleRow {
  cle: Role;
  libelle: string;
  permissions: Permissions;
}

const row = (cle: Role, libelle: string, f: [boolean, boolean, boolean, boolean, boolean]): RoleRow => ({
  cle,
  libelle,
  permissions: {
    peutEcrire: f[0],
    peutSupprimer: f[1],
    peutGererEquipe: f[2],
    peutGererParametres: f[3],
    peutVoirAudit: f[4],
  },
});

/** The role table, in display order. */
export const ROLES: readonly RoleRow[] = [
  row('proprietaire', 'Propriétaire', [true, true, true, true, true]),
  row('gestionnaire', 'Gestionnaire', [true, true, false, false, true]),
  row('operateur', 'Opérateur', [true, false, false, false, false]),
  row('lecteur', 'Lecteur', [false, false, false, false, false]),
];

/** The role keys a collaborator may receive (the owner's role is not offered). */
export const COLLABORATOR_ROLES: readonly Role[] = ['gestionnaire', 'operateur', 'lecteur'];

function lookup(role: unknown): RoleRow {
  return ROLES.find((r) => r.cle === role) ?? ROLES[ROLES.length - 1];
}

/** The role key itself when known, else "lecteur". */
export function normaliseRole(role: unknown): Role {
  return lookup(role).cle;
}

/** The five permission flags of a role (a fresh object; unknown role = no right). */
export function permissionsFor(role: unknown): Permissions {
  return { ...lookup(role).permissions };
}

/** The French label of a role ("Lecteur" for anything unknown). */
export function roleLabel(role: unknown): string {
  return lookup(role).libelle;
}
