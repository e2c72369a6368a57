// A key–value store of texts over a Web Storage area that never throws:
// a missing or blocked storage (private mode, sandboxed frame, quota) reads as
// empty and swallows writes.

/** Text store operations; every one is safe to call whatever the storage's state. */
export interface TextStore {
  /** The stored text, or null when absent or unreadable. */
  get(key: string): string | null;
  /** Writes the text; returns false when the write failed (callers may ignore it). */
  set(key: string, value: string): boolean;
  /** Removes the key; failures are ignored. */
  remove(key: string): void;
  /** The parsed JSON value, or undefined when absent, unreadable or not valid JSON. */
  getJson(key: string): unknown;
  /** Writes the value as JSON; returns false when it could not be serialised or written. */
  setJson(key: string, value: unknown): boolean;
}

/** Builds a store over the storage area returned by `area` (looked up on every call). */
export function createTextStore(area: () => Storage | null | undefined): TextStore {
  const s = (): Storage | null => {
    try {
      return area() ?? null;
    } catch {
      return null;
    }
  };
  const get = (key: string): string | null => {
    try {
      const v = s()?.getItem(key);
      return typeof v === 'string' ? v : null;
    } catch {
      return null;
    }
  };
  const set = (key: string, value: string): boolean => {
    try {
      const st = s();
      if (!st) return false;
      st.setItem(key, value);
      return true;
    } catch {
      return false;
    }
  };
  return {
    get,
    set,
    remove(key) {
      try {
        s()?.removeItem(key);
      } catch {
        // ignored: nothing to undo
      }
    },
    getJson(key) {
      const text = get(key);
      if (text === null) return undefined;
      try {
        return JSON.parse(text) as unknown;
      } catch {
        return undefined;
      }
    },
    setJson(key, value) {
      let text: string | undefined;
      try {
        text = JSON.stringify(value);
      } catch {
        return false;
      }
      return typeof text === 'string' ? set(key, text) : false;
    },
  };
}
