import { useEffect, useRef } from 'react';
import { MONTHS, WEEKDAYS, PICKER_YEAR_MAX, PICKER_YEAR_MIN, daysInMonth, leadingBlanks, shiftYear, type YMD } from './calendarRules';

interface Props {
  fieldKey: string;
  label: string;
  year: number;
  month: number;
  selected: YMD | null;
  onShow(year: number, month: number): void;
  onPick(day: YMD): void;
  onToday(): void;
  onSystem(): void;
  onClose(): void;
}

const YEARS = Array.from({ length: PICKER_YEAR_MAX - PICKER_YEAR_MIN + 1 }, (_, i) => PICKER_YEAR_MIN + i);

/** Month grid with direct month and year lists. */
export function CalendarPopover({ fieldKey, label, year, month, selected, onShow, onPick, onToday, onSystem, onClose }: Props) {
  const box = useRef<HTMLDivElement>(null);
  useEffect(() => {
    box.current?.querySelector<HTMLElement>('.cal-jour-choisi, .cal-jour')?.focus({ preventScroll: true });
  }, []);

  const blanks = leadingBlanks(year, month);
  const days = daysInMonth(year, month);
  const cells: Array<number | null> = [...Array<null>(blanks).fill(null), ...Array.from({ length: days }, (_, i) => i + 1)];
  const isSelected = (d: number) => !!selected && selected.y === year && selected.m === month && selected.d === d;

  return (
    <div ref={box} className="cal-popover" role="dialog" aria-label={`Calendrier ${label}`} data-testid={`calendrier-popover-${fieldKey}`}>
      <div className="cal-nav">
        <button type="button" className="cal-btn" title="Reculer de 10 ans" onClick={() => onShow(shiftYear(year, -10), month)}>
          -10a
        </button>
        <select className="cal-liste" aria-label="Mois" value={month} onChange={(e) => onShow(year, Number(e.target.value))}>
          {MONTHS.map((name, i) => (
            <option key={name} value={i + 1}>
              {name}
            </option>
          ))}
        </select>
        <select className="cal-liste" aria-label="Année" value={year} onChange={(e) => onShow(Number(e.target.value), month)}>
          {YEARS.map((y) => (
            <option key={y} value={y}>
              {y}
            </option>
          ))}
        </select>
        <button type="button" className="cal-btn" title="Avancer de 10 ans" onClick={() => onShow(shiftYear(year, 10), month)}>
          +10a
        </button>
      </div>
      <div className="cal-grille" role="grid" aria-label={`${MONTHS[month - 1]} ${year}`}>
        <div className="cal-rangee" role="row">
          {WEEKDAYS.map((w) => (
            <span key={w} className="cal-entete" role="columnheader">
              {w}
            </span>
          ))}
        </div>
        <div className="cal-jours" role="row">
          {cells.map((d, i) =>
            d === null ? (
              <span key={`v${i}`} className="cal-vide" role="gridcell" />
            ) : (
              <span key={d} role="gridcell">
                <button
                  type="button"
                  className={isSelected(d) ? 'cal-jour cal-jour-choisi' : 'cal-jour'}
                  aria-current={isSelected(d) ? 'date' : undefined}
                  onClick={() => onPick({ y: year, m: month, d })}
                >
                  {d}
                </button>
              </span>
            ),
          )}
        </div>
      </div>
      <div className="cal-pied">
        <button type="button" className="cal-btn" onClick={onToday}>
          Aujourd'hui
        </button>
        <button type="button" className="cal-btn" title="Sélecteur système" onClick={onSystem}>
          Système
        </button>
        <button type="button" className="cal-btn" onClick={onClose}>
          Fermer
        </button>
      </div>
    </div>
  );
}
