import { describe, expect, it } from 'vitest';
import { MODULES } from '../core/catalogue';
import type { ModuleDef } from '../core/catalogue/types';
import { champsAConnaitre, documentAssocie, libelleOnglet } from './helpContent';

describe('help content of a module', () => {
  it('sales module: required fields and document', () => {
    const m = MODULES[0];
    expect(champsAConnaitre(m)).toBe(
      'N° bon récolte, Date pêche / vente, Date enlèvement, Client / Mareyeuse, Espèce & présentation, Unité facturée, Poids (kg) / Qté, Prix unitaire, Montant reçu, Paiement, État vente',
    );
    expect(documentAssocie(m)).toBe('Bon de pesée officiel et facture de récolte piscicole A4');
  });

  const nu: ModuleDef = {
    ...MODULES[0],
    nomCourt: '',
    documents: [],
    champs: MODULES[0].champs.map((c) => ({ ...c, obligatoire: false })),
  };

  it.each([
    ['no required field: the first four', () => champsAConnaitre(nu), 'N° bon récolte, Date pêche / vente, Date enlèvement, Client / Mareyeuse'],
    ['no document', () => documentAssocie(nu), 'Document A4'],
    ['no short name: the full name', () => libelleOnglet(nu), MODULES[0].nom],
  ])('%s', (_n, f, attendu) => expect(f()).toBe(attendu));

  it('tab labels are the five short names', () => {
    expect(MODULES.map(libelleOnglet)).toEqual(MODULES.map((m) => m.nomCourt));
  });
});
