import { useId, type ReactNode } from 'react';

interface Props {
  titre: string;
  testId: string;
  /** The one-line reading under the chart. */
  lecture?: string;
  notes?: readonly string[];
  /** Drawn from example records only. */
  exemples?: boolean;
  children: ReactNode;
  /** The figures behind the chart: a table, folded. */
  chiffres?: ReactNode;
}

/** A dashboard card: title, chart, its reading, notes, and the figures on demand. */
export function ChartCard({ titre, testId, lecture, notes = [], exemples, children, chiffres }: Props) {
  const id = useId();
  return (
    <section className="carte graphique-carte" aria-labelledby={id} data-testid={testId}>
      <h3 className="carte-titre graphique-titre" id={id}>
        {titre}
        {exemples && <span className="badge graphique-badge-exemples">Exemples</span>}
      </h3>
      {children}
      {lecture && (
        <p className="graphique-lecture" data-testid={`${testId}-lecture`}>
          {lecture}
        </p>
      )}
      {notes.map((t) => (
        <p key={t} className="graphique-note" data-testid={`${testId}-note`}>
          {t}
        </p>
      ))}
      {chiffres && (
        <details className="graphique-chiffres">
          <summary>Voir les chiffres</summary>
          {/* a wide table scrolls sideways on phones: the keyboard must reach it too */}
          <div className="tableau-cadre" tabIndex={0} role="region" aria-label={`Chiffres : ${titre}`}>
            {chiffres}
          </div>
        </details>
      )}
    </section>
  );
}

/** A register with nothing to draw: how to fill it, instead of empty axes. */
export function EmptyHint({ texte, action }: { texte: string; action?: { libelle: string; onClick(): void } }) {
  return (
    <div className="graphique-vide" data-testid="graphique-vide">
      <p>{texte}</p>
      {action && (
        <button type="button" className="btn" onClick={action.onClick}>
          {action.libelle}
        </button>
      )}
    </div>
  );
}
