import { describe, expect, it } from 'vitest';
import { cadreFeuille, lignesDePage, nombrePages, texteZoom, zoomAjuste, zoomPas } from './viewerLayout';

describe('viewer pages', () => {
  it.each([
    [33, 'portrait', 3, [16, 16, 1]],
    [33, 'landscape', 4, [10, 10, 10, 3]],
    [16, 'portrait', 1, [16]],
    [17, 'portrait', 2, [16, 1]],
    [0, 'portrait', 1, [0]],
    [10, 'landscape', 1, [10]],
  ] as const)('%i rows in %s: %i pages', (n, o, pages, tailles) => {
    expect(nombrePages(n, o)).toBe(pages);
    const vus = tailles.map((_, p) => lignesDePage(p, n, o));
    expect(vus.map((v) => v.fin - v.debut)).toEqual(tailles);
    // pages follow each other without gap or overlap
    vus.forEach((v, p) => expect(v.debut).toBe(p === 0 ? 0 : vus[p - 1].fin));
  });
});

describe('viewer scale', () => {
  it.each([
    ['1000 px stage, width: not enlarged', 'width', 1000, 800, 'portrait', 1123, 1],
    ['500 px stage, width', 'width', 500, 800, 'portrait', 1123, 0.6045],
    ['tiny stage: available width never below 240', 'width', 100, 100, 'portrait', 1123, 0.3023],
    ['page mode takes the height into account', 'page', 1000, 600, 'portrait', 1123, 0.5165],
    ['page mode with content taller than A4', 'page', 1000, 600, 'portrait', 2000, 0.29],
    ['landscape, width', 'width', 800, 600, 'landscape', 794, 0.6946],
  ] as const)('%s', (_, mode, l, h, o, contenu, attendu) => {
    expect(zoomAjuste(mode, { largeur: l, hauteur: h }, o, contenu, 1.5)).toBe(attendu);
  });

  it('keeps the current zoom when the new one differs by 0.004 or less, and in manual mode', () => {
    expect(zoomAjuste('width', { largeur: 500, hauteur: 800 }, 'portrait', 0, 0.6080)).toBe(0.608);
    expect(zoomAjuste('width', { largeur: 500, hauteur: 800 }, 'portrait', 0, 0.6090)).toBe(0.6045);
    expect(zoomAjuste('manual', { largeur: 500, hauteur: 800 }, 'portrait', 0, 1.36)).toBe(1.36);
    // a phone's stage has no padding: the sheet takes the screen's width
    expect(zoomAjuste('width', { largeur: 390, hauteur: 700 }, 'portrait', 0, 1, 0)).toBe(0.4912);
    expect(zoomAjuste('width', { largeur: 390, hauteur: 700 }, 'portrait', 0, 1)).toBe(0.466);
  });

  it('zoom steps stop at 2 and 0.2', () => {
    let z = 1;
    for (let i = 0; i < 20; i++) z = zoomPas(z, 1);
    expect(z).toBe(2);
    expect(texteZoom(z)).toBe('200 %');
    expect(zoomPas(0.28, -1)).toBe(0.2);
    expect(zoomPas(0.2, -1)).toBe(0.2);
    expect(zoomPas(1, -1)).toBe(0.88);
    expect(texteZoom(0.6045)).toBe('60 %');
  });

  it('frame size is the scaled sheet, rounded up', () => {
    expect(cadreFeuille('portrait', 0, 0.6045)).toEqual({ largeur: 480, hauteur: 679 });
    expect(cadreFeuille('landscape', 900, 0.5)).toEqual({ largeur: 562, hauteur: 450 });
  });
});
