import { useMemo, type FormEvent } from 'react';
import type { ModuleDef, Valeurs } from '../../core/catalogue';
import { fieldPresentation, phonePairing } from '../../core/fieldLabels';
import { DEFAULT_GRID_ENTRY, formGrid, type GridEntry } from '../../documents/formGrid';
import { FieldControl } from '../../ui/controls/FieldControl';

interface Props {
  module: ModuleDef;
  values: Valeurs;
  errors: Readonly<Record<string, string>>;
  devise: string;
  isNew: boolean;
  /** The save is running: the button waits for it. */
  saving: boolean;
  showTraining: boolean;
  focusedNumeric: string | null;
  onNumericFocus(cle: string | null): void;
  onChange(cle: string, value: unknown): void;
  onTrain(): void;
  onCancel(): void;
  onSubmit(): void;
}

/** The record form: fields laid out by the form grid, each with its control. */
export function RecordForm(p: Props) {
  const { module, devise } = p;
  const layout = useMemo(() => {
    const grid = formGrid(module.champs);
    const pairs = phonePairing(module.champs, devise);
    const rows: Array<Array<{ cle: string; entry: GridEntry }>> = [];
    for (const f of module.champs) {
      const entry = grid[f.cle] ?? { cle: f.cle, ...DEFAULT_GRID_ENTRY };
      (rows[entry.ligneIndex] ??= []).push({ cle: f.cle, entry });
    }
    const presentations = Object.fromEntries(module.champs.map((f) => [f.cle, fieldPresentation(f, devise)]));
    return { rows: rows.filter(Boolean), pairs, presentations };
  }, [module, devise]);
  const byKey = useMemo(() => new Map(module.champs.map((f) => [f.cle, f])), [module]);

  const submit = (e: FormEvent) => {
    e.preventDefault();
    p.onSubmit();
  };

  return (
    <form className="carte mod-formulaire" onSubmit={submit} noValidate>
      <div className="mod-formulaire-tete">
        <h3 className="carte-titre">{`${p.isNew ? 'Enregistrer' : 'Modifier'} — ${module.objetCentral}`}</h3>
        {p.showTraining ? (
          <button type="button" className="btn mod-btn-petit" onClick={p.onTrain}>
            S'entraîner sur ce formulaire
          </button>
        ) : null}
      </div>
      <div className="mod-grille">
        {layout.rows.map((row, i) => (
          <div className="mod-rangee" key={i}>
            {row.map(({ cle, entry }) => {
              const field = byKey.get(cle)!;
              const gutters = (row.length - 1) * 6;
              return (
                <div
                  key={cle}
                  className="mod-cellule"
                  data-profil={entry.profil}
                  data-type={field.type}
                  data-tel={layout.pairs[cle] ?? 'full'}
                  style={{ ['--largeur' as string]: `calc((100% - ${gutters}px) * ${entry.pourcentage / 100})` }}
                >
                  <FieldControl
                    field={field}
                    presentation={layout.presentations[cle]}
                    value={p.values[cle]}
                    error={p.errors[cle]}
                    devise={devise}
                    onChange={p.onChange}
                    focusedNumeric={p.focusedNumeric}
                    onNumericFocus={p.onNumericFocus}
                  />
                </div>
              );
            })}
          </div>
        ))}
      </div>
      <div className="mod-formulaire-actions">
        <button type="button" className="btn" onClick={p.onCancel}>
          Annuler
        </button>
        <button type="submit" className="btn btn-primaire" data-testid="bouton-enregistrer" disabled={p.saving}>
          {p.isNew ? 'Enregistrer' : 'Mettre à jour'}
        </button>
      </div>
    </form>
  );
}
