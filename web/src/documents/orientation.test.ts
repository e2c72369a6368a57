import {
  CLE_ORIENTATION,
  saveOrientation,
  readOrientation,
  readOrientationPreferences,
  orientationRecommandee,
  reinitialiserOrientations,
} from './orientation';
import { formatOrientation, libelleOrientation, motOrientation, pageProfile } from './pageProfiles';

const RECO = { fiche: 'portrait', liste: 'landscape', vierge: 'landscape', contrat: 'portrait', derniere: 'portrait' };

beforeEach(() => localStorage.clear());
afterEach(() => vi.restoreAllMocks());

describe('reading the orientation preferences', () => {
  test.each<[string, string | null, Record<string, string>]>([
    ['absent key', null, RECO],
    ['text that is not JSON', '{fiche:', RECO],
    ['JSON that is not an object', '"landscape"', RECO],
    ['a list', '["landscape"]', RECO],
    [
      'one valid value and one unknown text',
      JSON.stringify({ fiche: 'landscape', liste: 'paysage' }),
      { ...RECO, fiche: 'landscape', liste: 'landscape' },
    ],
    [
      'every value overridden',
      JSON.stringify({ fiche: 'landscape', liste: 'portrait', vierge: 'portrait', contrat: 'landscape', derniere: 'landscape' }),
      { fiche: 'landscape', liste: 'portrait', vierge: 'portrait', contrat: 'landscape', derniere: 'landscape' },
    ],
    ['values of the wrong case or type', JSON.stringify({ fiche: 'Landscape', vierge: 1, derniere: null }), RECO],
  ])('%s', (_n, stored, expected) => {
    if (stored !== null) localStorage.setItem(CLE_ORIENTATION, stored);
    expect(readOrientationPreferences()).toEqual(expected);
  });

  test('an unreadable store gives the recommendations', () => {
    vi.spyOn(Storage.prototype, 'getItem').mockImplementation(() => {
      throw new Error('SecurityError');
    });
    expect(readOrientationPreferences()).toEqual(RECO);
    expect(readOrientation('liste')).toBe('landscape');
  });
});

describe('storing and resetting', () => {
  test('storing one kind sets it and the last choice, keeping the others', () => {
    localStorage.setItem(CLE_ORIENTATION, JSON.stringify({ fiche: 'landscape' }));
    const r = saveOrientation('vierge', 'portrait');
    expect(r).toEqual({ ...RECO, fiche: 'landscape', vierge: 'portrait', derniere: 'portrait' });
    expect(JSON.parse(localStorage.getItem(CLE_ORIENTATION)!)).toEqual(r);
    expect(readOrientation('vierge')).toBe('portrait');
  });

  test('a failing write is ignored and the new record is still returned', () => {
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new Error('QuotaExceededError');
    });
    expect(saveOrientation('fiche', 'landscape')).toEqual({ ...RECO, fiche: 'landscape', derniere: 'landscape' });
    expect(localStorage.getItem(CLE_ORIENTATION)).toBeNull();
  });

  test('reset removes the key and returns the recommendations', () => {
    saveOrientation('liste', 'portrait');
    expect(reinitialiserOrientations()).toEqual(RECO);
    expect(localStorage.getItem(CLE_ORIENTATION)).toBeNull();
    expect(readOrientationPreferences()).toEqual(RECO);
  });

  test.each([
    ['fiche', 'portrait'],
    ['liste', 'landscape'],
    ['vierge', 'landscape'],
    ['contrat', 'portrait'],
  ] as const)('recommended orientation of %s is %s', (kind, o) => {
    expect(orientationRecommandee(kind)).toBe(o);
  });
});

describe('page profiles and labels', () => {
  test('the two profiles', () => {
    expect(pageProfile('portrait')).toEqual({
      orientation: 'portrait', largeurPt: 595.28, hauteurPt: 841.89, largeurUtilePt: 539, margePt: 28,
      margeCssMm: 12, maxColonnes: 6, maxChampsVierge: 5, taillePolicePt: 9,
    });
    expect(pageProfile('landscape')).toEqual({
      orientation: 'landscape', largeurPt: 841.89, hauteurPt: 595.28, largeurUtilePt: 786, margePt: 28,
      margeCssMm: 10, maxColonnes: 9, maxChampsVierge: 8, taillePolicePt: 8.5,
    });
  });

  test.each([
    ['portrait', 'Portrait (A4 vertical)', 'Portrait', 'A4 Portrait'],
    ['landscape', 'Paysage (A4 horizontal)', 'Paysage', 'A4 Paysage'],
  ])('%s reads %s / %s / %s', (o, long, short, format) => {
    expect([libelleOrientation(o), motOrientation(o), formatOrientation(o)]).toEqual([long, short, format]);
  });
});
