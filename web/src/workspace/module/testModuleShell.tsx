// The module workspace drawn in a test shell that records what the screen tells the shell.
import { render } from '@testing-library/react';
import { moduleParId } from '../../core/catalogue';
import { freshDatabase } from '../../core/dbTestUtil';
import type { RecordSource } from '../../core/recordSource';
import type { BackHandler, ShellContextValue } from '../../ui/shellContext';
import { fakeShell as baseShell, ShellProviders } from '../../ui/testShell';
import { ModuleScreen } from './ModuleScreen';
import { forgetViews } from './viewMemory';

export interface FakeShell {
  value: ShellContextValue;
  /** Raises Back as the shell does: the date pop-up first, then the workspace. */
  back(): boolean;
  dirty: boolean[];
  recounts: number;
  training: string[];
}

export function fakeShell(role: string, extra: Partial<ShellContextValue> = {}): FakeShell {
  const handlers: Array<{ niveau: string; h: BackHandler }> = [];
  const s: FakeShell = {
    dirty: [],
    recounts: 0,
    training: [],
    back: () => handlers.filter((x) => x.niveau === 'calendrier').some((x) => x.h()) || handlers.filter((x) => x.niveau === 'module').some((x) => x.h()),
    value: baseShell(role, {
      libelleRole: role,
      intercepterRetour: (niveau, h) => {
        const e = { niveau, h };
        handlers.push(e);
        return () => handlers.splice(handlers.indexOf(e), 1);
      },
      signalerFormulaireModifie: (d) => s.dirty.push(d),
      recompter: async () => {
        s.recounts++;
      },
      entrainerFormulaire: (id) => s.training.push(id),
      ...extra,
    }),
  };
  return s;
}

export function mount(moduleId: string, shell: FakeShell, source?: RecordSource) {
  return render(
    <ShellProviders value={shell.value} source={source}>
      <ModuleScreen module={moduleParId(moduleId)!} />
    </ShellProviders>,
  );
}

export async function resetModuleTests() {
  await freshDatabase();
  localStorage.clear();
  forgetViews();
}
