import { useCallback, useRef, useState } from 'react';

/**
 * One run at a time: a second press (a double tap on a slow phone) while the
 * first run is still going is ignored, not queued. `running` disables the button.
 */
export function useSingleRun<A extends unknown[]>(f: (...args: A) => Promise<void>): { run: (...args: A) => Promise<void>; running: boolean } {
  const latest = useRef(f);
  latest.current = f;
  const busy = useRef(false);
  const [running, setRunning] = useState(false);
  const run = useCallback(async (...args: A) => {
    if (busy.current) return;
    busy.current = true;
    setRunning(true);
    try {
      await latest.current(...args);
    } finally {
      busy.current = false;
      setRunning(false);
    }
  }, []);
  return { run, running };
}
