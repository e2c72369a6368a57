import type { MeasureText } from './columnWidths';

let context: CanvasRenderingContext2D | null | undefined;

function canvas(): CanvasRenderingContext2D | null {
  if (context === undefined) {
    // jsdom has no canvas and says so loudly
    const usable = typeof document !== 'undefined' && !/jsdom/i.test(navigator.userAgent);
    context = usable ? document.createElement('canvas').getContext('2d') : null;
  }
  return context;
}

/** Measures texts in the font of `el` at `sizePx`, as the list draws them. */
export function measurerFor(el: Element | null, sizePx: number): MeasureText {
  const family = el ? getComputedStyle(el).fontFamily : 'sans-serif';
  return (text, bold) => {
    const c = canvas();
    if (!c) return null;
    c.font = `${bold ? 800 : 400} ${sizePx}px ${family}`;
    return c.measureText(text).width;
  };
}
