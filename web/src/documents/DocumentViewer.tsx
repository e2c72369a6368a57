import { useCallback, useEffect, useLayoutEffect, useRef, useState } from 'react';
import { Icon as Icone } from '../ui/Icon';
import { A4Sheet } from './A4Sheet';
import { orientationDe, type ModeleDocument } from './documentModel';
import { motOrientation, type Orientation } from './pageProfiles';
import type { ResultatPdf } from './pdfGenerator';
import { cadreFeuille, nombrePages, texteZoom, zoomAjuste, zoomPas, type ModeAjustement } from './viewerLayout';
import { shareDocument, statutEnregistrement, statutImpression } from './viewerShare';
import './documents.css';

export interface DocumentViewerProps {
  modele: ModeleDocument;
  nomFichierPdf: string;
  /** The workspace's latest information message. */
  statutOperation: string;
  onOrientation(o: Orientation): void;
  onImprimer(): Promise<unknown> | void;
  onEnregistrer(): Promise<unknown> | void;
  onExterne?: () => Promise<unknown> | void;
  onPartager?: () => Promise<unknown> | void;
  generatePdf?: () => Promise<ResultatPdf>;
  onFermer(): void;
}

const FOCALISABLES = 'button:not([disabled]), [href], input:not([disabled]), [tabindex]:not([tabindex="-1"])';
const ORIENTATIONS: readonly Orientation[] = ['portrait', 'landscape'];

/** The internal A4 viewer: the document drawn page by page, then printed, saved or shared. */
export function DocumentViewer(p: DocumentViewerProps) {
  const { modele } = p;
  const o = orientationDe(modele);
  const [zoom, setZoom] = useState(1);
  const [mode, setMode] = useState<ModeAjustement>('width');
  const [pleinEcran, setPleinEcran] = useState(false);
  const [page, setPage] = useState(0);
  const [statut, setStatut] = useState('');
  const [hauteurContenu, setHauteurContenu] = useState(0);
  const [occupe, setOccupe] = useState(false);
  // Phones show the zoom tools on demand, so the tools take one row.
  const [outils, setOutils] = useState(false);
  const cache = useRef<{ base64: string | null }>({ base64: null });
  const boite = useRef<HTMLDivElement>(null);
  const scene = useRef<HTMLDivElement>(null);
  const feuille = useRef<HTMLDivElement>(null);
  const nbPages = nombrePages(modele.lignes.length, o);
  const pageVue = Math.min(page, nbPages - 1);

  // A new orientation or title starts again on page 1, fitted to the width; a new document is a new PDF.
  useEffect(() => {
    setPage(0);
    setMode('width');
  }, [o, modele.titre]);
  useEffect(() => {
    cache.current.base64 = null;
  }, [modele]);

  const ajuster = useCallback(() => {
    const s = scene.current;
    if (!s) return;
    const h = feuille.current?.offsetHeight ?? 0;
    setHauteurContenu(h);
    const cs = getComputedStyle(s);
    const marge = parseFloat(cs.paddingLeft) + parseFloat(cs.paddingRight);
    setZoom((z) => zoomAjuste(mode, { largeur: s.clientWidth, hauteur: s.clientHeight }, o, h, z, Number.isFinite(marge) ? marge : 20));
  }, [mode, o]);

  useLayoutEffect(ajuster, [ajuster, pageVue, pleinEcran, modele]);
  useEffect(() => {
    const s = scene.current;
    if (!s) return;
    window.addEventListener('resize', ajuster);
    const obs = typeof ResizeObserver === 'function' ? new ResizeObserver(() => ajuster()) : null;
    obs?.observe(s);
    return () => {
      window.removeEventListener('resize', ajuster);
      obs?.disconnect();
    };
  }, [ajuster]);

  // Focus moves in and comes back where it was.
  useEffect(() => {
    const avant = document.activeElement as HTMLElement | null;
    boite.current?.querySelector<HTMLElement>('[data-testid="fermer-apercu"]')?.focus();
    return () => avant?.focus?.();
  }, []);

  // Escape closes wherever the focus is (a button that just got disabled leaves it on the page),
  // and Tab stays inside the dialog.
  const close = useRef(p.onFermer);
  close.current = p.onFermer;
  useEffect(() => {
    const clavier = (e: globalThis.KeyboardEvent) => {
      const b = boite.current;
      if (!b) return;
      if (e.key === 'Escape') {
        e.stopPropagation();
        e.preventDefault();
        close.current();
        return;
      }
      if (e.key !== 'Tab') return;
      const liste = [...b.querySelectorAll<HTMLElement>(FOCALISABLES)].filter((x) => x.offsetParent !== null);
      if (liste.length === 0) return;
      const premier = liste[0];
      const dernier = liste[liste.length - 1];
      const dedans = b.contains(document.activeElement);
      if (!dedans || (e.shiftKey && document.activeElement === premier)) {
        e.preventDefault();
        (e.shiftKey ? dernier : premier).focus();
      } else if (!e.shiftKey && document.activeElement === dernier) {
        e.preventDefault();
        premier.focus();
      }
    };
    window.addEventListener('keydown', clavier, true);
    return () => window.removeEventListener('keydown', clavier, true);
  }, []);

  // One operation at a time: a second tap while printing or saving does nothing.
  const executer = async (texte: string | null, action: () => Promise<unknown> | void) => {
    if (occupe) return;
    setOccupe(true);
    if (texte) setStatut(texte);
    try {
      await action();
    } finally {
      if (texte) setStatut('');
      setOccupe(false);
    }
  };

  const zoomer = (sens: 1 | -1) => {
    setMode('manual');
    setZoom((z) => zoomPas(z, sens));
  };

  const cadre = cadreFeuille(o, hauteurContenu, zoom);
  const statutVisible = statut || p.statutOperation;
  const partage = p.onPartager || p.generatePdf;

  return (
    <div className="voile doc-voile">
      <div
        ref={boite}
        className={pleinEcran ? 'doc-visualiseur doc-plein-ecran' : 'doc-visualiseur'}
        role="dialog"
        aria-modal="true"
        aria-label={`Visualiseur PDF A4 : ${modele.titre}`}
        data-testid="visualiseur-a4-interne"
      >
        <div className="doc-barre doc-barre-haut" data-testid="barre-doc-superieure">
          <button type="button" className="btn btn-discret doc-btn" aria-label="Retour à l'écran précédent" data-testid="doc-btn-retour" onClick={p.onFermer}>
            <Icone cle="chevron-gauche" taille={18} />
            <span>Retour</span>
          </button>
          <strong className="doc-titre" title={modele.titre}>
            {modele.titre}
          </strong>
          <button type="button" className="btn btn-discret doc-btn" aria-label="Fermer le visualiseur documentaire" data-testid="fermer-apercu" onClick={p.onFermer}>
            <Icone cle="fermer" taille={18} />
            <span>Fermer</span>
          </button>
        </div>

        <div className="doc-barre doc-barre-zoom" data-testid="barre-doc-zoom">
          <div className="doc-groupe" role="radiogroup" aria-label="Orientation A4">
            {ORIENTATIONS.map((x) => (
              <button
                key={x}
                type="button"
                role="radio"
                aria-checked={o === x}
                className={o === x ? 'btn btn-primaire doc-btn' : 'btn doc-btn'}
                data-testid={`orientation-apercu-${x}`}
                onClick={() => x !== o && p.onOrientation(x)}
              >
                {motOrientation(x)}
              </button>
            ))}
          </div>
          <div id="doc-outils-zoom" className={outils ? 'doc-groupe doc-groupe-zoom ouvert' : 'doc-groupe doc-groupe-zoom'}>
            <button type="button" className="btn doc-btn doc-btn-carre" aria-label="Zoom arrière" data-testid="doc-zoom-moins" onClick={() => zoomer(-1)}>
              −
            </button>
            <span className="doc-zoom-pct" data-testid="doc-zoom-pct">
              {texteZoom(zoom)}
            </span>
            <button type="button" className="btn doc-btn doc-btn-carre" aria-label="Zoom avant" data-testid="doc-zoom-plus" onClick={() => zoomer(1)}>
              +
            </button>
            <button
              type="button"
              className={mode === 'width' ? 'btn btn-primaire doc-btn' : 'btn doc-btn'}
              aria-pressed={mode === 'width'}
              title="Ajuster à la largeur"
              data-testid="doc-zoom-fit"
              onClick={() => setMode('width')}
            >
              Largeur
            </button>
            <button
              type="button"
              className={mode === 'page' ? 'btn btn-primaire doc-btn' : 'btn doc-btn'}
              aria-pressed={mode === 'page'}
              title="Ajuster à la page entière"
              data-testid="doc-zoom-page"
              onClick={() => setMode('page')}
            >
              Page
            </button>
            <button
              type="button"
              className={pleinEcran ? 'btn btn-primaire doc-btn' : 'btn doc-btn'}
              aria-pressed={pleinEcran}
              data-testid="doc-plein-ecran"
              onClick={() => setPleinEcran(!pleinEcran)}
            >
              {pleinEcran ? 'Réduire' : 'Plein écran'}
            </button>
          </div>
          <div className="doc-groupe doc-groupe-pages">
            <button type="button" className="btn doc-btn" data-testid="doc-page-prec" disabled={pageVue === 0} onClick={() => setPage(pageVue - 1)}>
              <Icone cle="chevron-gauche" taille={16} />
              <span className="doc-mot">Préc.</span>
            </button>
            <span className="doc-page-ind" data-testid="doc-page-ind">
              <span className="doc-mot">Page </span>
              {`${pageVue + 1} / ${nbPages}`}
            </span>
            <button type="button" className="btn doc-btn" data-testid="doc-page-suiv" disabled={pageVue >= nbPages - 1} onClick={() => setPage(pageVue + 1)}>
              <span className="doc-mot">Suiv.</span>
              <Icone cle="chevron-droite" taille={16} />
            </button>
          </div>
          <button
            type="button"
            className={outils ? 'btn btn-primaire doc-btn doc-btn-carre doc-btn-outils' : 'btn doc-btn doc-btn-carre doc-btn-outils'}
            aria-label="Zoom et affichage"
            aria-expanded={outils}
            aria-controls="doc-outils-zoom"
            data-testid="doc-outils-plus"
            onClick={() => setOutils(!outils)}
          >
            <Icone cle="bouton-plus" taille={18} />
          </button>
        </div>

        <div ref={scene} className="doc-scene" tabIndex={0} role="region" aria-label="Feuille A4">
          <div className="doc-cadre" style={{ width: cadre.largeur, height: cadre.hauteur }}>
            <div className="doc-echelle" style={{ transform: `scale(${zoom})` }}>
              <A4Sheet ref={feuille} modele={modele} page={pageVue} />
            </div>
          </div>
        </div>

        <div className="doc-barre doc-barre-bas" data-testid="barre-doc-inferieure">
          <div className="doc-statut" role="status" aria-live="polite" hidden={!statutVisible}>
            {statutVisible}
          </div>
          <div className="doc-actions">
            <button type="button" className="btn doc-btn" data-testid="apercu-imprimer" disabled={occupe} onClick={() => void executer(statutImpression(o), p.onImprimer)}>
              <Icone cle="imprimer" taille={18} /> Imprimer
            </button>
            <button
              type="button"
              className="btn btn-primaire doc-btn"
              data-testid="apercu-telecharger-pdf"
              disabled={occupe}
              onClick={() => void executer(statutEnregistrement(o), p.onEnregistrer)}
            >
              <Icone cle="exporter" taille={18} /> Enregistrer PDF
            </button>
            {partage ? (
              <button
                type="button"
                className="btn doc-btn"
                data-testid="apercu-partager"
                disabled={occupe}
                onClick={() =>
                  void executer(null, () =>
                    shareDocument({ partager: p.onPartager, generatePdf: p.generatePdf, nomFichier: p.nomFichierPdf, cache: cache.current, setStatut }),
                  )
                }
              >
                <Icone cle="partage" taille={18} /> Partager
              </button>
            ) : null}
            {p.onExterne ? (
              <button
                type="button"
                className="btn doc-btn"
                title="Ouvrir dans une application PDF externe (facultatif)"
                data-testid="apercu-ouvrir-externe"
                disabled={occupe}
                onClick={() => void executer(null, p.onExterne!)}
              >
                Externe
              </button>
            ) : null}
          </div>
        </div>
      </div>
    </div>
  );
}
