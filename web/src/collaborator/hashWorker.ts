// Worker entry: one derivation per message, answered with the hash.
import { deriver, type DemandeDerivation } from './hashTask';

self.onmessage = async (e: MessageEvent<DemandeDerivation>) => {
  try {
    self.postMessage(await deriver(e.data));
  } catch (err) {
    self.postMessage({ ok: false, message: err instanceof Error ? err.message : String(err) });
  }
};
