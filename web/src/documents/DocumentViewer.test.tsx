import { fireEvent, render, screen } from '@testing-library/react';
import type { ModeleDocument } from './documentModel';
import { DocumentViewer, type DocumentViewerProps } from './DocumentViewer';
import { structureParDefaut } from '../core/identity';

function modele(nb: number, extra: Partial<ModeleDocument> = {}): ModeleDocument {
  return {
    titre: 'État — Ventes',
    dateDocument: '28/11/2026',
    structure: structureParDefaut(),
    entetes: ['N°', 'Montant'],
    lignes: Array.from({ length: nb }, (_, i) => [`L${i + 1}`, '1 000 FCFA']),
    ligneTotaux: ['TOTAL (33)', '33 000 FCFA'],
    alignements: ['left', 'right'],
    signable: true,
    typeDocument: 'liste',
    ...extra,
  };
}

function monter(extra: Partial<DocumentViewerProps> = {}) {
  const props: DocumentViewerProps = {
    modele: modele(33),
    nomFichierPdf: 'module1-portrait.pdf',
    statutOperation: '',
    onOrientation: vi.fn(),
    onImprimer: vi.fn(),
    onEnregistrer: vi.fn(),
    onFermer: vi.fn(),
    ...extra,
  };
  const r = render(<DocumentViewer {...props} />);
  return { ...r, props };
}

const id = (t: string) => screen.getByTestId(t);

describe('document viewer', () => {
  it('pages through 33 rows in portrait: totals and signature on page 3 only', () => {
    monter();
    expect(screen.getByRole('dialog', { name: 'Visualiseur PDF A4 : État — Ventes' })).toBeTruthy();
    expect(id('doc-page-ind').textContent).toBe('Page 1 / 3');
    expect((id('doc-page-prec') as HTMLButtonElement).disabled).toBe(true);
    expect(id('apercu-feuille-a4').querySelectorAll('tbody tr')).toHaveLength(16);
    expect(id('apercu-feuille-a4').querySelector('tfoot')).toBeNull();
    fireEvent.click(id('doc-page-suiv'));
    fireEvent.click(id('doc-page-suiv'));
    expect(id('doc-page-ind').textContent).toBe('Page 3 / 3');
    expect((id('doc-page-suiv') as HTMLButtonElement).disabled).toBe(true);
    const feuille = id('apercu-feuille-a4');
    expect(feuille.querySelectorAll('tbody tr')).toHaveLength(1);
    expect(feuille.querySelector('tfoot')?.textContent).toBe('TOTAL (33)33 000 FCFA');
    expect(feuille.textContent).toContain('Signature et cachet');
    expect(feuille.textContent).toContain('A4 Portrait · Page 3 / 3');
  });

  it('a new orientation goes back to page 1 and to the width fit', () => {
    const { props, rerender } = monter();
    fireEvent.click(id('doc-page-suiv'));
    fireEvent.click(id('doc-zoom-plus'));
    expect(id('doc-zoom-fit').getAttribute('aria-pressed')).toBe('false');
    fireEvent.click(id('orientation-apercu-landscape'));
    expect(props.onOrientation).toHaveBeenCalledWith('landscape');
    rerender(<DocumentViewer {...props} modele={modele(33, { orientation: 'landscape' })} />);
    expect(id('doc-page-ind').textContent).toBe('Page 1 / 4');
    expect(id('doc-zoom-fit').getAttribute('aria-pressed')).toBe('true');
    expect(id('apercu-feuille-a4').getAttribute('data-orientation')).toBe('landscape');
    expect(id('orientation-apercu-landscape').getAttribute('aria-checked')).toBe('true');
  });

  it('zoom buttons stop at 200 % and 20 %', () => {
    monter();
    for (let i = 0; i < 20; i++) fireEvent.click(id('doc-zoom-plus'));
    expect(id('doc-zoom-pct').textContent).toBe('200 %');
    for (let i = 0; i < 20; i++) fireEvent.click(id('doc-zoom-moins'));
    expect(id('doc-zoom-pct').textContent).toBe('20 %');
  });

  it('Escape closes and is not passed on; the status line shows the operation status', () => {
    const dehors = vi.fn();
    document.addEventListener('keydown', dehors);
    const { props } = monter({ statutOperation: 'Fichier enregistré dans : /d/x.pdf (Portrait (A4 vertical))' });
    expect(screen.getByRole('status').textContent).toBe('Fichier enregistré dans : /d/x.pdf (Portrait (A4 vertical))');
    fireEvent.keyDown(id('doc-zoom-plus'), { key: 'Escape' });
    expect(props.onFermer).toHaveBeenCalledOnce();
    expect(dehors).not.toHaveBeenCalled();
    document.removeEventListener('keydown', dehors);
  });

  it('print shows its status while it runs; a second tap meanwhile does nothing', async () => {
    let finir = () => {};
    const onImprimer = vi.fn(() => new Promise<void>((r) => (finir = r)));
    monter({ onImprimer });
    fireEvent.click(id('apercu-imprimer'));
    expect(await screen.findByText("Ouverture de la boîte d'impression A4 Portrait…")).toBeTruthy();
    fireEvent.click(id('apercu-imprimer'));
    expect(onImprimer).toHaveBeenCalledOnce();
    finir();
    await vi.waitFor(() => expect(document.querySelector<HTMLElement>('.doc-statut')?.hidden).toBe(true));
  });

  it.each([
    ['no share or generate action: no share button', {}, false, false],
    ['a generate action: share button', { generatePdf: async () => ({ ok: true as const, base64: 'x' }) }, true, false],
    ['an open-externally action: "Externe"', { onExterne: vi.fn() }, false, true],
  ])('%s', (_, extra, share, externe) => {
    monter(extra);
    expect(screen.queryByTestId('apercu-partager') !== null).toBe(share);
    expect(screen.queryByTestId('apercu-ouvrir-externe') !== null).toBe(externe);
  });

  it('a record sheet: label columns stand out, the reference and format are in the header', () => {
    monter({
      modele: modele(0, {
        entetes: ['Rubrique', 'Information enregistrée'],
        lignes: [['N° bon récolte', 'OND-VT-001']],
        ligneTotaux: undefined,
        reference: 'OND-VT-001',
        typeDocument: 'fiche',
      }),
    });
    const feuille = id('apercu-feuille-a4');
    expect(feuille.querySelector('td')?.className).toBe('doc-feuille-libelle');
    expect(feuille.querySelector('.doc-feuille-meta')?.textContent).toBe('République du Congo\nDevise : FCFA (XAF)\nRéf. : OND-VT-001\nDate : 28/11/2026\nFormat : A4 Portrait');
    expect(feuille.querySelector('.doc-feuille-soustitre')?.textContent).toBe('Format Portrait (A4 vertical) (210 × 297 mm) · 2 colonnes');
  });
});
