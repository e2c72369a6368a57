import { useMemo, useState } from 'react';
import { rafraichirCalcules, valeursParDefaut, checkValues, type ModuleDef, type Valeurs } from '../../core/catalogue';
import type { Writer } from '../../core/recordSource';
import { useRecordSource } from '../../ui/recordSource';
import type { ModuleView } from '../../ui/shellContext';
import { useSingleRun } from '../../ui/useSingleRun';
import { clearModuleDraft, overlayDraft, readModuleDraft, writeModuleDraft } from './drafts';
import { idOf } from './tableParts';

interface Options {
  canWrite: boolean;
  modeFormation: boolean;
  /** Where and in whose name the form writes. */
  writer(): Writer;
  onMessage(message: string): void;
  /** The list's scroll position: kept when a view opens, restored when the list shows again. */
  saveScroll(): void;
  restoreScroll(): void;
  /** After a successful save: reload the list and tell the shell. */
  onSaved(): Promise<void>;
}

/** The view (list, form, record view), the shown record and the form with its save. */
export function useRecordEditor(module: ModuleDef, o: Options) {
  const source = useRecordSource();
  const [vue, setVue] = useState<ModuleView>('liste');
  const [shown, setShown] = useState<Valeurs | null>(null);
  const [editId, setEditId] = useState<string | null>(null);
  const [baseVersion, setBaseVersion] = useState<number | null>(null);
  const [editCreeLe, setEditCreeLe] = useState<string | null>(null);
  const [values, setValues] = useState<Valeurs>({});
  const [errors, setErrors] = useState<Record<string, string>>({});
  const [dirty, setDirty] = useState(false);
  const [leaveOpen, setLeaveOpen] = useState(false);
  const [focusedNumeric, setFocusedNumeric] = useState<string | null>(null);

  const formValues = useMemo(() => rafraichirCalcules(module, values), [module, values]);

  const openRecord = (r: Valeurs) => {
    o.saveScroll();
    setShown(r);
    setVue('fiche');
  };

  const openNew = () => {
    if (!o.canWrite) {
      o.onMessage("Rôle Lecteur : la création d'enregistrements n'est pas autorisée.");
      return;
    }
    if (vue === 'liste') o.saveScroll();
    setValues(overlayDraft(module, valeursParDefaut(module), readModuleDraft(module.id, o.modeFormation)));
    setEditId(null);
    setBaseVersion(null);
    setEditCreeLe(null);
    setErrors({});
    setDirty(false);
    setLeaveOpen(false);
    setVue('formulaire');
  };

  const openEdit = (r: Valeurs) => {
    if (!o.canWrite) {
      o.onMessage("Rôle Lecteur : la modification n'est pas autorisée.");
      return;
    }
    if (vue === 'liste') o.saveScroll();
    const v: Valeurs = {};
    for (const f of module.champs) v[f.cle] = r[f.cle] ?? '';
    v.id = r.id;
    setValues(v);
    setEditId(idOf(r));
    setBaseVersion(typeof r.version_enregistrement === 'number' ? r.version_enregistrement : 1);
    setEditCreeLe(typeof r.cree_le === 'string' ? r.cree_le : null);
    setErrors({});
    setDirty(false);
    setLeaveOpen(false);
    setVue('formulaire');
  };

  const toList = () => {
    setDirty(false);
    setLeaveOpen(false);
    setEditId(null);
    setBaseVersion(null);
    setEditCreeLe(null);
    setFocusedNumeric(null);
    setVue('liste');
    o.restoreScroll();
  };

  const leaveForm = () => {
    if (vue === 'formulaire' && dirty) setLeaveOpen(true);
    else toList();
  };

  const changeValue = (cle: string, v: unknown) => {
    setValues((old) => {
      const next = { ...old, [cle]: v };
      if (editId === null) writeModuleDraft(module.id, o.modeFormation, next);
      return next;
    });
    setDirty(true);
  };

  const save = async () => {
    if (!o.canWrite) {
      o.onMessage('Rôle Lecteur : enregistrement refusé (lecture seule).');
      return;
    }
    const check = checkValues(module, formValues);
    if (!check.ok) {
      setErrors(Object.fromEntries(check.erreurs.map((e) => [e.cle, e.message])));
      setLeaveOpen(false);
      return;
    }
    setErrors({});
    const payload: Valeurs = {};
    for (const f of module.champs) payload[f.cle] = formValues[f.cle];
    payload.est_exemple = false;
    if (editId !== null) {
      payload.id = editId;
      if (editCreeLe) payload.cree_le = editCreeLe;
    }
    const r = await source.write(o.writer(), module.table, payload, baseVersion);
    if (!r.ok) {
      o.onMessage(r.message || 'Enregistrement non appliqué.');
      setLeaveOpen(false);
      if (r.conflit) {
        setDirty(false);
        setEditId(null);
        setBaseVersion(null);
        setVue('liste');
      }
      return;
    }
    const wasNew = editId === null;
    if (wasNew) clearModuleDraft(module.id, o.modeFormation);
    o.onMessage(r.message || (wasNew ? 'Enregistrement créé avec succès.' : 'Modifications enregistrées.'));
    setShown(r.record ?? null);
    toList();
    await o.onSaved();
  };

  const saving = useSingleRun(save);

  /** The record view's record was deleted: back to the list. */
  const closeDeleted = (ids: readonly string[]) => {
    if (vue === 'fiche' && shown && ids.includes(idOf(shown))) {
      setShown(null);
      toList();
    }
  };

  return {
    vue,
    shown,
    setShown,
    isNew: editId === null,
    formValues,
    errors,
    dirty,
    leaveOpen,
    setLeaveOpen,
    focusedNumeric,
    setFocusedNumeric,
    openRecord,
    openNew,
    openEdit,
    toList,
    leaveForm,
    changeValue,
    save: saving.run,
    saving: saving.running,
    closeDeleted,
  };
}
