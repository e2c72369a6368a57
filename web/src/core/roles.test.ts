import shared from '../../../tests/fixtures/roles.json';
import { normaliseRole, permissionsFor, roleLabel, ROLES } from './roles';

// The matrix the Wi-Fi server's tests read too: the two tiers cannot drift apart.
interface FixtureRow {
  cle: string;
  libelle: string;
  peutEcrire: boolean;
  peutSupprimer: boolean;
  peutGererEquipe: boolean;
  peutGererParametres: boolean;
  peutVoirAudit: boolean;
}
const fixture: { unknownRoleReadsAs: string; roles: FixtureRow[] } = shared;

describe('roles and permissions', () => {
  test.each(fixture.roles)('$cle as the shared matrix says', ({ cle, libelle, ...flags }) => {
    expect(roleLabel(cle)).toBe(libelle);
    expect(permissionsFor(cle)).toEqual(flags);
  });

  test('the table lists the shared matrix in its order', () => {
    expect(ROLES.map((r) => r.cle)).toEqual(fixture.roles.map((r) => r.cle));
    expect(normaliseRole('chef')).toBe(fixture.unknownRoleReadsAs);
  });

  // [role, label, écrire, supprimer, équipe, paramètres, audit]: anything else reads only
  test.each<[unknown, string, boolean, boolean, boolean, boolean, boolean]>([
    ['admin', 'Lecteur', false, false, false, false, false],
    ['Proprietaire', 'Lecteur', false, false, false, false, false],
    ['', 'Lecteur', false, false, false, false, false],
    [undefined, 'Lecteur', false, false, false, false, false],
    [null, 'Lecteur', false, false, false, false, false],
    ['constructor', 'Lecteur', false, false, false, false, false],
  ])('%j → %s', (role, label, write, remove, equipe, parametres, audit) => {
    expect(roleLabel(role)).toBe(label);
    expect(permissionsFor(role)).toEqual({
      peutEcrire: write,
      peutSupprimer: remove,
      peutGererEquipe: equipe,
      peutGererParametres: parametres,
      peutVoirAudit: audit,
    });
  });

  test('a returned flag set cannot change the table', () => {
    const p = permissionsFor('lecteur');
    p.peutEcrire = true;
    expect(permissionsFor('lecteur').peutEcrire).toBe(false);
    expect(normaliseRole('inconnu')).toBe('lecteur');
  });
});
