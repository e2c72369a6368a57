import { moduleParId, valeursParDefaut } from '../../core/catalogue';
import { clearModuleDraft, draftKey, overlayDraft, readModuleDraft, writeModuleDraft } from './drafts';

beforeEach(() => localStorage.clear());

describe('form drafts', () => {
  it('keeps operational and training drafts apart', () => {
    writeModuleDraft('module1', false, { nom_client: 'Awa' });
    writeModuleDraft('module1', true, { nom_client: 'Fictif' });
    expect(localStorage.getItem('veldra-draft-module1-op')).toBe('{"nom_client":"Awa"}');
    expect(readModuleDraft('module1', true)).toEqual({ nom_client: 'Fictif' });
    clearModuleDraft('module1', false);
    expect(readModuleDraft('module1', false)).toEqual({});
    expect(readModuleDraft('module1', true)).toEqual({ nom_client: 'Fictif' });
  });

  it.each(['{oops', '[1]', '"texte"', 'null'])('reads the unreadable draft %j as empty', (raw) => {
    localStorage.setItem(draftKey('module2', false), raw);
    expect(readModuleDraft('module2', false)).toEqual({});
  });

  it('overlays non-empty draft values on the defaults', () => {
    const m = moduleParId('module1')!;
    const defaults = valeursParDefaut(m, new Date(2026, 10, 28));
    const v = overlayDraft(m, defaults, { nom_client: 'Awa', numero_bon: '', quantite: 0, inconnu: 'x' });
    expect(v.nom_client).toBe('Awa');
    expect(v.numero_bon).toBe(defaults.numero_bon);
    expect(v.quantite).toBe(0);
    expect(v.date_vente).toBe('28/11/2026');
    expect(v).not.toHaveProperty('inconnu');
  });
});
