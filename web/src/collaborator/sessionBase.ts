// The connection half of the collaborator's session with the master device: token, account,
// working copy and online flag, with start-up, sign-in, refresh and sign-out. Framework-free:
// screens subscribe to it. Refreshes are single-flight; a snapshot read while a write landed is
// dropped and read again, so the copy never steps back.

import { MODULES } from '../core/catalogue';
import { structureEffective, structureParDefaut } from '../core/identity';
import { uuidV4 } from '../platform/crypto';
import { CLE_JETON_WIFI, type Corps } from './http';
import type { Connexion } from './login';
import { Outbox } from './outbox';
import { applyQueue, copieDepuis, shareCopy } from './queue';
import { MSG_DECONNEXION, MSG_REVOQUE_REFRESH, type DependancesCollab, type EtatCollab } from './sessionTypes';

/** Period of the regular refresh while signed in. */
export const PERIODE_RAFRAICHISSEMENT_MS = 4_000;

export const estObjet = (v: unknown): v is Corps => !!v && typeof v === 'object' && !Array.isArray(v);
export const texte = (v: unknown): string => (typeof v === 'string' ? v : '');
const sameJson = (a: unknown, b: unknown) => JSON.stringify(a) === JSON.stringify(b);
const TABLES_MODULES: readonly string[] = MODULES.map((m) => m.table);

/**
 * The connection half of the session: its state and readers, sign-in and sign-out, and the
 * single-flight snapshot read. Writes travel in the lane of `SessionCollaborateur`.
 */
export abstract class WifiSessionBase {
  protected e: EtatCollab;
  private readonly abonnes = new Set<() => void>();
  protected readonly d: Required<Omit<DependancesCollab, 'addConflicts'>> & Pick<DependancesCollab, 'addConflicts'>;
  /** Moves on at every sign-in and sign-out: answers of an older session change nothing. */
  protected generation = 0;
  /** Moves on whenever the master applied one of our writes. */
  protected ecritures = 0;
  protected readonly outbox: Outbox;
  private lecture: Promise<void> | null = null;
  private relire = false;
  private stopTimer: (() => void) | null = null;

  constructor(d: DependancesCollab) {
    this.d = {
      maintenant: () => new Date().toISOString(),
      uuid: uuidV4,
      repeter: (fn, ms) => {
        const id = setInterval(fn, ms);
        return () => clearInterval(id);
      },
      ...d,
    };
    this.outbox = new Outbox(d.prefs, d.client, (enAttente) => this.publier({ enAttente }));
    this.e = {
      jeton: null,
      compte: null,
      structure: structureParDefaut(),
      tables: null,
      enLigne: true,
      messageRejoindre: '',
      enAttente: this.outbox.shown(),
    };
  }

  // ---- observation ----

  etat(): EtatCollab {
    return this.e;
  }

  abonner(fn: () => void): () => void {
    this.abonnes.add(fn);
    return () => this.abonnes.delete(fn);
  }

  protected publier(patch: Partial<EtatCollab>): void {
    this.e = { ...this.e, ...patch };
    for (const fn of [...this.abonnes]) fn();
  }

  // ---- sign-in and sign-out ----

  /** Start-up: resume the tab's session when its token is still accepted. */
  async demarrer(): Promise<void> {
    const jeton = this.d.jetons.get(CLE_JETON_WIFI);
    if (!jeton) return;
    const gen = this.generation;
    const r = await this.d.client.lire(jeton);
    if (gen !== this.generation) return;
    if (r.ok && estObjet(r.compte)) {
      this.entrer(jeton, r.compte, r.structure, r.tables);
      return;
    }
    this.d.jetons.remove(CLE_JETON_WIFI);
    this.publier({ messageRejoindre: texte(r.erreur) });
  }

  /** Sign-in after a successful login; ends with a synchronisation. */
  async ouvrirSession(c: Connexion): Promise<void> {
    this.d.jetons.set(CLE_JETON_WIFI, c.token);
    this.entrer(c.token, c.compte, c.structure, undefined);
    await this.synchroniser();
  }

  private entrer(jeton: string, compte: Corps, structure: unknown, tables: unknown): void {
    this.generation++;
    const copie = applyQueue(copieDepuis(estObjet(tables) ? tables : {}, TABLES_MODULES), this.outbox.read());
    this.publier({
      jeton,
      compte,
      structure: estObjet(structure) ? structureEffective(structure) : structureParDefaut(),
      tables: copie,
      enLigne: true,
      messageRejoindre: '',
    });
    this.stopTimer?.();
    this.stopTimer = this.d.repeter(() => void this.synchroniser(), PERIODE_RAFRAICHISSEMENT_MS);
  }

  /** Forgets token, account and working copy; the queue stays. */
  protected sortir(message: string): void {
    this.generation++;
    this.stopTimer?.();
    this.stopTimer = null;
    this.d.jetons.remove(CLE_JETON_WIFI);
    this.publier({ jeton: null, compte: null, tables: null, enLigne: true, messageRejoindre: message });
  }

  /**
   * Logout (banner, padlock, inactivity): tells the master, which may be
   * unreachable (its own expiry then ends the session there), and signs out
   * at once without waiting for its answer.
   */
  deconnecter(message: string = MSG_DECONNEXION): Promise<void> {
    const jeton = this.e.jeton ?? '';
    const envoi = this.d.client.deconnexion(jeton).catch(() => undefined);
    this.sortir(message);
    return envoi;
  }

  /** Stops the regular refresh (the page is going away). */
  arreter(): void {
    this.stopTimer?.();
    this.stopTimer = null;
  }

  // ---- refresh ----

  /** Reads the snapshot; overlapping calls share one read and one read after it. */
  rafraichir(): Promise<void> {
    if (this.lecture) {
      this.relire = true;
      return this.lecture;
    }
    const p = (async () => {
      try {
        do {
          this.relire = false;
          await this.lireUneFois();
        } while (this.relire && this.e.jeton);
      } finally {
        // in the same step as the last check: a call now starts a new read
        this.lecture = null;
      }
    })();
    this.lecture = p;
    return p;
  }

  private async lireUneFois(): Promise<void> {
    const jeton = this.e.jeton;
    if (!jeton) return;
    const gen = this.generation;
    const ecritures = this.ecritures;
    const r = await this.d.client.lire(jeton);
    if (gen !== this.generation) return;
    if (r.revoque) {
      this.sortir(texte(r.erreur) || MSG_REVOQUE_REFRESH);
      return;
    }
    if (!r.ok) {
      this.publier({ enLigne: false });
      return;
    }
    const patch: Partial<EtatCollab> = { enLigne: true };
    // An unchanged identity or account keeps its object: what reads it is not drawn again.
    const structure = estObjet(r.structure) ? structureEffective(r.structure) : null;
    if (structure && !sameJson(structure, this.e.structure)) patch.structure = structure;
    if (estObjet(r.compte) && !sameJson(r.compte, this.e.compte)) patch.compte = r.compte;
    if (r.tables !== undefined && r.tables !== null) {
      // A write landed while this snapshot travelled: it may predate it.
      if (ecritures !== this.ecritures) this.relire = true;
      else patch.tables = shareCopy(this.e.tables, applyQueue(copieDepuis(r.tables, TABLES_MODULES), this.outbox.read()));
    }
    this.publier(patch);
  }

  /** Replays what waits, else refreshes; the regular tick and the end of a sign-in. */
  abstract synchroniser(): Promise<void>;
}
