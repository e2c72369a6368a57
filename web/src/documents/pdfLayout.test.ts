import type { ModeleDocument } from './documentModel';
import { structureParDefaut } from '../core/identity';
import { definitionPdf, espaceVertical, paddingCellule, taillePoliceTableau, type Noeud } from './pdfLayout';

const SANS_IMAGES = { logo: null, signature: null, cachet: null };

function modele(extra: Partial<ModeleDocument> = {}): ModeleDocument {
  return {
    titre: 'Vente piscicole',
    dateDocument: '28/11/2026',
    structure: structureParDefaut(),
    entetes: ['A', 'B'],
    lignes: [
      ['1', '2'],
      ['3', '4'],
      ['5', '6'],
    ],
    ligneTotaux: ['TOTAL (3)', '9'],
    alignements: ['left', 'right'],
    signable: true,
    ...extra,
  };
}

const tableDe = (m: ModeleDocument) => definitionPdf(m, SANS_IMAGES).content.find((n) => 'table' in n) as Noeud & {
  table: { body: unknown[][]; widths: string[] };
  fontSize: number;
  layout: Record<string, (i: number) => unknown>;
};

describe('PDF layout', () => {
  it.each([
    ['landscape', 9, 8],
    ['landscape', 8, 8],
    ['landscape', 4, 8.5],
    ['portrait', 6, 8.2],
    ['portrait', 2, 9],
    ['portrait', 0, 9],
  ] as const)('table font size, %s with %i columns: %f', (o, c, taille) => {
    expect(taillePoliceTableau(o, c)).toBe(taille);
  });

  it.each([
    ['landscape', 'compact', [3.5, 3]],
    ['landscape', 'normal', [5, 4.8]],
    ['landscape', 'confort', [7.5, 7.2]],
    ['portrait', 'compact', [3.5, 3]],
    ['portrait', 'normal', [4.5, 4.8]],
    ['portrait', 'confort', [7, 7.2]],
  ] as const)('cell padding, %s %s', (o, d, attendu) => {
    expect(paddingCellule(o, d)).toEqual(attendu);
  });

  it.each([
    [undefined, [0, 0]],
    [{ v: 'top', pad: 'normal' }, [0, 5]],
    [{ v: 'bottom', pad: 'compact' }, [3, 0]],
    [{ v: 'middle', pad: 'confort' }, [4, 4]],
    [{ v: 'top', pad: 'confort' }, [0, 8]],
    [{ v: 'middle', pad: 'normal' }, [0, 0]],
  ] as const)('vertical placement %j', (style, attendu) => {
    expect(espaceVertical(style)).toEqual(attendu);
  });

  it('page, margins, font and the two-colour band across the usable width', () => {
    const p = definitionPdf(modele(), SANS_IMAGES);
    expect(p).toMatchObject({ pageSize: 'A4', pageOrientation: 'portrait', pageMargins: [28, 28, 28, 42], defaultStyle: { font: 'Roboto', fontSize: 9, color: '#111318' } });
    expect(p.content[0].canvas).toEqual([
      { type: 'rect', x: 0, y: 0, w: 399, h: 5, color: '#1D3F91' },
      { type: 'rect', x: 399, y: 0, w: 140, h: 5, color: '#E8A808' },
    ]);
    const l = definitionPdf(modele({ orientation: 'landscape' }), SANS_IMAGES);
    expect(l.defaultStyle.fontSize).toBe(8.5);
    expect((l.content[0].canvas as { w: number }[]).map((r) => r.w)).toEqual([582, 204]);
    expect(l.footer(2, 3)).toMatchObject({ columns: [{ text: '' }, { text: 'A4 Paysage · Page 2 sur 3', alignment: 'right', fontSize: 7.5 }] });
  });

  it('table: repeated header, unsplit rows, fills, rules and alignments', () => {
    const t = tableDe(modele({ largeursColonnes: ['34%', '66%'] }));
    expect(t.table).toMatchObject({ headerRows: 1, dontBreakRows: true, widths: ['34%', '66%'] });
    const fills = [0, 1, 2, 3, 4].map((i) => t.layout.fillColor(i));
    expect(fills).toEqual(['#1D3F91', null, '#F8FAFC', null, '#E4E7EC']);
    expect([0, 1, 2, 5].map((i) => t.layout.hLineWidth(i))).toEqual([0.9, 0.9, 0.65, 0.9]);
    expect([0, 2, 5].map((i) => t.layout.hLineColor(i))).toEqual(['#64748B', '#94A3B8', '#64748B']);
    expect([0, 1, 2].map((i) => t.layout.vLineWidth(i))).toEqual([0.9, 0.65, 0.9]);
    expect(t.table.body[0]).toEqual([{ text: 'A', bold: true, color: '#FFFFFF' }, { text: 'B', bold: true, color: '#FFFFFF', alignment: 'right' }]);
    expect(t.table.body[1]).toEqual(['1', { text: '2', alignment: 'right' }]);
    expect(t.table.body[4]).toEqual([{ text: 'TOTAL (3)', bold: true }, { text: '9', bold: true, alignment: 'right' }]);
  });

  it('widths given for another column count are ignored; no table without headers', () => {
    expect(tableDe(modele({ largeursColonnes: ['100%'] })).table.widths).toEqual(['50%', '50%']);
    expect(tableDe(modele({ entetes: [], lignes: [] }))).toBeUndefined();
  });

  it('cell styles move the text vertically; the header takes its own style', () => {
    const t = tableDe(
      modele({
        alignementsEntetes: [{ h: 'center', v: 'bottom', pad: 'normal' }, {}],
        alignementsCellules: [[{ h: 'right', v: 'top', pad: 'confort' }, {}]],
      }),
    );
    expect(t.table.body[0][0]).toMatchObject({ alignment: 'center', margin: [0, 5, 0, 0] });
    expect(t.table.body[1][0]).toEqual({ text: '1', alignment: 'right', margin: [0, 0, 0, 8] });
  });

  it('title in capitals; signature block kept whole at the right', () => {
    const p = definitionPdf(modele({ titre: 'État — étangs' }), SANS_IMAGES);
    expect(p.content[3]).toMatchObject({ text: 'ÉTAT — ÉTANGS', fontSize: 13.5, bold: true, alignment: 'center' });
    const sign = p.content.at(-1) as { unbreakable: boolean; columns: { width: number | string; stack?: { text: string }[] }[] };
    expect(sign.unbreakable).toBe(true);
    expect(sign.columns[1].width).toBe(240);
    expect(sign.columns[1].stack?.map((x) => x.text)).toEqual(['Fait à Brazzaville, le 28/11/2026', 'Le Responsable', 'Signature et cachet']);
    expect(definitionPdf(modele({ signable: false }), SANS_IMAGES).content.some((n) => 'unbreakable' in n)).toBe(false);
  });
});
