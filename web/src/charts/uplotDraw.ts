// The drawing library, fetched with the dashboard's first chart in a chunk of
// its own. Everything uPlot-specific stays in this file.
import uPlot from 'uplot';
import 'uplot/dist/uPlot.min.css';
import { chartHeight, compactNumber, cutLabel, type ChartPlan, type SeriesPlan, type Unit } from './chartPlans';

export interface DrawnChart {
  setWidth(width: number): void;
  destroy(): void;
}


function colourReader(): (cssVar: string) => string {
  const style = getComputedStyle(document.documentElement);
  return (v) => style.getPropertyValue(v).trim() || '#888888';
}

const unitText = (u: Unit) => (u === 'kg' ? 'kg' : '');

function axisValues(unit: Unit) {
  return (_u: uPlot, splits: number[]) => splits.map((v) => (v == null ? '' : `${compactNumber(v)}${unitText(unit) ? ' ' + unitText(unit) : ''}`));
}

/** Zero always shows: bars grow from it, and a balance below it must be seen as such. */
function fromZero(_u: uPlot, min: number | null, max: number | null): uPlot.Range.MinMax {
  const lo = Math.min(0, min ?? 0);
  const hi = Math.max(0, max ?? 0);
  if (lo === hi) return [0, 1];
  const pad = (hi - lo) * 0.08;
  return [lo < 0 ? lo - pad : 0, hi > 0 ? hi + pad : 0];
}

function seriesOptions(s: SeriesPlan, colour: (v: string) => string): uPlot.Series {
  const base: uPlot.Series = { label: s.libelle, scale: s.axe === 'principal' ? 'y' : 'y2', stroke: colour(s.couleur) };
  if (s.genre === 'barres') {
    const couleurs = s.couleurs?.map(colour);
    return {
      ...base,
      fill: colour(s.couleur),
      width: 0,
      points: { show: false },
      paths: uPlot.paths.bars!({
        size: s.cote ? [0.42, 36] : [0.7, 48],
        align: s.cote ?? 0,
        disp: couleurs ? { fill: { unit: 3, values: () => couleurs }, stroke: { unit: 3, values: () => couleurs } } : undefined,
      }),
    };
  }
  if (s.genre === 'repere') {
    return { ...base, width: 0, paths: () => null, points: { show: true, size: 10, width: 2, stroke: colour(s.couleur), fill: colour('--surface') } };
  }
  return { ...base, width: 2, points: { show: true, size: 6, fill: colour(s.couleur) } };
}

export function drawChart(el: HTMLElement, plan: ChartPlan, width: number, onPick?: (index: number) => void): DrawnChart {
  const colour = colourReader();
  const text = colour('--texte-attenue');
  const grid = colour('--bordure');
  const n = plan.etiquettes.length;
  const xs = plan.etiquettes.map((_, i) => i);
  const rows = plan.sens === 'lignes';
  const narrow = width < 520;
  const font = '12px system-ui, sans-serif';
  const secondary = plan.series.some((s) => s.axe === 'secondaire');

  const categoryAxis: uPlot.Axis = {
    scale: 'x',
    stroke: text,
    font,
    grid: { show: false },
    ticks: { show: false },
    splits: () => xs,
    side: rows ? 3 : 2,
    gap: 4,
    size: rows ? (narrow ? 118 : 190) : 44,
    values: rows
      ? (_u, splits) => splits.map((i) => cutLabel(plan.etiquettes[i] ?? '', narrow ? 15 : 26))
      : (u, splits) => {
          // every other month when a column is too narrow for its name
          const step = u.bbox.width / devicePixelRatio / Math.max(1, n) < 40 ? 2 : 1;
          return splits.map((i) => ((n - 1 - i) % step === 0 ? (plan.etiquettes[i] ?? '').replace(' ', '\n') : ''));
        },
  };
  const valueAxis = (scale: 'y' | 'y2', unit: Unit, side: 0 | 1 | 2 | 3): uPlot.Axis => ({
    scale,
    side,
    stroke: text,
    font,
    size: rows ? 30 : narrow ? 48 : 58,
    // room for "800 k" or "1,3 M" between two ticks
    space: rows ? 64 : 28,
    grid: scale === 'y' ? { stroke: grid, width: 1 } : { show: false },
    ticks: { show: false },
    values: axisValues(unit),
  });

  const opts: uPlot.Options = {
    width,
    height: chartHeight(plan),
    // rows: room on the right for the last value label ("600 kg")
    padding: [10, rows ? 26 : 8, 0, 0],
    legend: { live: false },
    cursor: { drag: { x: false, y: false }, points: { show: false }, x: false, y: false },
    scales: {
      // rows: the first item on top
      x: { time: false, range: [-0.5, n - 0.5], ...(rows ? { ori: 1, dir: -1 } : {}) },
      y: { range: fromZero, ...(rows ? { ori: 0 } : {}) },
      y2: { range: fromZero, ...(rows ? { ori: 0 } : {}) },
    },
    axes: [
      categoryAxis,
      valueAxis('y', plan.unites.principal, rows ? 2 : 3),
      ...(secondary && plan.unites.secondaire ? [valueAxis('y2', plan.unites.secondaire, rows ? 0 : 1)] : []),
    ],
    series: [{}, ...plan.series.map((s) => seriesOptions(s, colour))],
  };
  const u = new uPlot(opts, [xs, ...plan.series.map((s) => s.valeurs)], el);
  if (onPick) {
    u.over.style.cursor = 'pointer';
    u.over.addEventListener('click', (e) => {
      const v = u.posToVal(rows ? e.offsetY : e.offsetX, 'x');
      const i = Math.round(v);
      if (i >= 0 && i < n) onPick(i);
    });
  }
  return {
    setWidth: (w) => u.setSize({ width: w, height: chartHeight(plan) }),
    destroy: () => u.destroy(),
  };
}
