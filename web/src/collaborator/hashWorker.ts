// Worker entry: one derivation per message, answered with the hash.
import { derive, type DemandeDerivation } from './hashTask';

self.onmessage = async (e: MessageEvent<DemandeDerivation>) => {
  try {
    self.postMessage(await derive(e.data));
  } catch (err) {
    self.postMessage({ ok: false, message: err instanceof Error ? err.message : String(err) });
  }
};
