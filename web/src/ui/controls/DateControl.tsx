import { useContext, useEffect, useRef, useState } from 'react';
import type { FieldDef } from '../../core/catalogue';
import { isoToDisplay, mask, progressiveCheck, segmentAt, strictCheck, today, MESSAGE_DATE_OBLIGATOIRE } from '../../core/dates';
import type { FieldPresentation } from '../../core/fieldLabels';
import { NavigationContext } from '../shellContext';
import { Icon } from '../Icon';
import { CalendarPopover } from './CalendarPopover';
import { clampYear, overwriteSegment, parseValid, toDisplay, toIso, type YMD } from './calendarRules';

interface Props {
  field: FieldDef;
  presentation: FieldPresentation;
  value: unknown;
  error?: string;
  onChange(value: string): void;
  /** Injected clock for today's date. */
  now?: () => Date;
}

const DOUBLE_TOUCH_MS = 320;

/** JJ/MM/AAAA box with typing mask, checks, segment selection and calendar. */
export function DateControl({ field, presentation, value, error, onChange, now = () => new Date() }: Props) {
  const navigation = useContext(NavigationContext);
  const text = typeof value === 'string' ? value : value == null ? '' : String(value);
  const [message, setMessage] = useState('');
  const [open, setOpen] = useState(false);
  const [shown, setShown] = useState({ year: 2000, month: 1 });
  const lastTouchEnd = useRef(0);
  const segment = useRef<{ debut: number; fin: number; typed: string } | null>(null);
  const wrapper = useRef<HTMLDivElement>(null);
  const input = useRef<HTMLInputElement>(null);
  const system = useRef<HTMLInputElement>(null);

  const check = (v: string) => {
    const r = strictCheck(v);
    setMessage(r.ok ? '' : r.message);
  };

  const typed = (raw: string) => {
    const masked = mask(raw);
    onChange(masked);
    const r = progressiveCheck(masked, field.obligatoire);
    setMessage(r.ok ? '' : r.message);
  };

  const close = (refocus = false) => {
    setOpen(false);
    if (refocus) input.current?.focus({ preventScroll: true });
  };

  // Escape, a press outside the wrapper and the shell's Back close the pop-up.
  const interceptBack = navigation?.intercepterRetour;
  useEffect(() => {
    if (!open) return;
    const onKey = (e: KeyboardEvent) => {
      if (e.key === 'Escape') {
        e.stopPropagation();
        e.preventDefault();
        close(true);
      }
    };
    // A press outside closes once the press is over, so that a Back button
    // pressed outside still finds the pop-up open and only closes it.
    let timer = 0;
    const onDown = (e: Event) => {
      if (!wrapper.current || wrapper.current.contains(e.target as Node)) return;
      const end = e.type === 'touchstart' ? 'touchend' : 'mouseup';
      window.addEventListener(end, () => (timer = window.setTimeout(() => close(), 0)), { once: true });
    };
    document.addEventListener('keydown', onKey, true);
    document.addEventListener('mousedown', onDown);
    document.addEventListener('touchstart', onDown);
    const release = interceptBack?.('calendrier', () => {
      close();
      return true;
    });
    return () => {
      document.removeEventListener('keydown', onKey, true);
      document.removeEventListener('mousedown', onDown);
      document.removeEventListener('touchstart', onDown);
      window.clearTimeout(timer);
      release?.();
    };
  }, [open, interceptBack]);

  const toggle = () => {
    if (open) {
      close();
      return;
    }
    const v = parseValid(text);
    if (v && system.current) system.current.value = toIso(v);
    const base = v ?? { y: now().getFullYear(), m: now().getMonth() + 1, d: now().getDate() };
    setShown({ year: clampYear(base.y), month: base.m });
    setOpen(true);
  };

  const pick = (d: YMD) => {
    const v = toDisplay(d);
    onChange(v);
    check(v);
    if (system.current) system.current.value = toIso(d);
    close(true);
  };

  const pickToday = () => {
    onChange(today(now()));
    setMessage('');
    close(true);
  };

  const openSystem = () => {
    const el = system.current;
    if (!el) return;
    try {
      if (typeof el.showPicker === 'function') el.showPicker();
      else el.click();
    } catch {
      try {
        el.click();
      } catch {
        // no picker on this platform: the pop-up stays open unchanged
      }
    }
  };

  const fromSystem = (iso: string) => {
    if (!iso) return;
    const v = isoToDisplay(iso);
    onChange(v);
    check(v);
    close(true);
  };

  const selectSegment = () => {
    const el = input.current;
    if (!el) return;
    const seg = segmentAt(el.selectionStart ?? 0);
    const fin = Math.min(seg.fin, el.value.length);
    const debut = Math.min(seg.debut, fin);
    el.setSelectionRange(debut, fin);
    segment.current = { debut, fin: seg.fin, typed: '' };
  };

  const onKeyDown = (e: React.KeyboardEvent<HTMLInputElement>) => {
    const seg = segment.current;
    if (!seg) return;
    const el = e.currentTarget;
    if (/^\d$/.test(e.key) && !e.ctrlKey && !e.metaKey && !e.altKey) {
      e.preventDefault();
      seg.typed += e.key;
      const next = overwriteSegment(el.value, seg, seg.typed);
      typed(next);
      const width = seg.fin - seg.debut;
      if (seg.typed.length >= width) {
        segment.current = null;
        requestAnimationFrame(() => el.setSelectionRange(seg.fin, seg.fin));
      } else {
        requestAnimationFrame(() => el.setSelectionRange(seg.debut + seg.typed.length, seg.fin));
      }
      return;
    }
    if (e.key.length === 1 || e.key === 'Backspace' || e.key === 'Delete' || e.key.startsWith('Arrow')) segment.current = null;
  };

  const onTouchEnd = () => {
    const t = Date.now();
    if (t - lastTouchEnd.current < DOUBLE_TOUCH_MS) requestAnimationFrame(selectSegment);
    lastTouchEnd.current = t;
  };

  const onBlur = () => {
    segment.current = null;
    if (text.trim() === '') setMessage(field.obligatoire ? MESSAGE_DATE_OBLIGATOIRE : '');
    else check(text);
  };

  const shownMessage = message || error || '';
  const selected = parseValid(text);

  return (
    <div ref={wrapper} className="ctl-champ ctl-date" data-type="date">
      <div className="ctl-libelle-ligne">
        <label className="ctl-libelle" htmlFor={field.cle} title={presentation.tooltip}>
          {field.court ? presentation.label : presentation.labelComplet}
          {field.obligatoire ? ' *' : ''}
        </label>
      </div>
      <div className="ctl-date-ancre">
      <div className={shownMessage ? 'ctl-date-cadre ctl-date-invalide' : 'ctl-date-cadre'}>
        <input
          ref={input}
          id={field.cle}
          name={field.cle}
          data-testid={`champ-${field.cle}`}
          className="ctl-date-saisie"
          type="text"
          inputMode="numeric"
          maxLength={10}
          autoComplete="off"
          placeholder="JJ/MM/AAAA"
          aria-invalid={shownMessage ? true : undefined}
          aria-required={field.obligatoire || undefined}
          aria-describedby={shownMessage ? `erreur-date-${field.cle}` : undefined}
          value={text}
          onChange={(e) => {
            segment.current = null;
            typed(e.target.value);
          }}
          onKeyDown={onKeyDown}
          onDoubleClick={selectSegment}
          onTouchEnd={onTouchEnd}
          onBlur={onBlur}
        />
        <button
          type="button"
          className="ctl-date-bouton"
          data-testid={`calendrier-${field.cle}`}
          title="Choisir dans le calendrier (sélection directe année / décennie)"
          aria-label={`Ouvrir le calendrier pour ${presentation.labelComplet}`}
          aria-expanded={open}
          aria-haspopup="dialog"
          onClick={toggle}
        >
          <Icon cle="calendrier" taille={18} />
        </button>
        <input
          ref={system}
          type="date"
          className="ctl-date-systeme"
          data-testid={`datepicker-${field.cle}`}
          tabIndex={-1}
          aria-hidden="true"
          min="1900-01-01"
          max="2100-12-31"
          onChange={(e) => fromSystem(e.target.value)}
        />
      </div>
      {open ? (
        <CalendarPopover
          fieldKey={field.cle}
          label={presentation.labelComplet}
          year={shown.year}
          month={shown.month}
          selected={selected}
          onShow={(year, month) => setShown({ year, month })}
          onPick={pick}
          onToday={pickToday}
          onSystem={openSystem}
          onClose={() => close(true)}
        />
      ) : null}
      </div>
      {shownMessage ? (
        <div className="ctl-erreur" role="alert" id={`erreur-date-${field.cle}`} data-testid={`erreur-date-${field.cle}`}>
          {shownMessage}
        </div>
      ) : null}
    </div>
  );
}
