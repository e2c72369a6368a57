import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useState } from 'react';
import { moduleParId } from '../../core/catalogue';
import type { FieldDef } from '../../core/catalogue';
import { fieldPresentation } from '../../core/fieldLabels';
import { DateControl } from './DateControl';
import { FieldControl } from './FieldControl';

const field = (m: string, cle: string): FieldDef => moduleParId(m)!.champs.find((c) => c.cle === cle)!;

function Harness({ f, initial = '', onValue }: { f: FieldDef; initial?: unknown; onValue?: (v: unknown) => void }) {
  const [value, setValue] = useState<unknown>(initial);
  const [focus, setFocus] = useState<string | null>(null);
  return (
    <form>
      <FieldControl
        field={f}
        presentation={fieldPresentation(f)}
        value={value}
        devise="FCFA"
        focusedNumeric={focus}
        onNumericFocus={setFocus}
        onChange={(_, v) => {
          setValue(v);
          onValue?.(v);
        }}
      />
      <button type="button">ailleurs</button>
    </form>
  );
}

function DateHarness({ f, initial = '', now }: { f: FieldDef; initial?: string; now?: () => Date }) {
  const [value, setValue] = useState(initial);
  return (
    <div>
      <DateControl field={f} presentation={fieldPresentation(f)} value={value} onChange={setValue} now={now} />
      <button type="button">ailleurs</button>
    </div>
  );
}

describe('numeric boxes', () => {
  it('shows grouped digits without the focus and plain digits with it', async () => {
    const user = userEvent.setup();
    const values: unknown[] = [];
    render(<Harness f={field('module1', 'prix_unitaire')} onValue={(v) => values.push(v)} />);
    const box = screen.getByTestId('champ-prix_unitaire') as HTMLInputElement;
    await user.type(box, '25000');
    expect(box.value).toBe('25000');
    await user.click(screen.getByText('ailleurs'));
    expect(box.value).toBe('25 000');
    await user.click(box);
    expect(box.value).toBe('25000');
    expect(values.at(-1)).toBe(25000);
  });

  it.each([
    ['2,5', 25, '25'],
    ['-', '', ''],
    ['5{Home}-', -5, '-5'],
  ])('typing %j stores %j', async (keys, stored, shown) => {
    const user = userEvent.setup();
    const values: unknown[] = [];
    render(<Harness f={field('module1', 'montant_verse')} onValue={(v) => values.push(v)} />);
    const box = screen.getByTestId('champ-montant_verse') as HTMLInputElement;
    await user.type(box, keys);
    expect(values.at(-1)).toBe(stored);
    expect(box.value).toBe(shown);
  });
});

describe('other controls', () => {
  it('offers an empty first choice then the options', () => {
    render(<Harness f={field('module1', 'statut')} initial="Livré / Solde dû" />);
    const sel = screen.getByTestId('champ-statut') as HTMLSelectElement;
    expect([...sel.options].map((o) => o.text)).toEqual(['Sélectionner...', ...field('module1', 'statut').options!]);
    expect(sel.value).toBe('Livré / Solde dû');
  });

  it('asks for the telephone keypad on a telephone key', () => {
    render(<Harness f={field('module4', 'telephone')} />);
    const box = screen.getByTestId('champ-telephone');
    expect(box.getAttribute('type')).toBe('tel');
    expect(box.getAttribute('placeholder')).toBe('Ex. +242 06 123 45 67');
    expect(box.getAttribute('aria-describedby')).toBe('hint-telephone');
    expect(document.getElementById('hint-telephone')?.textContent).toBe('Renseigner : téléphone / whatsapp');
  });

  it('shows a computed number in the money format, even when not a money field', () => {
    render(<Harness f={field('module2', 'marge_cycle')} initial={850} />);
    expect((screen.getByTestId('champ-marge_cycle') as HTMLInputElement).value).toBe('850 FCFA');
    expect(screen.getByTestId('champ-marge_cycle').hasAttribute('readonly')).toBe(true);
  });

  it('labels a required field with a star and shows the save error under it', () => {
    render(
      <FieldControl field={field('module1', 'nom_client')} presentation={fieldPresentation(field('module1', 'nom_client'))} value=""
        error="Le champ « Client / Mareyeuse » est obligatoire." devise="FCFA" focusedNumeric={null} onNumericFocus={() => {}} onChange={() => {}} />,
    );
    expect(screen.getByText('Client / Mareyeuse *')).toBeTruthy();
    expect(screen.getByTestId('erreur-nom_client').textContent).toBe('Le champ « Client / Mareyeuse » est obligatoire.');
  });
});

describe('date box', () => {
  const dv = field('module1', 'date_vente');
  const optional: FieldDef = { ...dv, cle: 'date_option', obligatoire: false };

  it('masks typing and checks progressively', async () => {
    const user = userEvent.setup();
    render(<DateHarness f={dv} />);
    const box = screen.getByTestId('champ-date_vente') as HTMLInputElement;
    await user.type(box, '28112026');
    expect(box.value).toBe('28/11/2026');
    expect(screen.queryByTestId('erreur-date-date_vente')).toBeNull();
    await user.clear(box);
    await user.type(box, '3');
    expect(screen.queryByTestId('erreur-date-date_vente')).toBeNull();
    await user.type(box, '2');
    expect(screen.getByTestId('erreur-date-date_vente').textContent).toBe('Le jour doit être compris entre 01 et 31.');
  });

  it.each([
    [dv, '', 'La date est obligatoire (format JJ/MM/AAAA).'],
    [optional, '', null],
    [dv, '31/04/2026', "La date 31/04/2026 n'existe pas dans le calendrier."],
    [dv, '2026-11-28', null],
  ])('leaving %s with %j', async (f, typed, msg) => {
    const user = userEvent.setup();
    render(<DateHarness f={f} />);
    const box = screen.getByTestId(`champ-${f.cle}`) as HTMLInputElement;
    await user.click(box);
    // an ISO date arrives by pasting; typing it digit by digit would mask it as JJ/MM
    if (typed.includes('-')) await user.paste(typed);
    else if (typed) await user.type(box, typed);
    await user.click(screen.getByText('ailleurs'));
    const err = screen.queryByTestId(`erreur-date-${f.cle}`);
    expect(err?.textContent ?? null).toBe(msg);
    if (typed === '2026-11-28') expect(box.value).toBe('28/11/2026');
  });

  it('opens the calendar on 29/02/2024 with the day highlighted after three blanks', async () => {
    const user = userEvent.setup();
    render(<DateHarness f={dv} initial="29/02/2024" />);
    await user.click(screen.getByTestId('calendrier-date_vente'));
    const pop = screen.getByTestId('calendrier-popover-date_vente');
    expect((screen.getByLabelText('Mois') as HTMLSelectElement).value).toBe('2');
    expect((screen.getByLabelText('Année') as HTMLSelectElement).value).toBe('2024');
    expect(pop.querySelectorAll('.cal-vide')).toHaveLength(3);
    expect(pop.querySelectorAll('.cal-jour')).toHaveLength(29);
    expect(pop.querySelector('[aria-current="date"]')?.textContent).toBe('29');
    expect(screen.getByTestId('calendrier-date_vente').getAttribute('aria-expanded')).toBe('true');
  });

  it('moves by ten years within 1920–2050 and picks a day', async () => {
    const user = userEvent.setup();
    render(<DateHarness f={dv} initial="15/06/1925" />);
    await user.click(screen.getByTestId('calendrier-date_vente'));
    await user.click(screen.getByTitle('Reculer de 10 ans'));
    expect((screen.getByLabelText('Année') as HTMLSelectElement).value).toBe('1920');
    await user.selectOptions(screen.getByLabelText('Année'), '2045');
    await user.click(screen.getByTitle('Avancer de 10 ans'));
    expect((screen.getByLabelText('Année') as HTMLSelectElement).value).toBe('2050');
    await user.click(screen.getByRole('button', { name: '7' }));
    expect((screen.getByTestId('champ-date_vente') as HTMLInputElement).value).toBe('07/06/2050');
    expect(screen.queryByTestId('calendrier-popover-date_vente')).toBeNull();
    expect((screen.getByTestId('datepicker-date_vente') as HTMLInputElement).value).toBe('2050-06-07');
  });

  it('opens on today for an invalid value; Aujourd hui clears the message', async () => {
    const user = userEvent.setup();
    const now = () => new Date(2026, 10, 28, 9, 0);
    render(<DateHarness f={dv} initial="31/02/2026" now={now} />);
    const box = screen.getByTestId('champ-date_vente');
    await user.click(box);
    await user.click(screen.getByText('ailleurs'));
    expect(screen.getByTestId('erreur-date-date_vente')).toBeTruthy();
    await user.click(screen.getByTestId('calendrier-date_vente'));
    expect((screen.getByLabelText('Mois') as HTMLSelectElement).value).toBe('11');
    await user.click(screen.getByText("Aujourd'hui"));
    expect((box as HTMLInputElement).value).toBe('28/11/2026');
    expect(screen.queryByTestId('erreur-date-date_vente')).toBeNull();
  });

  it.each(['Escape', 'Fermer', 'outside', 'button again'])('closes without a choice on %s', async (how) => {
    const user = userEvent.setup();
    render(<DateHarness f={dv} initial="29/02/2024" />);
    await user.click(screen.getByTestId('calendrier-date_vente'));
    if (how === 'Escape') await user.keyboard('{Escape}');
    else if (how === 'Fermer') await user.click(screen.getByText('Fermer'));
    else if (how === 'outside') await user.click(screen.getByText('ailleurs'));
    else await user.click(screen.getByTestId('calendrier-date_vente'));
    await waitFor(() => expect(screen.queryByTestId('calendrier-popover-date_vente')).toBeNull());
    expect((screen.getByTestId('champ-date_vente') as HTMLInputElement).value).toBe('29/02/2024');
  });

  it('takes a date from the system picker', async () => {
    const user = userEvent.setup();
    render(<DateHarness f={dv} initial="" />);
    await user.click(screen.getByTestId('calendrier-date_vente'));
    fireEvent.change(screen.getByTestId('datepicker-date_vente'), { target: { value: '2024-02-29' } });
    expect((screen.getByTestId('champ-date_vente') as HTMLInputElement).value).toBe('29/02/2024');
    expect(screen.queryByTestId('calendrier-popover-date_vente')).toBeNull();
  });

  it('selects the month segment on double click and overwrites it with typed digits', async () => {
    const user = userEvent.setup();
    render(<DateHarness f={dv} initial="28/11/2026" />);
    const box = screen.getByTestId('champ-date_vente') as HTMLInputElement;
    box.focus();
    box.setSelectionRange(4, 4);
    fireEvent.doubleClick(box);
    expect([box.selectionStart, box.selectionEnd]).toEqual([3, 5]);
    await act(async () => {
      fireEvent.keyDown(box, { key: '0' });
      fireEvent.keyDown(box, { key: '2' });
    });
    expect(box.value).toBe('28/02/2026');
  });

  it.each([
    [100, [6, 10]],
    [400, [7, 7]],
  ])('a second touch %i ms after the first selects the segment only under 320 ms', async (gap, range) => {
    let now = 1_000;
    const spy = vi.spyOn(Date, 'now').mockImplementation(() => now);
    render(<DateHarness f={dv} initial="28/11/2026" />);
    const box = screen.getByTestId('champ-date_vente') as HTMLInputElement;
    box.focus();
    box.setSelectionRange(7, 7);
    fireEvent.touchEnd(box);
    now += gap;
    fireEvent.touchEnd(box);
    await act(() => new Promise((r) => requestAnimationFrame(() => r(null))));
    expect([box.selectionStart, box.selectionEnd]).toEqual(range);
    spy.mockRestore();
  });
});
