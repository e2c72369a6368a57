import { MODULE1 } from './module1';
import { MODULE2 } from './module2';
import { MODULE3 } from './module3';
import { MODULE4 } from './module4';
import { MODULE5 } from './module5';
import type { FieldDef, ModuleDef } from './types';

/** The five modules, in the order of navigation, examples, backups and counts. */
export const MODULES: readonly ModuleDef[] = [MODULE1, MODULE2, MODULE3, MODULE4, MODULE5];

export function moduleParId(id: string): ModuleDef | undefined {
  return MODULES.find((m) => m.id === id);
}

export function moduleParTable(table: string): ModuleDef | undefined {
  return MODULES.find((m) => m.table === table);
}

export function champParCle(module: ModuleDef, cle: string): FieldDef | undefined {
  return module.champs.find((c) => c.cle === cle);
}

/** Every module has exactly one status field, under this key. */
export const CLE_STATUT = 'statut';

export function champStatut(module: ModuleDef): FieldDef | undefined {
  return module.champs.find((c) => c.type === 'statut');
}
