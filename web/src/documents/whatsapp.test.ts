import { exemplesCalcules, MODULE1, MODULE4 } from '../core/catalogue';
import { structureParDefaut } from '../core/identity';
import { lienWhatsApp, MESSAGE_FICHE_PARTAGEE, MESSAGE_WHATSAPP_OUVERT, openWhatsApp, shareRecordSheet, resumeWhatsApp } from './whatsapp';

afterEach(() => {
  delete window.veldraHote;
  vi.restoreAllMocks();
});

describe('WhatsApp summary', () => {
  it('a sale of the examples: bold first line, money formatted, every filled field', () => {
    const t = resumeWhatsApp(MODULE1, exemplesCalcules(MODULE1)[0], structureParDefaut()).split('\n');
    expect(t[0]).toBe('*Mon Entreprise — Vente piscicole*');
    expect(t).toContain('- Total facture : 238 000 FCFA');
    expect(t).toContain('- Solde à payer : 0 FCFA');
    expect(t).toContain('- Poids (kg) / Qté : 85');
    expect(t[1]).toBe('- N° bon récolte : OND-VT-001');
    expect(t).toHaveLength(1 + MODULE1.champs.length);
  });

  it('skips blank values, keeps a zero amount, uses the organisation currency', () => {
    const r = { ...exemplesCalcules(MODULE1)[0], observations: '  ', nom_client: undefined, montant_verse: 0 };
    const t = resumeWhatsApp(MODULE1, r, { nomOrganisme: 'Ferme', devise: 'CDF' });
    expect(t).not.toContain('N° étang/bassin');
    expect(t).not.toContain('Client / Mareyeuse');
    expect(t).toContain('- Montant reçu : 0 CDF');
    expect(resumeWhatsApp(MODULE4, {}, structureParDefaut())).toBe(`*Mon Entreprise — ${MODULE4.objetCentral}*`);
  });
});

describe('WhatsApp link', () => {
  it.each([
    ['digits of the number, UTF-8 percent-encoding', 'Étang n°1 & co', '+242 06 123 4567', 'https://wa.me/242061234567?text=%C3%89tang%20n%C2%B01%20%26%20co'],
    ['letters, digits and - _ . ! ~ * \' ( ) stay', "a-b_c.d!e~f*g'h(i)j", '1', "https://wa.me/1?text=a-b_c.d!e~f*g'h(i)j"],
    ['line breaks, asterisks and reserved characters', '*T*\n- x : 1/2?=#+', '1', 'https://wa.me/1?text=*T*%0A-%20x%20%3A%201%2F2%3F%3D%23%2B'],
    ['no digits: the default contact (the user picks in WhatsApp)', 'x', 'aucun', 'https://wa.me/?text=x'],
  ])('%s', (_, message, numero, lien) => {
    expect(lienWhatsApp(message, numero)).toBe(lien);
  });

  it('the desktop host opens the link', async () => {
    const invoke = vi.fn().mockResolvedValue(undefined);
    window.veldraHote = { invoke };
    const openScreen = vi.spyOn(window, 'open').mockReturnValue(null);
    const r = await openWhatsApp('Bonjour', '+242 06');
    expect(r).toEqual({ ok: true, lien: 'https://wa.me/24206?text=Bonjour', message: MESSAGE_WHATSAPP_OUVERT });
    expect(invoke).toHaveBeenCalledWith('ouvrir_url_externe', { url: 'https://wa.me/24206?text=Bonjour' });
    expect(openScreen).not.toHaveBeenCalled();
  });

  it.each([
    ['no host', undefined],
    ['the host refuses', { invoke: () => Promise.reject('Lien externe non autorisé') }],
  ])('%s: a new window without opener', async (_, hote) => {
    if (hote) window.veldraHote = hote;
    const openScreen = vi.spyOn(window, 'open').mockReturnValue(null);
    const r = await openWhatsApp('x', '1');
    expect(r.ok).toBe(true);
    expect(openScreen).toHaveBeenCalledWith('https://wa.me/1?text=x', '_blank', 'noopener,noreferrer');
  });

  it('sharing a record sends its summary', async () => {
    const invoke = vi.fn().mockResolvedValue(undefined);
    window.veldraHote = { invoke };
    const r = await shareRecordSheet(MODULE1, exemplesCalcules(MODULE1)[0], structureParDefaut());
    expect(r.message).toBe(MESSAGE_FICHE_PARTAGEE);
    const url = new URL(invoke.mock.calls[0][1].url);
    expect(url.searchParams.get('text')?.split('\n')[0]).toBe('*Mon Entreprise — Vente piscicole*');
  });
});
