import { describe, expect, it } from 'vitest';
import { estVide, exemplesCalcules, moduleParId, checkValues } from './index';
import type { ModuleDef, Valeurs } from './index';

function mod(id: string): ModuleDef {
  const m = moduleParId(id);
  if (!m) throw new Error(`module absent : ${id}`);
  return m;
}

const operation: Valeurs = {
  numero_piece: 'CAI-OND-0001',
  date_operation: '28/11/2026',
  type_operation: 'Vente alevins & prestations',
  libelle_operation: 'Vente de 2 lots',
  mode_paiement: 'Wave',
  montant_entree: 20000,
  montant_sortie: 0,
  statut: 'Validé',
  observations: '',
};

describe('value checks at save', () => {
  it('accepts every example of every module', () => {
    for (const id of ['module1', 'module2', 'module3', 'module4', 'module5']) {
      for (const e of exemplesCalcules(mod(id))) expect(checkValues(mod(id), e)).toEqual({ ok: true, message: '', erreurs: [] });
    }
  });

  const cas: [string, Valeurs, { cle: string; message: string }[]][] = [
    ['zero in one of the two amounts', { montant_sortie: 0 }, []],
    ['zero as text', { montant_sortie: '0' }, []],
    ['a negative exit', { montant_sortie: -5 }, [{ cle: 'montant_sortie', message: 'Le champ « Sortie / Charge » ne peut pas être négatif.' }]],
    ['a negative exit typed as text', { montant_sortie: '-5' }, [{ cle: 'montant_sortie', message: 'Le champ « Sortie / Charge » ne peut pas être négatif.' }]],
    ['a blank required amount', { montant_entree: '' }, [{ cle: 'montant_entree', message: 'Le champ « Entrée caisse » est obligatoire.' }]],
    ['white space only', { libelle_operation: '   ' }, [{ cle: 'libelle_operation', message: 'Le champ « Motif & bon » est obligatoire.' }]],
    ['null', { statut: null }, [{ cle: 'statut', message: 'Le champ « Validation » est obligatoire.' }]],
    ['an absent field', { numero_piece: undefined }, [{ cle: 'numero_piece', message: 'Le champ « N° pièce caisse » est obligatoire.' }]],
    ['a date that does not exist', { date_operation: '31/04/2026' }, [{ cle: 'date_operation', message: "La date 31/04/2026 n'existe pas dans le calendrier." }]],
    ['a badly formed date', { date_operation: '1/1/2026' }, [{ cle: 'date_operation', message: 'Format attendu : JJ/MM/AAAA (ex. 20/11/2026).' }]],
    ['a date with spaces around it', { date_operation: ' 28/11/2026 ' }, []],
    ['a status the form cannot produce', { statut: 'Annulée' }, []],
    ['an option outside the list', { mode_paiement: 'Chèque' }, []],
    ['an optional note left empty', { observations: undefined }, []],
    ['a non-number in an amount is not reported as negative', { montant_entree: 'abc' }, []],
  ];
  it.each(cas)('%s', (_nom, modif, attendu) => {
    const res = checkValues(mod('module5'), { ...operation, ...modif });
    expect(res.erreurs).toEqual(attendu);
    expect(res.ok).toBe(attendu.length === 0);
    expect(res.message).toBe(attendu.map((e) => e.message).join('\n'));
  });

  it('reports every failing field at once, in field order, one message each', () => {
    const res = checkValues(mod('module1'), {
      numero_bon: 'OND-VT-0001',
      date_vente: '29/02/2026',
      date_livraison: '',
      nom_client: '',
      espece_produit: 'Poisson-chat fumé',
      unite_vente: 'Par pièce calibrée',
      quantite: -3,
      prix_unitaire: '',
      montant_verse: 0,
      mode_paiement: 'Espèces',
      statut: 'Livré / Solde dû',
    });
    expect(res.ok).toBe(false);
    expect(res.erreurs).toEqual([
      { cle: 'date_vente', message: "La date 29/02/2026 n'existe pas dans le calendrier." },
      { cle: 'date_livraison', message: 'Le champ « Date enlèvement » est obligatoire.' },
      { cle: 'nom_client', message: 'Le champ « Client / Mareyeuse » est obligatoire.' },
      { cle: 'quantite', message: 'Le champ « Poids (kg) / Qté » ne peut pas être négatif.' },
      { cle: 'prix_unitaire', message: 'Le champ « Prix unitaire » est obligatoire.' },
    ]);
  });

  it('refuses the untouched defaults of a new sale', () => {
    const res = checkValues(mod('module1'), {
      numero_bon: 'OND-VT-0001',
      date_vente: '28/11/2026',
      date_livraison: '28/11/2026',
      espece_produit: 'Tilapia frais (entier)',
      unite_vente: 'Au kilogramme (kg)',
      nom_client: '',
      quantite: '',
      prix_unitaire: '',
      montant_verse: '',
      mode_paiement: 'Espèces',
      statut: 'Commandé / Pêche prévue',
    });
    expect(res.erreurs.map((e) => e.cle)).toEqual(['nom_client', 'quantite', 'prix_unitaire', 'montant_verse']);
  });
});

describe('blank values', () => {
  const cas: [unknown, boolean][] = [
    [undefined, true],
    [null, true],
    ['', true],
    [' \t\n', true],
    [0, false],
    ['0', false],
    [false, false],
    ['x', false],
  ];
  it.each(cas)('%j → %s', (v, attendu) => {
    expect(estVide(v)).toBe(attendu);
  });
});
