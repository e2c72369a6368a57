export type {
  DocumentDef,
  FieldDef,
  Formule,
  Generateur,
  IndicatorDef,
  IndicatorValue,
  ModuleDef,
  SensTri,
  TriDef,
  TypeChamp,
  Valeurs,
} from './types';
export { MODULES, CLE_STATUT, champParCle, champStatut, moduleParId, moduleParTable } from './modules';
export { MODULE1 } from './module1';
export { MODULE2 } from './module2';
export { MODULE3 } from './module3';
export { MODULE4 } from './module4';
export { MODULE5 } from './module5';
export { estChampMontant, estChampTelephone, estMontant } from './champs';
export { n, nombreOuNull, STATUT_ANNULE } from './nombres';
export { exemplesCalcules, numeroAuto, rafraichirCalcules, valeurAuto, valeursParDefaut } from './valeurs';
export { baseIndicateurs, evaluerIndicateurs } from './indicateurs';
export { estVide, messageNegatif, messageObligatoire, checkValues } from './verification';
export type { ErreurChamp, ResultatVerification } from './verification';
