// The session's outgoing side: the stored queue of writes and the one being sent. The stored list
// is the truth; what the page shows waiting leaves the one in flight out.
import type { TextStore } from '../platform/textStore';
import type { ClientWifi, OperationWifi, ResultatEnvoi } from './http';
import { readQueue, writeQueue } from './queue';

export class Outbox {
  private inFlight: string | null = null;

  constructor(
    private readonly prefs: TextStore,
    private readonly client: ClientWifi,
    /** Shows the operations waiting for the master. */
    private readonly show: (waiting: OperationWifi[]) => void,
  ) {}

  read(): OperationWifi[] {
    return readQueue(this.prefs);
  }

  /** The operations waiting, oldest first, the one being sent left out. */
  shown(file: readonly OperationWifi[] = this.read()): OperationWifi[] {
    return this.inFlight ? file.filter((o) => o.op_uuid !== this.inFlight) : file.slice();
  }

  /** Stores the queue and shows it; false when the store refused it. */
  store(file: readonly OperationWifi[]): boolean {
    const ok = writeQueue(this.prefs, file);
    this.show(this.shown(ok ? file : this.read()));
    return ok;
  }

  /** Sends one operation; a failure to reach the master counts as offline. */
  async send(jeton: string, op: OperationWifi, force = false): Promise<ResultatEnvoi> {
    this.inFlight = op.op_uuid;
    this.show(this.shown());
    try {
      return await this.client.envoyer(jeton, op, force);
    } catch {
      return { ok: false, horsLigne: true, erreur: '' };
    } finally {
      this.inFlight = null;
    }
  }
}
