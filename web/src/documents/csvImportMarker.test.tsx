import { act, renderHook } from '@testing-library/react';
import { MODULE1, type ModuleDef } from '../core/catalogue';
import { structureParDefaut } from '../core/identity';
import type { EcrivainLot } from './csvImport';
import { messageImportInterrompu } from './csvImportMarker';

type Hook = typeof import('./useModuleDocuments').useModuleDocuments;

const ventes = (n: number) => new File([['numero_bon', ...Array.from({ length: n }, (_, i) => `B-${i}`)].join('\n')], 'ventes.csv');
const saves: EcrivainLot = async (lot) => ({ ok: true, nb: lot.length, message: '' });

/** The module's workspace as a page freshly loaded: module state (running imports) starts anew, stored texts stay. */
async function freshPage(): Promise<Hook> {
  vi.resetModules();
  return (await import('./useModuleDocuments')).useModuleDocuments;
}

function mount(useModuleDocuments: Hook, writer: EcrivainLot, module: ModuleDef = MODULE1) {
  const setMessage = vi.fn<(m: string) => void>();
  const view = renderHook(() =>
    useModuleDocuments({
      module,
      structure: structureParDefaut(),
      devise: 'FCFA',
      align: {} as never,
      peutEcrire: true,
      ecrivainImport: () => writer,
      setMessage,
      apresImport: async () => {},
    }),
  );
  return { ...view, setMessage };
}

const interrupted = (calls: readonly (readonly unknown[])[]) => calls.map(([m]) => m).filter((m) => String(m).startsWith('Import interrompu'));

beforeEach(() => localStorage.clear());

describe('an import cut short', () => {
  it.each([
    [1250, 3000, 'Import interrompu : 1 250 lignes sur 3 000 de « ventes.csv » ont été enregistrées.'],
    [1, 12, 'Import interrompu : 1 ligne sur 12 de « ventes.csv » a été enregistrée.'],
    [0, 3000, "Import interrompu : aucune ligne sur 3 000 de « ventes.csv » n'a été enregistrée."],
  ])('%i of %i saved', (saved, total, message) => {
    expect(messageImportInterrompu('ventes.csv', total, saved)).toBe(message);
  });

  it('is told once on the next visit of that module after a reload, and not while it still runs', async () => {
    let batches = 0;
    // the first batch is saved, the second never ends: the page goes away meanwhile
    const cut: EcrivainLot = (lot) => (++batches === 1 ? saves(lot) : new Promise(() => {}));
    const useFirstPage = await freshPage();
    const first = mount(useFirstPage, cut);
    act(() => void first.result.current.importCsvFile(ventes(600)));
    await vi.waitFor(() => expect(batches).toBe(2));

    // back to the module while the import runs in the same page: nothing to tell
    const sameModule = mount(useFirstPage, saves);
    expect(interrupted(sameModule.setMessage.mock.calls)).toEqual([]);

    const useAfterReload = await freshPage();
    expect(interrupted(mount(useAfterReload, saves, { ...MODULE1, id: 'module2' }).setMessage.mock.calls)).toEqual([]);
    expect(interrupted(mount(useAfterReload, saves).setMessage.mock.calls)).toEqual([
      'Import interrompu : 250 lignes sur 600 de « ventes.csv » ont été enregistrées.',
    ]);
    expect(interrupted(mount(useAfterReload, saves).setMessage.mock.calls)).toEqual([]);
  });

  it('an import that ends, well or not, leaves nothing to tell', async () => {
    const refuses: EcrivainLot = async () => ({ ok: false, nb: 0, message: 'Enregistrement impossible : quota dépassé' });
    for (const writer of [saves, refuses]) {
      const page = mount(await freshPage(), writer);
      await act(() => page.result.current.importCsvFile(ventes(300)));
      expect(page.setMessage).toHaveBeenLastCalledWith(expect.stringMatching(/ligne\(s\) importée\(s\)/));
      expect(interrupted(mount(await freshPage(), saves).setMessage.mock.calls)).toEqual([]);
    }
  });
});
