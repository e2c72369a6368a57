// The one-line French reading under each chart and the notes on records the
// chart cannot place.
import { formatMontant } from '../core/money';
import type { BalancesData, CashData, PondsData, SalesData, StocksData } from './datasets';
import { longMonthLabel } from './months';

const plural = (nb: number, one: string, many: string) => `${nb} ${nb > 1 ? many : one}`;
const capital = (s: string) => s.charAt(0).toUpperCase() + s.slice(1);

/** "+18 %", "−4 %", "0 %". */
export function signedPercent(p: number): string {
  return p > 0 ? `+${p} %` : p < 0 ? `−${-p} %` : '0 %';
}

export function salesReading(d: SalesData, devise: string): string {
  const m = d.mois[d.mois.length - 1];
  const head = `${capital(longMonthLabel(m))} : ${formatMontant(d.aDate.courant, devise)} au ${d.aDate.jour}`;
  if (d.aDate.variation === null) return `${head}, aucune vente le mois précédent à la même date.`;
  return `${head}, ${signedPercent(d.aDate.variation)} sur le mois précédent à date.`;
}

export function balancesReading(d: BalancesData, devise: string): string {
  if (d.total <= 0) return 'Aucun solde à recouvrer : toutes les ventes sont réglées.';
  const lead = d.top[0];
  return `${formatMontant(d.total, devise)} à recouvrer auprès de ${plural(d.nbClients, 'client', 'clients')} ; le plus gros solde : ${lead.client} (${formatMontant(lead.solde, devise)}).`;
}

export function pondsReading(d: PondsData, devise: string): string {
  const ready = d.nbPrets === 0 ? 'aucun prêt pour la pêche' : `${plural(d.nbPrets, 'prêt', 'prêts')} pour vidange / pêche`;
  return `${plural(d.nbEtangs, 'étang ou bassin', 'étangs ou bassins')}, ${d.biomasseTotale} kg de biomasse, marge potentielle ${formatMontant(d.margeTotale, devise)} ; ${ready}.`;
}

export function stocksReading(d: StocksData): string {
  if (d.nbAlertes === 0) return `Aucune des ${plural(d.nbArticles, 'référence', 'références')} n'est sous son seuil d'alerte.`;
  return `${plural(d.nbAlertes, 'référence', 'références')} sur ${d.nbArticles} au seuil d'alerte, en dessous ou en rupture : à racheter en priorité.`;
}

export function cashReading(d: CashData, devise: string): string {
  const last = d.mois[d.mois.length - 1];
  const year = d.mois.reduce((t, m) => t + m.net, 0);
  return `Solde cumulé fin ${longMonthLabel(last)} : ${formatMontant(last.solde, devise)} ; résultat des 12 derniers mois : ${formatMontant(year, devise)}.`;
}

/** Notes on dated records the window leaves out; empty when every record is placed. */
export function datingNotes(d: { sansDate: number; apres: number }, what: [string, string]): string[] {
  const notes: string[] = [];
  if (d.sansDate > 0) notes.push(`${plural(d.sansDate, what[0], what[1])} sans date lisible (JJ/MM/AAAA), non ${d.sansDate > 1 ? 'placées' : 'placée'} sur le graphique.`);
  if (d.apres > 0) notes.push(`${plural(d.apres, what[0], what[1])} datée${d.apres > 1 ? 's' : ''} après ce mois, non ${d.apres > 1 ? 'placées' : 'placée'} sur le graphique.`);
  return notes;
}
