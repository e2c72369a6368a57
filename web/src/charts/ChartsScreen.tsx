import { useMemo } from 'react';
import { MODULE1, MODULE2, MODULE3, MODULE5, type ModuleDef } from '../core/catalogue';
import { useRecordSource } from '../ui/recordSource';
import { useAccount, useNavigation } from '../ui/shellContext';
import { ChartCard, EmptyHint } from './ChartCard';
import { ChartView } from './ChartView';
import { balancesPlan, cashPlan, pondsPlan, salesPlan, stocksPlan, POND_STATUS } from './chartPlans';
import { dashboardData, MAX_ROWS } from './datasets';
import { BalancesTable, CashTable, PondsTable, SalesTable, StocksTable } from './FigureTables';
import { balancesReading, cashReading, datingNotes, pondsReading, salesReading, stocksReading } from './readings';
import { useFarmRecords } from './useFarmRecords';
import './charts.css';

export const CHARTS_TITLE = 'Graphiques de la ferme';

/** The registers as charts, each with its reading and its figures. */
export function ChartsScreen() {
  const s = useAccount();
  const { ouvrirModule } = useNavigation();
  const { records, message } = useFarmRecords(useRecordSource(), s.modeFormation);
  const data = useMemo(() => (records ? dashboardData(records, new Date()) : null), [records]);
  const plans = useMemo(
    () =>
      data && {
        ventes: salesPlan(data.ventes),
        soldes: balancesPlan(data.soldes),
        etangs: pondsPlan(data.etangs),
        stocks: stocksPlan(data.stocks),
        caisse: cashPlan(data.caisse),
      },
    [data],
  );
  const devise = s.devise;

  const hint = (m: ModuleDef) => (
    <EmptyHint
      texte={`Aucune fiche dans «\u00a0${m.nomCourt}\u00a0». ${
        s.modeFormation ? 'Saisissez une première fiche de formation.' : "Chargez les exemples depuis l'accueil ou saisissez une première fiche."
      }`}
      action={{ libelle: `Ouvrir ${m.nomCourt}`, onClick: () => ouvrirModule(m.id) }}
    />
  );
  const more = (total: number, m: ModuleDef) =>
    total > MAX_ROWS ? [`Les ${MAX_ROWS} premiers sur ${total} sont affichés ; la liste complète est dans «\u00a0${m.nomCourt}\u00a0».`] : [];

  return (
    <section className="graphiques" data-testid="ecran-graphiques">
      <h2 className="accueil-titre">{CHARTS_TITLE}</h2>
      {message && (
        <p className="message-erreur" role="alert">
          {message}
        </p>
      )}
      {!data || !plans ? (
        <p className="graphiques-chargement" role="status" data-testid="graphiques-chargement">
          Chargement des graphiques…
        </p>
      ) : (
        <div className="graphiques-grille">
          <ChartCard
            titre="Ventes par mois"
            testId="carte-ventes"
            exemples={data.ventes.exemples}
            lecture={data.ventes.vide ? undefined : salesReading(data.ventes, devise)}
            notes={datingNotes(data.ventes, ['vente', 'ventes'])}
            chiffres={!data.ventes.vide && <SalesTable d={data.ventes} devise={devise} />}
          >
            {data.ventes.vide ? (
              hint(MODULE1)
            ) : data.ventes.mois.every((m) => m.chiffre === 0 && m.kg === 0) ? (
              <EmptyHint texte="Aucune vente datée des 12 derniers mois." />
            ) : (
              <ChartView plan={plans.ventes} description={salesReading(data.ventes, devise)} testId="graphique-ventes" />
            )}
          </ChartCard>

          <ChartCard
            titre="Soldes à recouvrer"
            testId="carte-soldes"
            exemples={data.soldes.exemples}
            lecture={data.soldes.vide ? undefined : balancesReading(data.soldes, devise)}
            chiffres={!data.soldes.vide && <BalancesTable d={data.soldes} devise={devise} ouvrir={(q) => ouvrirModule(MODULE1.id, { recherche: q })} />}
          >
            {data.soldes.vide ? (
              hint(MODULE1)
            ) : data.soldes.top.length > 0 ? (
              <ChartView
                plan={plans.soldes}
                description={`${balancesReading(data.soldes, devise)} Touchez un client pour voir ses ventes.`}
                testId="graphique-soldes"
                onPick={(i) => {
                  const q = data.soldes.top[i]?.recherche;
                  if (q) ouvrirModule(MODULE1.id, { recherche: q });
                }}
              />
            ) : null}
          </ChartCard>

          <ChartCard
            titre="Étangs & bassins"
            testId="carte-etangs"
            exemples={data.etangs.exemples}
            lecture={data.etangs.vide ? undefined : pondsReading(data.etangs, devise)}
            notes={more(data.etangs.nbEtangs, MODULE2)}
            chiffres={!data.etangs.vide && <PondsTable d={data.etangs} devise={devise} />}
          >
            {data.etangs.vide ? (
              hint(MODULE2)
            ) : (
              <>
                <ChartView plan={plans.etangs} description={pondsReading(data.etangs, devise)} testId="graphique-etangs" />
                <ul className="graphique-cles" aria-label="Couleur des barres : état du cycle">
                  {Object.entries(POND_STATUS).map(([statut, couleur]) => (
                    <li key={statut}>
                      <span className="graphique-cle-couleur" style={{ background: `var(${couleur})` }} />
                      {statut}
                    </li>
                  ))}
                </ul>
              </>
            )}
          </ChartCard>

          <ChartCard
            titre="Stocks"
            testId="carte-stocks"
            exemples={data.stocks.exemples}
            lecture={data.stocks.vide ? undefined : stocksReading(data.stocks)}
            notes={more(data.stocks.nbArticles, MODULE3)}
            chiffres={!data.stocks.vide && <StocksTable d={data.stocks} />}
          >
            {data.stocks.vide ? hint(MODULE3) : <ChartView plan={plans.stocks} description={stocksReading(data.stocks)} testId="graphique-stocks" />}
          </ChartCard>

          <ChartCard
            titre="Caisse"
            testId="carte-caisse"
            exemples={data.caisse.exemples}
            lecture={data.caisse.vide ? undefined : cashReading(data.caisse, devise)}
            notes={datingNotes(data.caisse, ['opération', 'opérations'])}
            chiffres={!data.caisse.vide && <CashTable d={data.caisse} devise={devise} />}
          >
            {data.caisse.vide ? (
              hint(MODULE5)
            ) : data.caisse.mois.every((m) => m.entrees === 0 && m.sorties === 0 && m.solde === 0) ? (
              <EmptyHint texte="Aucune opération datée des 12 derniers mois." />
            ) : (
              <ChartView plan={plans.caisse} description={cashReading(data.caisse, devise)} testId="graphique-caisse" />
            )}
          </ChartCard>
        </div>
      )}
    </section>
  );
}
