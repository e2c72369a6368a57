// The shell as tests and benches draw a screen in: every context with harmless defaults, any part
// replaced. Not part of the application.
import type { ReactNode } from 'react';
import { structureParDefaut } from '../core/identity';
import type { RecordSource } from '../core/recordSource';
import { permissionsFor, roleLabel } from '../core/roles';
import { RecordSourceContext } from './recordSource';
import { AccountContext, LayoutContext, NavigationContext, type ShellContextValue } from './shellContext';

const noop = () => {};

/** A signed-in account of `role` on a desktop window, its commands doing nothing. */
export function fakeShell(role = 'proprietaire', extra: Partial<ShellContextValue> = {}): ShellContextValue {
  return {
    compte: { id: 'c1', identifiant: 'awa', nom_affiche: 'Awa', nom_complet: 'Awa', role, sel_hex: '', pin_hash_hex: '', actif: true, cree_le: '' },
    permissions: permissionsFor(role),
    libelleRole: roleLabel(role),
    modeFormation: false,
    modeCollaborateur: false,
    devise: 'FCFA',
    structure: structureParDefaut(),
    changerStructure: noop,
    recompter: async () => {},
    modules: [],
    ouvrir: noop,
    ouvrirModule: noop,
    retour: noop,
    intercepterRetour: () => noop,
    signalerFormulaireModifie: noop,
    signalerVue: noop,
    entrainerFormulaire: noop,
    modeTelephone: false,
    classeLargeur: 'bureau',
    clavierOuvert: false,
    emplacementBarre: null,
    ...extra,
  };
}

/** Every shell context around `children`, and the record source when one is given. */
export function ShellProviders({ value, source, children }: { value: ShellContextValue; source?: RecordSource; children: ReactNode }) {
  const inner = source ? <RecordSourceContext.Provider value={source}>{children}</RecordSourceContext.Provider> : children;
  return (
    <AccountContext.Provider value={value}>
      <NavigationContext.Provider value={value}>
        <LayoutContext.Provider value={value}>{inner}</LayoutContext.Provider>
      </NavigationContext.Provider>
    </AccountContext.Provider>
  );
}
