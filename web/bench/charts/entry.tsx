// The farm dashboard inside a minimal shell, with timing hooks for run.mjs.
import { StrictMode } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { ChartsScreen } from '../../src/charts/ChartsScreen';
import { loadDrawing } from '../../src/charts/ChartView';
import { balancesData, cashData, dashboardData, pondsData, salesData, stocksData, type FarmRecords } from '../../src/charts/datasets';
import { MODULES, rafraichirCalcules, type ModuleDef, type Valeurs } from '../../src/core/catalogue';
import { getDb } from '../../src/core/db';
import { readTable } from '../../src/core/records';
import { fakeShell, ShellProviders } from '../../src/ui/testShell';
import '../../src/ui/theme.css';

const shell = fakeShell('proprietaire', { compte: { id: 'b', identifiant: 'bench', nom_affiche: 'Bench', nom_complet: 'Bench', role: 'proprietaire', sel_hex: '', pin_hash_hex: '', actif: true, cree_le: '' }, modules: MODULES });

const CLIENTS = ['Maman Solange', 'Nganda La Rivière', 'Écloserie Djoumouna', 'Braiserie du Port', 'Mama Ngalula', 'Hôtel Olympic'];

/** A plausible record of module `m`, number `i`: every option, dates over the last two years, some undated. */
function record(m: ModuleDef, i: number, today: Date): Valeurs {
  const v: Valeurs = {};
  for (const f of m.champs) {
    if (f.type === 'date') {
      const d = new Date(today.getFullYear(), today.getMonth() - (i % 24), 1 + (i % 28));
      v[f.cle] = i % 500 === 7 ? 'à dater' : `${String(d.getDate()).padStart(2, '0')}/${String(d.getMonth() + 1).padStart(2, '0')}/${d.getFullYear()}`;
    } else if (f.options) v[f.cle] = f.options[(i * 7 + f.cle.length) % f.options.length];
    else if (f.type === 'entier' || f.type === 'montant') v[f.cle] = 1 + ((i * 37 + f.cle.length * 11) % 400) * (f.type === 'montant' ? 250 : 1);
    else v[f.cle] = f.cle === 'nom_client' ? `${CLIENTS[i % CLIENTS.length]} ${i % 211}` : `${f.cle} ${i}`;
  }
  if (i % 50 === 3) v.statut = 'Annulée';
  return rafraichirCalcules(m, v);
}

async function fill(n: number): Promise<void> {
  const db = await getDb();
  const today = new Date();
  const base = Date.parse('2026-01-01T00:00:00.000Z');
  for (const m of MODULES) {
    const tx = db.transaction(m.table, 'readwrite');
    for (let i = 0; i < n; i++) {
      const t = new Date(base + i * 61_000).toISOString();
      void tx.objectStore(m.table).put({ id: `${m.id}-${i}`, op_uuid: `op-${m.id}-${i}`, version_enregistrement: 1, cree_le: t, modifie_le: t, est_exemple: false, est_formation: false, ...record(m, i, today) });
    }
    await tx.done;
  }
}

async function farm(): Promise<FarmRecords> {
  const out: Record<string, Valeurs[]> = {};
  for (const m of MODULES) out[m.id] = (await readTable(m.table)).enregistrements;
  return out;
}

/** Milliseconds to compute the five datasets from records in memory. */
async function compute(): Promise<number> {
  const r = await farm();
  const t0 = performance.now();
  const d = dashboardData(r, new Date());
  const ms = performance.now() - t0;
  if (d.ventes.mois.length !== 12) throw new Error('données incomplètes');
  return ms;
}

/** Milliseconds of each dataset alone. */
async function computeParts(): Promise<Record<string, number>> {
  const r = await farm();
  const today = new Date();
  const time = (f: () => unknown) => {
    const t0 = performance.now();
    f();
    return performance.now() - t0;
  };
  return {
    ventes: time(() => salesData(r.module1, today)),
    soldes: time(() => balancesData(r.module1)),
    etangs: time(() => pondsData(r.module2)),
    stocks: time(() => stocksData(r.module3)),
    caisse: time(() => cashData(r.module5, today)),
  };
}

let root: Root | null = null;

/** Milliseconds from drawing the screen to its first content (loading state or charts) and to its five charts drawn. */
async function open(): Promise<{ first: number; drawn: number }> {
  root?.unmount();
  document.getElementById('root')!.replaceChildren();
  await new Promise((r) => setTimeout(r, 30));
  const host = document.getElementById('root')!;
  const t0 = performance.now();
  root = createRoot(host);
  root.render(
    <StrictMode>
      <ShellProviders value={shell}>
        <div className="app-racine classe-bureau" style={{ width: 1000 }}>
          <ChartsScreen />
        </div>
      </ShellProviders>
    </StrictMode>,
  );
  let first = 0;
  await new Promise<void>((resolve) => {
    const check = () => {
      if (!first && host.querySelector('[data-testid="ecran-graphiques"]')) first = performance.now() - t0;
      if (host.querySelectorAll('[data-dessine="oui"]').length === 5) resolve();
      else requestAnimationFrame(check);
    };
    check();
  });
  // the frame the charts were painted in
  await new Promise((r) => requestAnimationFrame(() => r(null)));
  return { first, drawn: performance.now() - t0 };
}

Object.assign(globalThis, { veldraBench: { fill, compute, computeParts, open, preload: () => loadDrawing().then(() => true) } });
