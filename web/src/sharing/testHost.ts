// Test helper: a desktop bridge on `window` standing in for the Wi-Fi server's
// six commands. It hands each queued mutation over once, as the server does,
// and records every snapshot it receives.

import type { MutationWifi, SessionWifi } from './host';

export class FauxHoteWifi {
  actif = false;
  revision = 1;
  file: MutationWifi[] = [];
  comptesMaj: unknown[] | null = null;
  invitationsMaj: unknown[] | null = null;
  sessions: SessionWifi[] = [];
  refus: Record<string, number> = {};
  snapshots: string[] = [];
  revoques: string[] = [];
  appels: string[] = [];
  /** Command name → failure text the next call of it rejects with. */
  echecs = new Map<string, string>();

  installer(): this {
    window.veldraHote = { invoke: (name, args) => this.invoke(name, args ?? {}) };
    return this;
  }

  static retirer(): void {
    delete window.veldraHote;
  }

  private statut(): string {
    return JSON.stringify({
      actif: this.actif,
      ip: '192.168.1.34',
      port: 47820,
      url_base: this.actif ? 'http://192.168.1.34:47820' : '',
      sessions: this.actif ? this.sessions : [],
      revision: this.revision,
    });
  }

  private async invoke(name: string, args: Record<string, unknown>): Promise<unknown> {
    this.appels.push(name);
    const echec = this.echecs.get(name);
    if (echec !== undefined) {
      this.echecs.delete(name);
      throw echec;
    }
    switch (name) {
      case 'demarrer_serveur_wifi':
        this.snapshots.push(String(args.snapshotJson));
        this.actif = true;
        this.revision++;
        return this.statut();
      case 'arreter_serveur_wifi':
        this.actif = false;
        return null;
      case 'etat_serveur_wifi':
        return this.statut();
      case 'maj_snapshot_wifi':
        JSON.parse(String(args.snapshotJson));
        this.snapshots.push(String(args.snapshotJson));
        return JSON.stringify({ ok: true, revision: ++this.revision });
      case 'tirer_mutations_wifi': {
        const rapport = { mutations: this.file, comptes_maj: this.comptesMaj, invitations_maj: this.invitationsMaj, sessions: this.sessions, revision: this.revision, refus: this.refus };
        this.file = [];
        this.comptesMaj = null;
        this.invitationsMaj = null;
        return JSON.stringify(rapport);
      }
      case 'revoquer_session_wifi':
        this.revoques.push(String(args.token));
        return null;
      default:
        throw `Commande inconnue : ${name}`;
    }
  }
}
