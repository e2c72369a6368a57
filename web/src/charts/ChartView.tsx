import { useEffect, useRef, useState } from 'react';
import { chartHeight, type ChartPlan } from './chartPlans';
import type { DrawnChart } from './uplotDraw';

// One fetch for every chart of the page; a failed fetch is tried again by the next chart.
let drawing: Promise<typeof import('./uplotDraw')> | null = null;
export function loadDrawing(): Promise<typeof import('./uplotDraw')> {
  drawing ??= import('./uplotDraw').catch((e: unknown) => {
    drawing = null;
    throw e;
  });
  return drawing;
}

/** Changes whenever the theme of the page changes, so that charts repaint in its colours. */
function useThemeKey(): string {
  const [theme, setTheme] = useState(() => document.documentElement.dataset.theme ?? '');
  useEffect(() => {
    const o = new MutationObserver(() => setTheme(document.documentElement.dataset.theme ?? ''));
    o.observe(document.documentElement, { attributes: true, attributeFilter: ['data-theme'] });
    return () => o.disconnect();
  }, []);
  return theme;
}

interface Props {
  plan: ChartPlan;
  /** What the chart says, for assistive technology (the figures are in the table under it). */
  description: string;
  testId: string;
  onPick?(index: number): void;
}

export function ChartView({ plan, description, testId, onPick }: Props) {
  const box = useRef<HTMLDivElement>(null);
  const [state, setState] = useState<'attente' | 'dessine' | 'echec'>('attente');
  const theme = useThemeKey();
  const pick = useRef(onPick);
  pick.current = onPick;
  const pickable = onPick !== undefined;

  useEffect(() => {
    let chart: DrawnChart | null = null;
    let observer: ResizeObserver | null = null;
    let live = true;
    loadDrawing()
      .then((m) => {
        const el = box.current;
        if (!live || !el) return;
        el.replaceChildren();
        chart = m.drawChart(el, plan, el.clientWidth, pickable ? (i) => pick.current?.(i) : undefined);
        let width = el.clientWidth;
        observer = new ResizeObserver(() => {
          if (el.clientWidth !== width) chart?.setWidth((width = el.clientWidth));
        });
        observer.observe(el);
        setState('dessine');
      })
      // the code could not be fetched, or the browser could not draw: the table still tells it all
      .catch(() => live && setState('echec'));
    return () => {
      live = false;
      observer?.disconnect();
      chart?.destroy();
    };
  }, [plan, theme, pickable]);

  return (
    <div className="graphique-zone" role="img" aria-label={description} data-testid={testId} data-dessine={state === 'dessine' ? 'oui' : 'non'}>
      {state !== 'dessine' && (
        <p className="graphique-attente" style={{ height: chartHeight(plan) }}>
          {state === 'echec' ? 'Graphique indisponible sur cet appareil. Les chiffres restent lisibles ci-dessous.' : 'Chargement du graphique…'}
        </p>
      )}
      <div ref={box} className="graphique-toile" />
    </div>
  );
}
