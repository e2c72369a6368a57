import { useEffect, useRef } from 'react';
import type { BackHandler, BackLevel } from '../../ui/shellContext';

/** One step Back may take inside the workspace: `when` it applies, `run` takes it. */
export interface BackStep {
  when: boolean;
  run(): void;
}

/**
 * The workspace's answer to the shell's Back: the first step that applies is taken
 * and the request is consumed; with none, the shell goes on with its stack.
 */
export function useModuleBack(intercept: (level: BackLevel, handler: BackHandler) => () => void, steps: BackStep[]) {
  const current = useRef(steps);
  current.current = steps;
  useEffect(
    () =>
      intercept('module', () => {
        const step = current.current.find((s) => s.when);
        if (!step) return false;
        step.run();
        return true;
      }),
    [intercept],
  );
}
