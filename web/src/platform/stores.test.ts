import { accountKey, prefs } from './prefs';
import { session, SESSION_UID_KEY } from './session';

afterEach(() => {
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
  localStorage.clear();
  sessionStorage.clear();
});

describe.each([
  ['preference store', prefs, () => localStorage],
  ['session store', session, () => sessionStorage],
] as const)('%s', (_n, store, area) => {
  test('texts and JSON round trip', () => {
    expect(store.set('veldra-x', 'clair')).toBe(true);
    expect(store.get('veldra-x')).toBe('clair');
    expect(store.setJson('veldra-j', { a: [1, 'b'] })).toBe(true);
    expect(store.getJson('veldra-j')).toEqual({ a: [1, 'b'] });
    store.remove('veldra-x');
    expect(store.get('veldra-x')).toBeNull();
    expect(area().getItem('veldra-j')).toBe('{"a":[1,"b"]}');
  });

  test('invalid JSON and absent keys read as undefined', () => {
    area().setItem('veldra-bad', '{oops');
    expect(store.getJson('veldra-bad')).toBeUndefined();
    expect(store.getJson('veldra-absent')).toBeUndefined();
  });

  test.each([
    ['getItem', (st: typeof store) => [st.get('k'), st.getJson('k')], [null, undefined]],
    ['setItem', (st: typeof store) => [st.set('k', 'w'), st.setJson('k', 2)], [false, false]],
    ['removeItem', (st: typeof store) => [st.remove('k'), st.get('k')], [undefined, '"v"']],
  ] as const)('a throwing %s never reaches the caller', (method, use, expected) => {
    area().setItem('k', '"v"');
    vi.spyOn(Storage.prototype, method).mockImplementation(() => {
      throw new Error('SecurityError');
    });
    expect(use(store)).toEqual(expected);
  });

  test('values that cannot be serialised are not written', () => {
    const cyclic: Record<string, unknown> = {};
    cyclic.self = cyclic;
    expect(store.setJson('veldra-c', cyclic)).toBe(false);
    expect(store.setJson('veldra-u', undefined)).toBe(false);
    expect(area().length).toBe(0);
  });
});

describe('missing storage', () => {
  test('a storage area that cannot even be reached reads empty and drops writes', () => {
    vi.stubGlobal('localStorage', undefined);
    expect(prefs.get('veldra-theme')).toBeNull();
    expect(prefs.set('veldra-theme', 'sombre')).toBe(false);
  });
});

test('per-account keys and the session marker key', () => {
  expect(accountKey('veldra-theme-v1', 'abc')).toBe('veldra-theme-v1-abc');
  expect(SESSION_UID_KEY).toBe('veldra-session-uid');
});
