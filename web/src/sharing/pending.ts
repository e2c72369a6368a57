// Collaborators' writes between the pull and the owner's database.
//
// The server hands each queued mutation over only once, so what a pull brings
// is first stored in `meta` (with the account and invitation updates, in one
// transaction), then applied one by one, each leaving the stored list once
// written. An exchange that fails half-way, a closed window or a crash leaves
// the rest for the next exchange or the next start. Applying one twice is
// harmless: the upsert ignores an operation id it already stored, and a
// deletion already marked by the same author is not repeated.

import { errorText, getDb, inWriteTx, isModuleTable, TABLES } from '../core/db';
import { appendInTx } from '../core/journal';
import { deleteGroup, upsert } from '../core/records';
import { readTombstones } from '../core/tombstones';
import type { Compte } from '../security/accounts';
import { writeInvitationsInTx, CLE_INVITATIONS } from '../security/invitationStore';
import { commeListeInvitations, type Invitation } from '../security/invitations';
import type { MutationWifi, RapportTirage } from './host';
import { compteApresPremierAcces, invitationsApresServeur } from './merge';

/** Meta key of the stored list. */
export const CLE_MUTATIONS_EN_ATTENTE = 'wifi_mutations_en_attente';
/** Journal action of a collaborator write aimed at a table outside the five module tables. */
export const ACTION_MUTATION_REFUSEE = 'MUTATION_WIFI_REFUSEE';
/** Journal user of a collaborator write without a named author. */
export const UTILISATEUR_COLLAB_WIFI = 'collab_wifi';

type Ligne = { valeur?: unknown } | undefined;

function liste(row: Ligne): MutationWifi[] {
  return Array.isArray(row?.valeur) ? (row.valeur.filter((m) => m && typeof m === 'object') as MutationWifi[]) : [];
}

/** The stored list, oldest first. */
export async function readPending(): Promise<MutationWifi[]> {
  const db = await getDb();
  return liste((await db.get(TABLES.meta, CLE_MUTATIONS_EN_ATTENTE)) as Ligne);
}

/** Result of storing a pull. */
export interface ResultatReception {
  ok: boolean;
  message: string;
  /** True when the server sent account updates (the account list is to be reloaded). */
  comptesMaj: boolean;
  /** The new invitation list when the server sent one, else null. */
  invitations: Invitation[] | null;
}

/**
 * Stores what a pull brought, in one transaction: the mutations join the end
 * of the list (an operation id already listed is not added twice), the first
 * accesses reach `comptes`, the invitation statuses reach the stored list.
 */
export async function receiveReport(rapport: Pick<RapportTirage, 'mutations' | 'comptes_maj' | 'invitations_maj'>, invitationsMemoire: readonly Invitation[]): Promise<ResultatReception> {
  const comptesMaj = Array.isArray(rapport.comptes_maj) && rapport.comptes_maj.length > 0;
  const avecInvitations = Array.isArray(rapport.invitations_maj);
  if (rapport.mutations.length === 0 && !comptesMaj && !avecInvitations) return { ok: true, message: '', comptesMaj: false, invitations: null };
  try {
    const db = await getDb();
    const invitations = await inWriteTx(db, [TABLES.meta, TABLES.comptes], async (tx) => {
      const meta = tx.objectStore(TABLES.meta);
      if (rapport.mutations.length > 0) {
        const enAttente = liste((await meta.get(CLE_MUTATIONS_EN_ATTENTE)) as Ligne);
        const connues = new Set(enAttente.map((m) => m.op_uuid).filter((o) => typeof o === 'string'));
        for (const m of rapport.mutations) {
          if (typeof m.op_uuid === 'string' && connues.has(m.op_uuid)) continue;
          if (typeof m.op_uuid === 'string') connues.add(m.op_uuid);
          enAttente.push(m);
        }
        await meta.put({ cle: CLE_MUTATIONS_EN_ATTENTE, valeur: enAttente });
      }
      if (comptesMaj) {
        const store = tx.objectStore(TABLES.comptes);
        for (const s of rapport.comptes_maj!) {
          const id = s && typeof s === 'object' ? (s as { id?: unknown }).id : undefined;
          if (typeof id !== 'string') continue;
          const local = (await store.get(id)) as Compte | undefined;
          const suivant = local ? compteApresPremierAcces(local, s) : null;
          if (suivant) await store.put(suivant);
        }
      }
      if (!avecInvitations) return null;
      const stockees = commeListeInvitations(((await meta.get(CLE_INVITATIONS)) as Ligne)?.valeur) ?? [...invitationsMemoire];
      const suivantes = invitationsApresServeur(stockees, rapport.invitations_maj!);
      await writeInvitationsInTx(tx, suivantes);
      return suivantes;
    });
    return { ok: true, message: '', comptesMaj, invitations };
  } catch (e) {
    return { ok: false, message: 'Réception des écritures Wi-Fi impossible : ' + errorText(e), comptesMaj: false, invitations: null };
  }
}

type Issue = 'ecrite' | 'ignoree' | 'refusee';

const utilisateurDe = (m: MutationWifi) => (typeof m.utilisateur === 'string' && m.utilisateur !== '' ? m.utilisateur : UTILISATEUR_COLLAB_WIFI);
const texteNonVide = (v: unknown): v is string => typeof v === 'string' && v !== '';

async function dejaSupprimee(table: string, id: string, utilisateur: string): Promise<boolean> {
  const db = await getDb();
  if ((await db.getKey(table, id)) !== undefined) return false;
  const t = await readTombstones();
  return t.ok && t.tombstones.some((m) => m.table === table && m.id === id && m.deleted_by === utilisateur);
}

/** Writes one mutation; rejects with the write's message when it fails. */
async function apply(m: MutationWifi): Promise<Issue> {
  const upsertOk = m.type === 'upsert' && texteNonVide(m.table) && !!m.record && typeof m.record === 'object' && !Array.isArray(m.record);
  const deleteOk = m.type === 'delete' && texteNonVide(m.table) && texteNonVide(m.id);
  if (!upsertOk && !deleteOk) return 'ignoree';
  if (!isModuleTable(m.table)) return 'refusee';
  const utilisateur = utilisateurDe(m);
  if (upsertOk) {
    const r = await upsert(m.table as string, m.record as Record<string, unknown>, utilisateur, false);
    if (!r.ok) throw new Error(r.message);
    return r.rejoue ? 'ignoree' : 'ecrite';
  }
  if (await dejaSupprimee(m.table as string, m.id as string, utilisateur)) return 'ignoree';
  const r = await deleteGroup(m.table as string, [m.id as string], utilisateur);
  if (!r.ok) throw new Error(r.message);
  return 'ecrite';
}

/** Takes the mutation off the stored list (its first equal entry), journaling a refusal with it. */
async function remove(m: MutationWifi, refusee: boolean): Promise<void> {
  const db = await getDb();
  const cle = JSON.stringify(m);
  await inWriteTx(db, [TABLES.meta, TABLES.journal], async (tx) => {
    const meta = tx.objectStore(TABLES.meta);
    const enAttente = liste((await meta.get(CLE_MUTATIONS_EN_ATTENTE)) as Ligne);
    const i = enAttente.findIndex((x) => JSON.stringify(x) === cle);
    if (i >= 0) enAttente.splice(i, 1);
    await meta.put({ cle: CLE_MUTATIONS_EN_ATTENTE, valeur: enAttente });
    if (refusee) await appendInTx(tx, utilisateurDe(m), ACTION_MUTATION_REFUSEE, String(m.table), `${String(m.type)} ${String(m.op_uuid ?? '')}`.trim());
  });
}

/** Result of applying the stored list. */
export interface ResultatApplication {
  ok: boolean;
  message: string;
  /** Mutations written to the database by this call. */
  ecrites: number;
  /** Mutations refused (table outside the module tables) and journaled. */
  refusees: number;
}

/**
 * Applies the stored mutations oldest first, each taken off the list once
 * written. Stops at the first failure, leaving it and the later ones stored.
 */
export async function applyPending(): Promise<ResultatApplication> {
  let ecrites = 0;
  let refusees = 0;
  try {
    for (;;) {
      const [m] = await readPending();
      if (!m) break;
      const issue = await apply(m);
      await remove(m, issue === 'refusee');
      if (issue === 'ecrite') ecrites++;
      if (issue === 'refusee') refusees++;
    }
    return { ok: true, message: '', ecrites, refusees };
  } catch (e) {
    return { ok: false, message: 'Application des écritures Wi-Fi impossible : ' + errorText(e), ecrites, refusees };
  }
}
