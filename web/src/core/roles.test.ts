import { normaliseRole, permissionsFor, roleLabel } from './roles';

describe('roles and permissions', () => {
  // [role, label, écrire, supprimer, équipe, paramètres, audit]
  test.each<[unknown, string, boolean, boolean, boolean, boolean, boolean]>([
    ['proprietaire', 'Propriétaire', true, true, true, true, true],
    ['gestionnaire', 'Gestionnaire', true, true, false, false, true],
    ['operateur', 'Opérateur', true, false, false, false, false],
    ['lecteur', 'Lecteur', false, false, false, false, false],
    ['admin', 'Lecteur', false, false, false, false, false],
    ['Proprietaire', 'Lecteur', false, false, false, false, false],
    ['', 'Lecteur', false, false, false, false, false],
    [undefined, 'Lecteur', false, false, false, false, false],
    [null, 'Lecteur', false, false, false, false, false],
    ['constructor', 'Lecteur', false, false, false, false, false],
  ])('%j → %s', (role, label, ecrire, supprimer, equipe, parametres, audit) => {
    expect(roleLabel(role)).toBe(label);
    expect(permissionsFor(role)).toEqual({
      peutEcrire: ecrire,
      peutSupprimer: supprimer,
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
