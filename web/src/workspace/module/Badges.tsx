import { badgeColour } from './compact';

export function StatusBadge({ statut }: { statut: string }) {
  return <span className={`mod-badge mod-badge-${badgeColour(statut)}`}>{statut}</span>;
}

/** Grey marker in front of an example record's first cell. */
export function ExampleBadge({ short = false }: { short?: boolean }) {
  return <span className="mod-badge mod-badge-exemple">{short ? 'EX' : 'EXEMPLE'}</span>;
}
