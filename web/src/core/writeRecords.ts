// Writing and deleting records: into this device's database, or as mutations sent to the master
// (a collaborator's page). Which of the two applies is the record source's choice (recordSource.ts).
import type { Valeurs } from './catalogue';
import { nowIso } from './db';
import { deleteGroup, upsert } from './records';
import { uuidV4 } from '../platform/crypto';

export type Mutation =
  | { type: 'upsert'; table: string; record: Valeurs; base_version: number }
  | { type: 'delete'; table: string; id: string };

/** Answer of the collaborator's sender. */
export interface MutationResult {
  ok: boolean;
  record?: Valeurs;
  horsLigne?: boolean;
  conflit?: boolean;
  message?: string;
}

export type MutationSender = (m: Mutation) => Promise<MutationResult>;

/** Who writes, and whether in training mode. */
export interface WriteContext {
  utilisateur: string;
  modeFormation: boolean;
}

export interface WriteResult {
  ok: boolean;
  message: string;
  record?: Valeurs;
  conflit?: boolean;
}

const nonEmpty = (v: unknown): v is string => typeof v === 'string' && v !== '';

const MSG_CONFLIT = 'Conflit détecté : choisissez la version dans la fenêtre de résolution.';
const MSG_HORS_LIGNE = 'Hors ligne : fiche enregistrée en brouillon et mise en attente de synchronisation.';
const MSG_REFUS = "Enregistrement refusé par l'appareil maître.";
const MSG_REFUS_SUPPRESSION = "Suppression refusée par l'appareil maître.";

/** Sends one record to the master (new when `baseVersion` is null), completed as the master stores it. */
export async function sendWrite(send: MutationSender, table: string, values: Valeurs, baseVersion: number | null): Promise<WriteResult> {
  const now = nowIso();
  const record: Valeurs = {
    ...values,
    id: nonEmpty(values.id) ? values.id : uuidV4(),
    op_uuid: nonEmpty(values.op_uuid) ? values.op_uuid : uuidV4(),
    version_enregistrement: (baseVersion ?? 0) + 1,
    cree_le: nonEmpty(values.cree_le) ? values.cree_le : now,
    modifie_le: now,
    est_formation: false,
  };
  let r: MutationResult;
  try {
    r = await send({ type: 'upsert', table, record, base_version: baseVersion ?? 0 });
  } catch (e) {
    return { ok: false, message: e instanceof Error ? e.message : MSG_REFUS };
  }
  if (r.conflit) return { ok: false, conflit: true, message: r.message || MSG_CONFLIT };
  if (r.horsLigne) return { ok: true, message: r.message || MSG_HORS_LIGNE, record: r.record ?? record };
  if (r.ok) return { ok: true, message: r.message ?? '', record: r.record ?? record };
  return { ok: false, message: r.message || MSG_REFUS };
}

/** Writes one record into this device's database (new when `baseVersion` is null). */
export async function writeRecord(ctx: WriteContext, table: string, values: Valeurs, baseVersion: number | null): Promise<WriteResult> {
  const r = await upsert(table, values, ctx.utilisateur, ctx.modeFormation);
  return r.ok ? { ok: true, message: '', record: r.enregistrement } : { ok: false, message: r.message };
}

/** Sends one deletion per id to the master; stops at the first refusal (offline ones wait in the queue). */
export async function sendDeletes(send: MutationSender, table: string, ids: readonly string[]): Promise<WriteResult> {
  for (const id of ids) {
    let r: MutationResult;
    try {
      r = await send({ type: 'delete', table, id });
    } catch (e) {
      return { ok: false, message: e instanceof Error ? e.message : MSG_REFUS_SUPPRESSION };
    }
    if (!r.ok && !r.horsLigne) return { ok: false, message: r.message || MSG_REFUS_SUPPRESSION };
  }
  return { ok: true, message: '' };
}

/** Deletes records from this device's database. */
export async function deleteRecords(ctx: WriteContext, table: string, ids: readonly string[]): Promise<WriteResult> {
  const r = await deleteGroup(table, ids, ctx.utilisateur);
  return { ok: r.ok, message: r.message };
}
