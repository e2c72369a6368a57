// The collaborator's session with the master device: token, account, working
// copy of the five module tables, online flag and offline queue, with the
// operations that change them (start-up, sign-in, refresh, write, replay,
// conflict settlement, sign-out). Framework-free: screens subscribe to it.
//
// Ordering. Writes, replays and settlements run one after the other in a
// single lane, and a write first replays what is already queued, so the master
// receives every write in the order it was made. A write is put in the stored
// queue before it is sent and leaves it only on the master's verdict: a tab
// closed mid-request replays it at the next sign-in with the same op_uuid,
// which the master applies once. Refreshes are single-flight; a snapshot read
// while a write landed is dropped and read again, so the copy never steps back.

import { MODULES } from '../core/catalogue';
import { structureEffective, structureParDefaut, type Structure } from '../core/identity';
import { uuidV4 } from '../platform/crypto';
import type { TextStore } from '../platform/textStore';
import { CLE_JETON_WIFI, type ClientWifi, type Corps, type OperationWifi, type ResultatEnvoi } from './http';
import type { Connexion } from './login';
import { applyQueue, avecOperation, copieDepuis, writeQueue, readQueue, shareCopy, sansFiche, sansOperation, type CopieTravail } from './queue';

export const MSG_SESSION_INACTIVE = 'Session Wi-Fi non active.';
export const MSG_REVOQUE_ECRITURE = 'Session révoquée ou expirée par le Propriétaire.';
export const MSG_REVOQUE_REFRESH = 'Votre session a été révoquée ou a expiré.';
export const MSG_REVOQUE_REJEU = 'Session révoquée ou expirée.';
export const MSG_HORS_LIGNE_ECRITURE = 'Hors ligne : opération mise en brouillon local et sera synchronisée au retour du Wi-Fi.';
export const MSG_FILE_INDISPONIBLE =
  "Hors ligne, et cet appareil ne peut pas garder l'opération en attente (stockage plein ou bloqué). Vérifiez la liste au retour du Wi-Fi avant de la refaire.";
export const MSG_CONFLIT_ECRITURE = 'Conflit de version détecté (HTTP 409) : choisissez la version à conserver.';
export const MSG_REFUS_ECRITURE = "Action refusée par l'appareil maître.";
export const MSG_DECONNEXION = "Vous avez été déconnecté de l'équipe.";
export const MSG_FIN_INACTIVITE = "Session Wi-Fi expirée après 5 minutes d'inactivité.";
export const MSG_FIN_ARRIERE_PLAN = "Session Wi-Fi fermée après 5 minutes d'inactivité.";

/** Period of the regular refresh while signed in. */
export const PERIODE_RAFRAICHISSEMENT_MS = 4_000;

/** A pending conflict raised by a 409 answer (`source` "wifi"). */
export interface ConflitWifi {
  table: string;
  id: string;
  local: Corps;
  distant: Corps;
  source: 'wifi';
}

/** What the workspace asks to write. */
export interface DemandeEcriture {
  type: 'upsert' | 'delete';
  table: string;
  record?: Corps;
  id?: string;
  base_version?: number;
}

export interface ResultatEcriture {
  ok: boolean;
  record?: Corps;
  horsLigne?: boolean;
  conflit?: boolean;
  message: string;
}

export interface EtatCollab {
  jeton: string | null;
  /** The signed-in account (public copy), null on the join screen. */
  compte: Corps | null;
  structure: Structure;
  /** The working copy, null while signed out. */
  tables: CopieTravail | null;
  enLigne: boolean;
  /** First message of the join screen (revocation, logout). */
  messageRejoindre: string;
  /** Operations waiting for the master, oldest first (the one being sent left out). */
  enAttente: readonly OperationWifi[];
}

export interface DependancesCollab {
  client: ClientWifi;
  /** Preference store: the offline queue. */
  prefs: TextStore;
  /** Session store: the token. */
  jetons: TextStore;
  /** Receives the conflicts raised by a write or a replay. */
  addConflicts(conflits: ConflitWifi[]): void;
  maintenant?: () => string;
  uuid?: () => string;
  /** Starts a repeating timer; returns its stop function. */
  repeter?: (fn: () => void, ms: number) => () => void;
}

type FinRejeu = 'rien' | 'fini' | 'arrete' | 'sorti';

const estObjet = (v: unknown): v is Corps => !!v && typeof v === 'object' && !Array.isArray(v);
const texte = (v: unknown): string => (typeof v === 'string' ? v : '');
const TABLES_MODULES: readonly string[] = MODULES.map((m) => m.table);

function version(r: Corps): number | undefined {
  const v = r.version_enregistrement;
  return typeof v === 'number' && Number.isInteger(v) && v >= 0 ? v : undefined;
}

export class SessionCollaborateur {
  private e: EtatCollab;
  private readonly abonnes = new Set<() => void>();
  private readonly d: Required<Omit<DependancesCollab, 'addConflicts'>> & Pick<DependancesCollab, 'addConflicts'>;
  /** Moves on at every sign-in and sign-out: answers of an older session change nothing. */
  private generation = 0;
  /** Moves on whenever the master applied one of our writes. */
  private ecritures = 0;
  private voie: Promise<unknown> = Promise.resolve();
  private enVol: string | null = null;
  private lecture: Promise<void> | null = null;
  private relire = false;
  private synchro: Promise<void> | null = null;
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
    this.e = {
      jeton: null,
      compte: null,
      structure: structureParDefaut(),
      tables: null,
      enLigne: true,
      messageRejoindre: '',
      enAttente: this.attenteAffichee(readQueue(d.prefs)),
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

  private publier(patch: Partial<EtatCollab>): void {
    this.e = { ...this.e, ...patch };
    for (const fn of [...this.abonnes]) fn();
  }

  private attenteAffichee(file: readonly OperationWifi[]): OperationWifi[] {
    return this.enVol ? file.filter((o) => o.op_uuid !== this.enVol) : file.slice();
  }

  /** Stores the queue and shows it; false when the store refused it. */
  private stockerFile(file: readonly OperationWifi[]): boolean {
    const ok = writeQueue(this.d.prefs, file);
    this.publier({ enAttente: this.attenteAffichee(ok ? file : readQueue(this.d.prefs)) });
    return ok;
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
    const copie = applyQueue(copieDepuis(estObjet(tables) ? tables : {}, TABLES_MODULES), readQueue(this.d.prefs));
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
  private sortir(message: string): void {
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
    if (estObjet(r.structure)) patch.structure = structureEffective(r.structure);
    if (estObjet(r.compte)) patch.compte = r.compte;
    if (r.tables !== undefined && r.tables !== null) {
      // A write landed while this snapshot travelled: it may predate it.
      if (ecritures !== this.ecritures) this.relire = true;
      else patch.tables = shareCopy(this.e.tables, applyQueue(copieDepuis(r.tables, TABLES_MODULES), readQueue(this.d.prefs)));
    }
    this.publier(patch);
  }

  // ---- the lane ----

  private dansVoie<T>(f: () => Promise<T>): Promise<T> {
    const p = this.voie.then(f);
    this.voie = p.catch(() => undefined);
    return p;
  }

  private async envoyer(jeton: string, op: OperationWifi, force = false): Promise<ResultatEnvoi> {
    this.enVol = op.op_uuid;
    this.publier({ enAttente: this.attenteAffichee(readQueue(this.d.prefs)) });
    try {
      return await this.d.client.envoyer(jeton, op, force);
    } catch {
      return { ok: false, horsLigne: true, erreur: '' };
    } finally {
      this.enVol = null;
    }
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
    if (readQueue(this.d.prefs).length > 0) {
      const fin = await this.rejouerDansVoie();
      if (fin === 'sorti') return { ok: false, message: this.e.messageRejoindre || MSG_REVOQUE_ECRITURE };
      if (fin === 'arrete') return this.mettreEnFile(op);
    }

    this.stockerFile(avecOperation(readQueue(this.d.prefs), op));
    const r = await this.envoyer(jeton, op);
    if (r.horsLigne) return this.mettreEnFile(op);
    this.stockerFile(sansOperation(readQueue(this.d.prefs), op.op_uuid));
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
    if (!this.stockerFile(avecOperation(readQueue(this.d.prefs), op))) {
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
    const file = readQueue(this.d.prefs);
    if (!jeton || file.length === 0) return 'rien';
    const gen = this.generation;
    const conflits: ConflitWifi[] = [];
    let fin: FinRejeu = 'fini';
    for (const op of file) {
      const r = await this.envoyer(jeton, op);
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
      this.stockerFile(sansOperation(readQueue(this.d.prefs), op.op_uuid));
      if (gen !== this.generation) {
        fin = 'sorti';
        break;
      }
    }
    this.publier({ enAttente: this.attenteAffichee(readQueue(this.d.prefs)) });
    if (conflits.length > 0) this.d.addConflicts(conflits);
    return fin;
  }

  /** The banner's "Synchroniser" and the regular tick: replay when something waits, else refresh. */
  synchroniser(): Promise<void> {
    if (this.synchro) return this.synchro;
    const p = (readQueue(this.d.prefs).length > 0 ? this.rejouer() : this.rafraichir()).finally(() => {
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
      this.stockerFile(sansFiche(readQueue(this.d.prefs), c.table, c.id));
      const jeton = this.e.jeton;
      if (choix !== 'local' || !jeton) return;
      const op: OperationWifi = { op_uuid: this.d.uuid(), type: 'upsert', table: c.table, record: c.local, cree_le: this.d.maintenant() };
      const base = version(c.distant);
      if (base !== undefined) op.base_version = base;
      const gen = this.generation;
      const r = await this.envoyer(jeton, op, true);
      if (r.horsLigne) this.mettreEnFile(op);
      else if (r.revoque && gen === this.generation) this.sortir(texte(r.erreur) || MSG_REVOQUE_ECRITURE);
      else if (r.ok) this.ecritures++;
    });
    await this.rafraichir();
  }
}
