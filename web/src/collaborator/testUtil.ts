// Test helpers for collaborator mode: an in-memory text store and a fake
// master device behind the client interface.

import { createTextStore, type TextStore } from '../platform/textStore';
import type { ClientWifi, Corps, OperationWifi, Reponse, ReponseInfo, ResultatEnvoi, ResultatLecture } from './http';

/** A text store over a Map; `casser()` makes every later write fail. */
export function storeMemoire(): TextStore & { brut: Map<string, string>; casser(): void } {
  const brut = new Map<string, string>();
  let casse = false;
  const zone: Storage = {
    get length() {
      return brut.size;
    },
    clear: () => brut.clear(),
    getItem: (k) => brut.get(k) ?? null,
    key: (i) => [...brut.keys()][i] ?? null,
    removeItem: (k) => void brut.delete(k),
    setItem: (k, v) => {
      if (casse) throw new DOMException('quota', 'QuotaExceededError');
      brut.set(k, String(v));
    },
  };
  return Object.assign(createTextStore(() => zone), { brut, casser: () => void (casse = true) });
}

/** What the next requests meet: the network, or a master that revoked us. */
export type Panne = 'hors-ligne' | 'apres-reception' | 'revoque';

/**
 * A master device holding tables in memory, with the mutate route's version
 * and op_uuid rules. `pannes` lists, per coming send, what goes wrong (null: nothing).
 */
export class MaitreFactice implements ClientWifi {
  tables: Record<string, Corps[]> = {};
  appliquees: OperationWifi[] = [];
  envois: { op: OperationWifi; force: boolean }[] = [];
  uuids = new Set<string>();
  revision = 1;
  horsLigne = false;
  revoque = '';
  pannes: (Panne | null)[] = [];
  lectures = 0;
  /** When set, sends wait for it before being handled. */
  retenue: Promise<void> | null = null;
  structure: Corps = { nomOrganisme: 'Ferme Kaba' };
  compte: Corps = { id: 'c1', identifiant: 'awa', nom_complet: 'Awa Koné', role: 'operateur' };

  async info(): Promise<ReponseInfo> {
    return { reseau: true, reussi: true, typeJson: true, corps: { mode_principal: true } };
  }
  async rejoindre(): Promise<Reponse> {
    return { reseau: false };
  }
  async sel(): Promise<Reponse> {
    return { reseau: false };
  }
  async login(): Promise<Reponse> {
    return { reseau: false };
  }
  async deconnexion(): Promise<void> {}

  async lire(): Promise<ResultatLecture> {
    this.lectures++;
    if (this.horsLigne) return { ok: false, reseau: true, erreur: 'Réseau Wi-Fi temporairement inaccessible.' };
    if (this.revoque) return { ok: false, revoque: true, erreur: this.revoque };
    const tables: Record<string, Corps[]> = {};
    for (const [t, l] of Object.entries(this.tables)) tables[t] = l.map((r) => ({ ...r }));
    return { ok: true, revision: this.revision, structure: this.structure, compte: this.compte, tables, tombstones: [] };
  }

  async envoyer(_jeton: string, op: OperationWifi, force = false): Promise<ResultatEnvoi> {
    const copie = JSON.parse(JSON.stringify(op)) as OperationWifi;
    this.envois.push({ op: copie, force });
    if (this.retenue) await this.retenue;
    const panne = this.pannes.shift() ?? null;
    if (this.horsLigne || panne === 'hors-ligne') return { ok: false, horsLigne: true, erreur: '' };
    if (this.revoque || panne === 'revoque') return { ok: false, revoque: true, erreur: this.revoque || 'Session révoquée par le Propriétaire.' };
    const r = this.appliquer(copie, force);
    // the master applied it, but the answer never came back
    if (panne === 'apres-reception') return { ok: false, horsLigne: true, erreur: '' };
    return r;
  }

  private appliquer(op: OperationWifi, force: boolean): ResultatEnvoi {
    if (this.uuids.has(op.op_uuid)) return { ok: true, idempotent: true, revision: this.revision };
    const lignes = (this.tables[op.table] ??= []);
    if (op.type === 'delete') {
      this.tables[op.table] = lignes.filter((r) => r.id !== op.id);
    } else {
      const rec = { ...op.record! };
      const at = lignes.findIndex((r) => r.id === rec.id);
      if (at >= 0) {
        const courante = Number(lignes[at].version_enregistrement ?? 1);
        const base = op.base_version;
        if (base !== undefined && !force && base < courante) {
          return { ok: false, conflit: true, erreur: 'Conflit de version : cette fiche a été modifiée ailleurs.', current: { ...lignes[at] }, revision: this.revision };
        }
        rec.version_enregistrement = Math.max(courante, base ?? courante) + 1;
        lignes[at] = rec;
      } else {
        rec.version_enregistrement = 1;
        lignes.push(rec);
      }
      rec.op_uuid = op.op_uuid;
    }
    this.uuids.add(op.op_uuid);
    this.appliquees.push(op);
    this.revision++;
    return { ok: true, record: op.type === 'upsert' ? { ...this.tables[op.table].find((r) => r.id === op.record!.id) } : undefined, revision: this.revision };
  }
}
