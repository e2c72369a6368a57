// The figures behind each chart, as real tables (the chart's accessible form).
import { formatMontant } from '../core/money';
import type { BalancesData, CashData, PondsData, SalesData, StocksData } from './datasets';
import { shortMonthLabel } from './months';

const num = (v: number) => String(Math.round(v * 100) / 100);

export function SalesTable({ d, devise }: { d: SalesData; devise: string }) {
  const sum = (f: (m: SalesData['mois'][number]) => number) => d.mois.reduce((t, m) => t + f(m), 0);
  return (
    <table className="tableau graphique-table" data-testid="chiffres-ventes">
      <caption className="visuellement-cache">Ventes par mois sur les 12 derniers mois</caption>
      <thead>
        <tr>
          <th scope="col">Mois</th>
          <th scope="col">Chiffre d'affaires</th>
          <th scope="col">Kg vendus</th>
          <th scope="col">Lots d'alevins</th>
        </tr>
      </thead>
      <tbody>
        {d.mois.map((m) => (
          <tr key={m.cle} data-cle={m.cle}>
            <th scope="row">{shortMonthLabel(m)}</th>
            <td className="nombre">{formatMontant(m.chiffre, devise)}</td>
            <td className="nombre">{num(m.kg)}</td>
            <td className="nombre">{num(m.lots)}</td>
          </tr>
        ))}
      </tbody>
      <tfoot>
        <tr data-cle="total">
          <th scope="row">Total 12 mois</th>
          <td className="nombre">{formatMontant(sum((m) => m.chiffre), devise)}</td>
          <td className="nombre">{num(sum((m) => m.kg))}</td>
          <td className="nombre">{num(sum((m) => m.lots))}</td>
        </tr>
      </tfoot>
    </table>
  );
}

export function BalancesTable({ d, devise, ouvrir }: { d: BalancesData; devise: string; ouvrir(recherche: string): void }) {
  return (
    <table className="tableau graphique-table" data-testid="chiffres-soldes">
      <caption className="visuellement-cache">Soldes à recouvrer par client</caption>
      <thead>
        <tr>
          <th scope="col">Client</th>
          <th scope="col">Ventes</th>
          <th scope="col">Solde à payer</th>
        </tr>
      </thead>
      <tbody>
        {d.top.map((c) => (
          <tr key={c.client} data-cle={c.client}>
            <th scope="row">
              {c.recherche !== null ? (
                <button type="button" className="lien-tableau" title="Voir ses ventes" onClick={() => ouvrir(c.recherche!)}>
                  {c.client}
                </button>
              ) : (
                c.client
              )}
            </th>
            <td className="nombre">{c.ventes}</td>
            <td className="nombre">{formatMontant(c.solde, devise)}</td>
          </tr>
        ))}
        {d.nbClients > d.top.length && (
          <tr data-cle="autres">
            <th scope="row">{`Autres clients (${d.nbClients - d.top.length})`}</th>
            <td />
            <td className="nombre">{formatMontant(d.autres, devise)}</td>
          </tr>
        )}
      </tbody>
      <tfoot>
        <tr data-cle="total">
          <th scope="row">Total à recouvrer</th>
          <td />
          <td className="nombre">{formatMontant(d.total, devise)}</td>
        </tr>
      </tfoot>
    </table>
  );
}

export function PondsTable({ d, devise }: { d: PondsData; devise: string }) {
  return (
    <table className="tableau graphique-table" data-testid="chiffres-etangs">
      <caption className="visuellement-cache">Biomasse et marge potentielle par étang ou bassin</caption>
      <thead>
        <tr>
          <th scope="col">Étang / bassin</th>
          <th scope="col">État cycle</th>
          <th scope="col">Biomasse (kg)</th>
          <th scope="col">Marge potentielle</th>
        </tr>
      </thead>
      <tbody>
        {d.etangs.map((e) => (
          <tr key={e.id || e.code} data-cle={e.code} className={e.pret ? 'graphique-ligne-pret' : undefined}>
            <th scope="row">{e.pret ? `★ ${e.code || e.designation}` : e.code || e.designation}</th>
            <td>{e.statut}</td>
            <td className="nombre">{num(e.biomasse)}</td>
            <td className="nombre">{formatMontant(e.marge, devise)}</td>
          </tr>
        ))}
      </tbody>
      <tfoot>
        <tr data-cle="total">
          <th scope="row">{`Total (${d.nbEtangs})`}</th>
          <td />
          <td className="nombre">{num(d.biomasseTotale)}</td>
          <td className="nombre">{formatMontant(d.margeTotale, devise)}</td>
        </tr>
      </tfoot>
    </table>
  );
}

export function StocksTable({ d }: { d: StocksData }) {
  return (
    <table className="tableau graphique-table" data-testid="chiffres-stocks">
      <caption className="visuellement-cache">Stock de chaque référence et son seuil d'alerte</caption>
      <thead>
        <tr>
          <th scope="col">Référence</th>
          <th scope="col">Stock</th>
          <th scope="col">Seuil</th>
          <th scope="col">État</th>
        </tr>
      </thead>
      <tbody>
        {d.articles.map((a) => (
          <tr key={a.id || a.code} data-cle={a.code} className={a.alerte ? 'graphique-ligne-marquee' : undefined}>
            <th scope="row">{a.designation || a.code}</th>
            <td className="nombre">{num(a.stock)}</td>
            <td className="nombre">{num(a.seuil)}</td>
            <td>{a.alerte ? 'À racheter' : 'Suffisant'}</td>
          </tr>
        ))}
      </tbody>
      <tfoot>
        <tr data-cle="total">
          <th scope="row">{`Sous le seuil ou en rupture`}</th>
          <td className="nombre" colSpan={3}>{`${d.nbAlertes} sur ${d.nbArticles}`}</td>
        </tr>
      </tfoot>
    </table>
  );
}

export function CashTable({ d, devise }: { d: CashData; devise: string }) {
  const sum = (f: (m: CashData['mois'][number]) => number) => d.mois.reduce((t, m) => t + f(m), 0);
  return (
    <table className="tableau graphique-table" data-testid="chiffres-caisse">
      <caption className="visuellement-cache">Entrées, sorties et solde cumulé de la caisse par mois</caption>
      <thead>
        <tr>
          <th scope="col">Mois</th>
          <th scope="col">Entrées</th>
          <th scope="col">Sorties</th>
          <th scope="col">Résultat</th>
          <th scope="col">Solde cumulé</th>
        </tr>
      </thead>
      <tbody>
        <tr data-cle="report">
          <th scope="row">Report antérieur</th>
          <td />
          <td />
          <td />
          <td className="nombre">{formatMontant(d.soldeOuverture, devise)}</td>
        </tr>
        {d.mois.map((m) => (
          <tr key={m.cle} data-cle={m.cle}>
            <th scope="row">{shortMonthLabel(m)}</th>
            <td className="nombre">{formatMontant(m.entrees, devise)}</td>
            <td className="nombre">{formatMontant(m.sorties, devise)}</td>
            <td className="nombre">{formatMontant(m.net, devise)}</td>
            <td className="nombre">{formatMontant(m.solde, devise)}</td>
          </tr>
        ))}
      </tbody>
      <tfoot>
        <tr data-cle="total">
          <th scope="row">Total 12 mois</th>
          <td className="nombre">{formatMontant(sum((m) => m.entrees), devise)}</td>
          <td className="nombre">{formatMontant(sum((m) => m.sorties), devise)}</td>
          <td className="nombre">{formatMontant(sum((m) => m.net), devise)}</td>
          <td className="nombre">{formatMontant(d.mois[d.mois.length - 1].solde, devise)}</td>
        </tr>
      </tfoot>
    </table>
  );
}
