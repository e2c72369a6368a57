import { describe, expect, it } from 'vitest';
import { MODULES, champParCle, champStatut, estChampTelephone, moduleParId, moduleParTable } from './index';

describe('catalogue', () => {
  it('lists the five modules in order with their tables', () => {
    expect(MODULES.map((m) => [m.id, m.table, m.nomCourt])).toEqual([
      ['module1', 'ventes_piscicoles', 'Ventes & Récoltes'],
      ['module2', 'etangs_bassins', 'Étangs & Bassins'],
      ['module3', 'stocks_piscicoles', 'Aliments & Intrants'],
      ['module4', 'clients_partenaires', 'Mareyeuses & Écloseries'],
      ['module5', 'caisse_piscicole', 'Caisse & Résultat'],
    ]);
  });

  it('finds modules by id and by table, and nothing for unknown names', () => {
    for (const m of MODULES) {
      expect(moduleParId(m.id)).toBe(m);
      expect(moduleParTable(m.table)).toBe(m);
    }
    expect(moduleParId('module6')).toBeUndefined();
    expect(moduleParTable('comptes')).toBeUndefined();
    expect(moduleParId('ventes_piscicoles')).toBeUndefined();
  });

  it('finds a field by key within its module only', () => {
    expect(champParCle(MODULES[1], 'marge_cycle')?.libelle).toBe('Marge nette / kg');
    expect(champParCle(MODULES[0], 'marge_cycle')).toBeUndefined();
  });

  it('writes example phone numbers as Congolese mobiles in display form', () => {
    const numeros = MODULES.flatMap((m) =>
      m.champs.filter((c) => estChampTelephone(c.cle)).flatMap((c) => m.exemples.map((e) => e[c.cle])),
    );
    expect(numeros).toHaveLength(3);
    for (const t of numeros) expect(t).toMatch(/^\+242 \d{2} \d{3} \d{2} \d{2}$/);
  });

  // consistency of the definitions: a slip here breaks lists, indexes or forms silently
  describe.each(MODULES.map((m) => [m.id, m] as const))('%s', (_id, m) => {
    const cles = m.champs.map((c) => c.cle);

    it('has unique snake_case keys', () => {
      expect(new Set(cles).size).toBe(cles.length);
      for (const k of cles) expect(k).toMatch(/^[a-z][a-z0-9_]*$/);
    });

    it('has exactly one status field, keyed statut, with options', () => {
      const statuts = m.champs.filter((c) => c.type === 'statut');
      expect(statuts.map((c) => c.cle)).toEqual(['statut']);
      expect(champStatut(m)?.options?.length).toBeGreaterThan(0);
    });

    it('lists six existing columns and sorts on an existing field', () => {
      expect(m.colonnes).toHaveLength(6);
      for (const k of m.colonnes) expect(cles).toContain(k);
      expect(cles).toContain(m.triDefaut.colonne);
    });

    it('gives options to choice fields and formulas to computed fields only', () => {
      for (const c of m.champs) {
        expect(c.options !== undefined && c.options.length > 0).toBe(c.type === 'select' || c.type === 'statut');
        expect(c.calcule !== undefined).toBe(c.type === 'calcule');
        if (c.type === 'calcule') expect(c.obligatoire).toBe(false);
      }
    });

    it('dates every date field today and numbers the first field', () => {
      for (const c of m.champs.filter((x) => x.type === 'date')) expect(c.auto).toEqual({ genre: 'aujourdhui' });
      expect(m.champs[0].auto?.genre).toBe('numero');
      expect(m.champs[0].cle).toBe(m.colonnes[0]);
    });

    it('has one document and three examples naming only its own fields', () => {
      expect(m.documents).toHaveLength(1);
      expect(m.exemples).toHaveLength(3);
      for (const e of m.exemples) for (const k of Object.keys(e)) expect(cles).toContain(k);
    });

  });
});
