import { describe, expect, it } from 'vitest';
import {
  chooseBack,
  pushOrigin,
  initialNavigation,
  navigationReducer,
  type NavigationAction,
  type NavigationState,
  type BackState,
} from './stack';

const versModule = (moduleId: string): NavigationAction => ({ type: 'naviguer', cible: { genre: 'module', moduleId } });
const versEcran = (ecran: 'accueil' | 'aide' | 'journal' | 'apropos', reinitialiser = false): NavigationAction => ({
  type: 'naviguer',
  cible: { genre: 'ecran', ecran, reinitialiser },
});

function jouer(actions: NavigationAction[], depart = initialNavigation('module1')): NavigationState {
  return actions.reduce(navigationReducer, depart);
}

const ou = (e: NavigationState) => (e.ecran === 'module' ? `module:${e.moduleId}` : e.ecran);

describe('back stack', () => {
  it('walks back through module 2, module 1 and home, then stays', () => {
    let e = jouer([versModule('module1'), versModule('module2'), versEcran('aide')]);
    const vus: string[] = [];
    for (let i = 0; i < 4; i++) {
      e = navigationReducer(e, { type: 'depiler' });
      vus.push(ou(e));
    }
    expect(vus).toEqual(['module:module2', 'module:module1', 'accueil', 'accueil']);
    expect(e.pile).toEqual([]);
  });

  it('does not grow when the same module is opened again', () => {
    const e = jouer([versModule('module1'), versModule('module1'), versModule('module1')]);
    expect(e.pile).toEqual([{ ecran: 'accueil' }]);
  });

  it('keeps only the last 40 origins', () => {
    const actions: NavigationAction[] = [];
    for (let i = 0; i < 41; i++) actions.push(versModule(i % 2 === 0 ? 'module1' : 'module2'));
    const e = jouer(actions);
    expect(e.pile).toHaveLength(40);
    // 41 moves made 41 origins (home first); home fell off the bottom.
    expect(e.pile[0]).toEqual({ ecran: 'module', moduleId: 'module1' });
    expect(e.pile[39]).toEqual({ ecran: 'module', moduleId: 'module2' });
  });

  it.each([
    ['home empties the stack', [versModule('module1'), versEcran('aide'), versEcran('accueil')], [], 'accueil'],
    ['the reset flag empties the stack', [versModule('module1'), versEcran('journal', true)], [], 'journal'],
    ['same screen again pushes nothing', [versEcran('aide'), versEcran('aide')], ['accueil'], 'aide'],
    ['another screen pushes the current one', [versEcran('aide'), versEcran('apropos')], ['accueil', 'aide'], 'apropos'],
  ] as const)('%s', (_nom, actions, pile, ecran) => {
    const e = jouer([...actions]);
    expect(e.pile.map((p) => p.ecran)).toEqual(pile);
    expect(e.ecran).toBe(ecran);
  });

  it('pushOrigin keeps a distinct module as a distinct place', () => {
    expect(pushOrigin([], { ecran: 'module', moduleId: 'module1' }, { ecran: 'module', moduleId: 'module2' })).toHaveLength(1);
    expect(pushOrigin([], { ecran: 'aide' }, { ecran: 'aide' })).toHaveLength(0);
  });

  it('an arrival closes drawers, resets the view and counts', () => {
    let e = jouer([versModule('module1'), { type: 'vue', vue: 'fiche' }, { type: 'basculer-tiroir-modules' }]);
    const avant = e.arrivee;
    e = navigationReducer(e, versModule('module3'));
    expect(e).toMatchObject({ tiroirModules: false, tiroirPlus: false, vue: 'liste', moduleId: 'module3' });
    expect(e.arrivee).toBe(avant + 1);
  });

  it('never has both drawers open', () => {
    const e = jouer([{ type: 'basculer-tiroir-modules' }, { type: 'basculer-tiroir-plus' }]);
    expect([e.tiroirModules, e.tiroirPlus]).toEqual([false, true]);
    const f = navigationReducer(e, { type: 'basculer-tiroir-modules' });
    expect([f.tiroirModules, f.tiroirPlus]).toEqual([true, false]);
  });
});

describe('lock and unlock', () => {
  const avant = () => jouer([versModule('module2'), { type: 'formulaire-modifie', modifie: true }, versEcran('aide'), { type: 'basculer-tiroir-modules' }]);

  it('a lock drops the held navigation, drawers and form, and keeps the stack', () => {
    const e = navigationReducer(avant(), { type: 'verrouillage' });
    expect(e).toMatchObject({ enAttente: null, tiroirModules: false, formulaireModifie: false, ecran: 'module', moduleId: 'module2' });
    expect(e.pile).toEqual([{ ecran: 'accueil' }]);
  });

  it.each([
    [false, [{ ecran: 'accueil' }, { ecran: 'module', moduleId: 'module2' }]],
    [true, []],
  ])('unlock shows home, emptying the stack: %s', (clear, pile) => {
    let e = jouer([versModule('module2'), versEcran('aide'), { type: 'verrouillage' }]);
    e = navigationReducer(e, { type: 'deverrouillage', viderPile: clear });
    expect(e.ecran).toBe('accueil');
    expect(e.pile).toEqual(pile);
  });
});

describe('leave-form guard', () => {
  const sale = () => jouer([versModule('module1'), { type: 'formulaire-modifie', modifie: true }, { type: 'basculer-tiroir-plus' }]);

  it('holds the navigation and closes the drawers', () => {
    const e = navigationReducer(sale(), versEcran('journal'));
    expect(e.ecran).toBe('module');
    expect(e.enAttente).toEqual({ genre: 'ecran', ecran: 'journal', reinitialiser: false });
    expect(e.tiroirPlus).toBe(false);
  });

  it('"Continuer la saisie" keeps the form', () => {
    const e = jouer([versEcran('journal'), { type: 'continuer-saisie' }], sale());
    expect(e).toMatchObject({ ecran: 'module', formulaireModifie: true, enAttente: null });
  });

  it('"Quitter sans enregistrer" clears the flag and goes', () => {
    const e = jouer([versEcran('journal'), { type: 'quitter-sans-enregistrer' }], sale());
    expect(e).toMatchObject({ ecran: 'journal', formulaireModifie: false, enAttente: null });
    expect(e.pile).toEqual([{ ecran: 'accueil' }, { ecran: 'module', moduleId: 'module1' }]);
  });

  it('does not guard outside the module screen', () => {
    const e = jouer([versEcran('aide'), { type: 'formulaire-modifie', modifie: true }, versEcran('apropos')]);
    expect(e.ecran).toBe('apropos');
  });
});

describe('Back steps', () => {
  const calme: BackState = { dialogueQuitter: false, dialogueSauvegarde: false, conflits: false, tiroirOuvert: false, ecran: 'module' };
  const ouvert = (k: keyof BackState) => ({ ...calme, [k]: true });

  it.each([
    ['calendar first', { ...calme, dialogueQuitter: true, tiroirOuvert: true }, ['calendrier'], 'consomme'],
    ['leave dialog', ouvert('dialogueQuitter'), [], 'fermer-dialogue-quitter'],
    ['backup dialog before conflicts', { ...calme, dialogueSauvegarde: true, conflits: true }, [], 'fermer-sauvegarde'],
    ['conflicts before drawers', { ...calme, conflits: true, tiroirOuvert: true }, [], 'vider-conflits'],
    ['drawers before the workspace', ouvert('tiroirOuvert'), ['module'], 'fermer-tiroirs'],
    ['workspace consumes', calme, ['module'], 'consomme'],
    ['workspace declines', calme, [], 'depiler'],
    ['workspace not asked off the module screen', { ...calme, ecran: 'aide' }, ['module'], 'depiler'],
  ] as const)('%s', (_nom, etat, consommants, attendu) => {
    const demandes: string[] = [];
    const action = chooseBack(etat, (niveau) => {
      demandes.push(niveau);
      return (consommants as readonly string[]).includes(niveau);
    });
    expect(action).toBe(attendu);
  });
});
