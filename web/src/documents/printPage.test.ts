import { afterEach, describe, expect, it, vi } from 'vitest';
import type { ModeleDocument } from './documentModel';
import { structureParDefaut } from '../core/identity';
import { printDocument, printHtml, MESSAGE_FENETRE_IMPRESSION, MESSAGE_IMPRESSION_ENVOYEE } from './printFacility';
import { echapperHtml, pageImpression } from './printPage';

const PNG = 'data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==';

function modele(extra: Partial<ModeleDocument> = {}): ModeleDocument {
  return {
    titre: 'État — Suivi des étangs de terre, bassins béton, alevins et biomasse',
    dateDocument: '28/11/2026',
    structure: structureParDefaut(),
    entetes: ['Code', 'Statut', 'Montant'],
    lignes: [
      ['E1', 'Pesé & Payé comptant', '1 000 FCFA'],
      ['E2', '<b>gras</b>', '2 000 FCFA'],
    ],
    ligneTotaux: ['TOTAL (2)', '', '3 000 FCFA'],
    alignements: ['center', 'left', 'right'],
    alignementsEntetes: [{ h: 'center', v: 'middle', pad: 'normal' }, { h: 'left', v: 'top', pad: 'compact' }, { h: 'right' }],
    alignementsCellules: [[{}, { v: 'bottom', pad: 'confort' }, {}], []],
    densiteTableau: 'compact',
    signable: true,
    ...extra,
  };
}

const read = (html: string) => new DOMParser().parseFromString(html, 'text/html');

describe('print page', () => {
  it('escapes the four characters and prints the title in capitals', () => {
    expect(echapperHtml('a & b < c > d " e \' f')).toBe('a &amp; b &lt; c &gt; d &quot; e \' f');
    const html = pageImpression(modele());
    expect(html).toContain('Pesé &amp; Payé comptant');
    const doc = read(html);
    expect(doc.documentElement.lang).toBe('fr');
    expect(doc.title).toBe('État — Suivi des étangs de terre, bassins béton, alevins et biomasse');
    expect(doc.querySelector('h1')?.textContent).toBe('ÉTAT — SUIVI DES ÉTANGS DE TERRE, BASSINS BÉTON, ALEVINS ET BIOMASSE');
    expect(doc.querySelector('td b')).toBeNull();
    expect(doc.querySelectorAll('tbody tr')[1].children[1].textContent).toBe('<b>gras</b>');
  });

  it('styles each cell from its style, the column and the density', () => {
    const doc = read(pageImpression(modele()));
    const th = [...doc.querySelectorAll('th')].map((e) => e.getAttribute('style'));
    expect(th).toEqual([
      'text-align:center;vertical-align:middle;padding:10px 12px',
      'text-align:left;vertical-align:top;padding:6px 9px',
      'text-align:right;vertical-align:middle;padding:6px 9px',
    ]);
    const rangees = doc.querySelectorAll('tbody tr');
    expect(rangees[0].children[1].getAttribute('style')).toBe('text-align:left;vertical-align:bottom;padding:14px 16px');
    expect(rangees[1].children[2].getAttribute('style')).toBe('text-align:right;vertical-align:middle;padding:6px 9px');
    expect(rangees[2].className).toBe('tot');
    expect([...rangees[2].children].map((c) => c.textContent)).toEqual(['TOTAL (2)', '', '3 000 FCFA']);
  });

  it.each([
    ['portrait', 'size:A4 portrait;margin:12mm', 'A4 Portrait · Page 1 / 1', 16],
    ['landscape', 'size:A4 landscape;margin:10mm', 'A4 Paysage · Page 1 / 1', 10],
  ] as const)('%s page rule and closing footer', (o, regle, pied, lignes) => {
    const m = modele({ orientation: o, lignes: Array.from({ length: lignes }, () => ['a', 'b', 'c']) });
    const html = pageImpression(m);
    expect(html).toContain(regle);
    expect(read(html).querySelector('.ftr')?.children[1].textContent).toBe(pied);
    // one row more runs over a sheet: pages numbered by the page rule
    const long = pageImpression({ ...m, lignes: [...m.lignes, ['a', 'b', 'c']] });
    expect(long).toContain('counter(pages)');
    expect(read(long).querySelector('.ftr')?.children[1].textContent).toBe(pied.replace(' · Page 1 / 1', ''));
  });

  it('header: organisation, mentions with their line breaks, reference and date', () => {
    const doc = read(pageImpression(modele({ reference: 'OND-VT-001' })));
    expect(doc.querySelector('.org')?.textContent).toBe('Mon Entreprise');
    expect(doc.querySelector('.meta')?.textContent).toBe('République du Congo\nDevise : FCFA (XAF)\nRéf. : OND-VT-001\nDate : 28/11/2026');
  });

  it.each([
    ['a quote breaking out of the attribute', PNG + '" onerror="alert(1)'],
    ['another scheme', 'javascript:alert(1)'],
    ['an SVG picture', 'data:image/svg+xml;base64,PHN2Zz4='],
    ['a remote picture', 'https://exemple.org/logo.png'],
  ])('leaves out %s', (_, url) => {
    const s = { ...structureParDefaut(), afficherLogo: true, logoDataUrl: url, apposerSignature: true, signatureDataUrl: url };
    const html = pageImpression(modele({ structure: s }));
    const doc = read(html);
    expect(doc.querySelectorAll('img')).toHaveLength(0);
    expect(html).not.toContain('onerror');
    expect(doc.querySelector('.manuscrit')?.textContent).toBe('Signature et cachet');
  });

  it('signature block with the imported pictures and the signatory', () => {
    const s = {
      ...structureParDefaut(),
      villeSignature: '',
      signataireNom: 'Mabiala',
      afficherLogo: true,
      logoDataUrl: PNG,
      apposerCachet: true,
      cachetDataUrl: PNG,
    };
    const doc = read(pageImpression(modele({ structure: s })));
    expect(doc.querySelector('.ctr img')?.getAttribute('alt')).toBe('Logo');
    expect(doc.querySelector('.sign')?.textContent).toBe('Fait à ________, le 28/11/2026Le ResponsableSignature importéeMabiala');
    expect(doc.querySelector('.images .cachet')?.getAttribute('src')).toBe(PNG);
    expect(doc.querySelector('.images .sig')).toBeNull();
  });

  it('no table without headers, no signature block when not signable', () => {
    const doc = read(pageImpression(modele({ entetes: [], lignes: [], ligneTotaux: undefined, signable: false })));
    expect(doc.querySelector('table')).toBeNull();
    expect(doc.querySelector('.sign')).toBeNull();
  });
});

describe('print facility', () => {
  afterEach(() => {
    vi.restoreAllMocks();
    vi.useRealTimers();
    document.body.innerHTML = '';
  });

  it('writes the page into an invisible frame, prints it after 180 ms, removes it 3 s later', () => {
    vi.useFakeTimers();
    const r = printDocument(modele());
    expect(r).toEqual({ ok: true, message: MESSAGE_IMPRESSION_ENVOYEE });
    const cadre = document.querySelector('iframe')!;
    expect(cadre.style.visibility).toBe('hidden');
    expect(cadre.contentDocument?.querySelector('h1')?.textContent).toContain('ÉTAT');
    const print = vi.spyOn(cadre.contentWindow!, 'print').mockImplementation(() => undefined);
    vi.advanceTimersByTime(179);
    expect(print).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(print).toHaveBeenCalledOnce();
    vi.advanceTimersByTime(2999);
    expect(document.querySelector('iframe')).not.toBeNull();
    vi.advanceTimersByTime(1);
    expect(document.querySelector('iframe')).toBeNull();
  });

  it("falls back to the whole window's dialog when the frame cannot print", () => {
    vi.useFakeTimers();
    const fenetre = vi.spyOn(window, 'print').mockImplementation(() => undefined);
    printHtml('<p>x</p>');
    const cadre = document.querySelector('iframe')!;
    vi.spyOn(cadre.contentWindow!, 'print').mockImplementation(() => {
      throw new Error('refus');
    });
    vi.advanceTimersByTime(180);
    expect(fenetre).toHaveBeenCalledOnce();
  });

  it('a frame without a document: the window prints at once', () => {
    const fenetre = vi.spyOn(window, 'print').mockImplementation(() => undefined);
    const create = document.createElement.bind(document);
    vi.spyOn(document, 'createElement').mockImplementation((tag: string) => {
      const e = create(tag);
      if (tag === 'iframe') {
        Object.defineProperty(e, 'contentDocument', { get: () => null });
        Object.defineProperty(e, 'contentWindow', { get: () => null });
      }
      return e;
    });
    expect(printHtml('<p>x</p>')).toEqual({ ok: true, message: MESSAGE_FENETRE_IMPRESSION });
    expect(fenetre).toHaveBeenCalledOnce();
    expect(document.querySelector('iframe')).toBeNull();
  });
});
