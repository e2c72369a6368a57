import { useLayoutEffect, useRef, useState, type RefObject } from 'react';

// Long lists draw only the rows around the viewport; spacer rows keep the
// table's full height so the page scrolls as if every row were there.
const ALL_ROWS_BELOW = 150;
const OVERSCAN = 12;
const FIRST_PAINT = 60;

export interface RowWindow {
  start: number;
  end: number;
  rowHeight: number;
  windowed: boolean;
}

export function useWindowedRows(count: number, body: RefObject<HTMLElement | null>, estimate = 45): RowWindow {
  const windowed = count > ALL_ROWS_BELOW;
  const [range, setRange] = useState({ start: 0, end: Math.min(count, windowed ? FIRST_PAINT : count) });
  const heightRef = useRef(estimate);
  const [rowHeight, setRowHeight] = useState(estimate);

  useLayoutEffect(() => {
    if (!windowed) {
      setRange({ start: 0, end: count });
      return;
    }
    let frame = 0;
    const update = () => {
      frame = 0;
      const el = body.current;
      if (!el) return;
      // Measure one real row: padding and density change its height.
      const row = el.querySelector<HTMLElement>('tr[data-ligne]');
      if (row && row.offsetHeight > 0 && Math.abs(row.offsetHeight - heightRef.current) > 0.5) {
        heightRef.current = row.offsetHeight;
        setRowHeight(row.offsetHeight);
      }
      const h = heightRef.current;
      const top = el.getBoundingClientRect().top;
      const viewport = window.innerHeight || 800;
      const first = Math.floor(-top / h);
      const start = Math.max(0, Math.min(count, first - OVERSCAN));
      const end = Math.max(start, Math.min(count, Math.ceil((viewport - top) / h) + OVERSCAN));
      setRange((r) => (r.start === start && r.end === end ? r : { start, end }));
    };
    const schedule = () => {
      if (!frame) frame = requestAnimationFrame(update);
    };
    update();
    window.addEventListener('scroll', schedule, { passive: true });
    window.addEventListener('resize', schedule);
    return () => {
      window.removeEventListener('scroll', schedule);
      window.removeEventListener('resize', schedule);
      if (frame) cancelAnimationFrame(frame);
    };
  }, [count, windowed, body]);

  const end = Math.min(range.end, count);
  return { start: Math.min(range.start, end), end, rowHeight, windowed };
}
