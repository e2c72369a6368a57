// The collaborator's session with the master device (sessionBase.ts holds the connection: token,
// account, working copy, refresh, sign-out) and the operations that write through it: write,
// replay, conflict settlement.
//
// Ordering. Writes, replays and settlements run one after the other in a
// single lane, and a write first replays what is already queued, so the master
// receives every write in the order it was made. A write is put in the stored
// queue before it is sent and leaves it only on the master's verdict: a tab
// closed mid-request replays it at the next sign-in with the same op_uuid,
// which the master applies once.

import type { Corps, OperationWifi } from './http';
import { applyQueue, avecOperation, sansFiche, sansOperation } from './queue';
import { estObjet, texte, WifiSessionBase } from './sessionBase';
import {
  MSG_CONFLIT_ECRITURE,
  MSG_FILE_INDISPONIBLE,
  MSG_HORS_LIGNE_ECRITURE,
  MSG_REFUS_ECRITURE,
  MSG_REVOQUE_ECRITURE,
  MSG_REVOQUE_REJEU,
  MSG_SESSION_INACTIVE,
  type ConflitWifi,
  type DemandeEcriture,
  type ResultatEcriture,
} from './sessionTypes';

export * from './sessionTypes';
export { PERIODE_RAFRAICHISSEMENT_MS } from './sessionBase';

type FinRejeu = 'rien' | 'fini' | 'arrete' | 'sorti';

function version(r: Corps): number | undefined {
  const v = r.version_enregistrement;
  return typeof v === 'number' && Number.isInteger(v) && v >= 0 ? v : undefined;
}

export class SessionCollaborateur extends WifiSessionBase {
  private voie: Promise<unknown> = Promise.resolve();
  private synchro: Promise<void> | null = null;

  // ---- the lane ----

  private dansVoie<T>(f: () => Promise<T>): Promise<T> {
    const p = this.voie.then(f);
    this.voie = p.catch(() => undefined);
    return p;
  }

  private appliquer(ops: readonly OperationWifi[]): void {
    if (this.e.tables) this.publier({ tables: applyQueue(this.e.tables, ops) });
  }

  // ---- write ----

  /** The workspace's write entry point in collaborator mode. */
  async ecrire(m: DemandeEcriture): Promise<ResultatEcriture> {
    const r = await this.dansVoie(() => this.ecrireDansVoie(m));
    if (r.ok && !r.horsLigne) void this.rafraichir();
    return r;
  }

  private async ecrireDansVoie(m: DemandeEcriture): Promise<ResultatEcriture> {
    const jeton = this.e.jeton;
    if (!jeton) return { ok: false, message: MSG_SESSION_INACTIVE };
    const gen = this.generation;
    const op: OperationWifi = {
      op_uuid: texte(m.record?.op_uuid) || this.d.uuid(),
      type: m.type,
      table: m.table,
      cree_le: this.d.maintenant(),
    };
    if (m.record !== undefined) op.record = m.record;
    if (m.id !== undefined) op.id = m.id;
    if (m.base_version !== undefined) op.base_version = m.base_version;

    // What is already queued goes first.
    if (this.outbox.read().length > 0) {
      const fin = await this.rejouerDansVoie();
      if (fin === 'sorti') return { ok: false, message: this.e.messageRejoindre || MSG_REVOQUE_ECRITURE };
      if (fin === 'arrete') return this.mettreEnFile(op);
    }

    this.outbox.store(avecOperation(this.outbox.read(), op));
    const r = await this.outbox.send(jeton, op);
    if (r.horsLigne) return this.mettreEnFile(op);
    this.outbox.store(sansOperation(this.outbox.read(), op.op_uuid));
    const actuelle = gen === this.generation;
    if (r.revoque) {
      const message = texte(r.erreur) || MSG_REVOQUE_ECRITURE;
      if (actuelle) this.sortir(message);
      return { ok: false, message };
    }
    if (r.conflit && estObjet(r.current) && op.record) {
      this.d.addConflicts([{ id: texte(op.record.id), table: op.table, local: op.record, distant: r.current, source: 'wifi' }]);
      return { ok: false, conflit: true, message: MSG_CONFLIT_ECRITURE };
    }
    if (r.ok) {
      this.ecritures++;
      const record = estObjet(r.record) ? r.record : op.record;
      if (actuelle) {
        this.publier({ enLigne: true });
        this.appliquer([{ ...op, ...(record ? { record } : {}) }]);
      }
      return { ok: true, record, message: '' };
    }
    return { ok: false, message: texte(r.erreur) || MSG_REFUS_ECRITURE };
  }

  /** Keeps an operation for later; the copy shows it at once. */
  private mettreEnFile(op: OperationWifi): ResultatEcriture {
    this.publier({ enLigne: false });
    if (!this.outbox.store(avecOperation(this.outbox.read(), op))) {
      return { ok: false, message: MSG_FILE_INDISPONIBLE };
    }
    this.appliquer([op]);
    return { ok: true, horsLigne: true, record: op.record, message: MSG_HORS_LIGNE_ECRITURE };
  }

  // ---- replay ----

  /** Sends the queue, oldest first; ends with a refresh unless it stopped. */
  async rejouer(): Promise<void> {
    const fin = await this.dansVoie(() => this.rejouerDansVoie());
    if (fin === 'fini') await this.rafraichir();
  }

  private async rejouerDansVoie(): Promise<FinRejeu> {
    const jeton = this.e.jeton;
    const file = this.outbox.read();
    if (!jeton || file.length === 0) return 'rien';
    const gen = this.generation;
    const conflits: ConflitWifi[] = [];
    let fin: FinRejeu = 'fini';
    for (const op of file) {
      const r = await this.outbox.send(jeton, op);
      if (r.revoque) {
        if (gen === this.generation) this.sortir(texte(r.erreur) || MSG_REVOQUE_REJEU);
        fin = 'sorti';
        break;
      }
      if (r.horsLigne) {
        if (gen === this.generation) this.publier({ enLigne: false });
        fin = 'arrete';
        break;
      }
      if (r.conflit && op.type === 'upsert' && op.record && estObjet(r.current)) {
        conflits.push({ id: texte(op.record.id), table: op.table, local: op.record, distant: r.current, source: 'wifi' });
      }
      if (r.ok) this.ecritures++;
      this.outbox.store(sansOperation(this.outbox.read(), op.op_uuid));
      if (gen !== this.generation) {
        fin = 'sorti';
        break;
      }
    }
    this.publier({ enAttente: this.outbox.shown() });
    if (conflits.length > 0) this.d.addConflicts(conflits);
    return fin;
  }

  /** The banner's "Synchroniser" and the regular tick: replay when something waits, else refresh. */
  synchroniser(): Promise<void> {
    if (this.synchro) return this.synchro;
    const p = (this.outbox.read().length > 0 ? this.rejouer() : this.rafraichir()).finally(() => {
      this.synchro = null;
    });
    this.synchro = p;
    return p;
  }

  // ---- conflicts ----

  /**
   * Settles a Wi-Fi conflict. Keeping the local version sends it again, forced,
   * on top of the master's version; either way the record's queued writes go.
   * A forced resend that finds no network is queued rather than lost.
   */
  async settleConflict(c: ConflitWifi, choix: 'local' | 'distant'): Promise<void> {
    await this.dansVoie(async () => {
      this.outbox.store(sansFiche(this.outbox.read(), c.table, c.id));
      const jeton = this.e.jeton;
      if (choix !== 'local' || !jeton) return;
      const op: OperationWifi = { op_uuid: this.d.uuid(), type: 'upsert', table: c.table, record: c.local, cree_le: this.d.maintenant() };
      const base = version(c.distant);
      if (base !== undefined) op.base_version = base;
      const gen = this.generation;
      const r = await this.outbox.send(jeton, op, true);
      if (r.horsLigne) this.mettreEnFile(op);
      else if (r.revoque && gen === this.generation) this.sortir(texte(r.erreur) || MSG_REVOQUE_ECRITURE);
      else if (r.ok) this.ecritures++;
    });
    await this.rafraichir();
  }
}
