import { refusPremierAcces, type SaisiePremierAcces } from './firstAccess';

const ok: SaisiePremierAcces = {
  motDePasseInitial: 'bassin1',
  nouveauMotDePasse: 'tilapia9',
  confirmationMotDePasse: 'tilapia9',
  pinInitial: '004207',
  nouveauPin: '918273',
  confirmationPin: '918273',
  motDePasseAttendu: true,
};

describe('refusPremierAcces', () => {
  test.each([
    ['all rules pass', {}, null],
    ['password of 5 characters', { nouveauMotDePasse: 'tilap', confirmationMotDePasse: 'tilap' }, 'Votre nouveau mot de passe personnel doit contenir au moins 6 caractères.'],
    ['short password before a bad PIN', { nouveauMotDePasse: 'a', nouveauPin: 'x' }, 'Votre nouveau mot de passe personnel doit contenir au moins 6 caractères.'],
    ['confirmation differs', { confirmationMotDePasse: 'tilapia8' }, 'La confirmation du nouveau mot de passe ne correspond pas.'],
    ['same as the initial password', { nouveauMotDePasse: 'bassin1', confirmationMotDePasse: 'bassin1' }, 'Choisissez un mot de passe différent du mot de passe initial.'],
    ['same as initial, no password expected', { nouveauMotDePasse: 'bassin1', confirmationMotDePasse: 'bassin1', motDePasseAttendu: false }, null],
    ['PIN of 5 digits', { nouveauPin: '91827', confirmationPin: '91827' }, 'Votre nouveau PIN personnel doit comporter exactement 6 chiffres.'],
    ['PIN with a letter', { nouveauPin: '91827a', confirmationPin: '91827a' }, 'Votre nouveau PIN personnel doit comporter exactement 6 chiffres.'],
    ['PIN confirmation differs', { confirmationPin: '918274' }, 'La confirmation du nouveau PIN ne correspond pas.'],
    ['same PIN as the initial one', { nouveauPin: '004207', confirmationPin: '004207' }, 'Choisissez un PIN personnel différent du PIN initial.'],
  ])('%s', (_l, change, message) => {
    expect(refusPremierAcces({ ...ok, ...change })).toBe(message);
  });
});
