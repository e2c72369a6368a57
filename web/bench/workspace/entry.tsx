// The module workspace inside a minimal shell, with timing hooks for run.mjs.
import { StrictMode, useState } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { flushSync } from 'react-dom';
import { moduleParId } from '../../src/core/catalogue';
import { closeDb, getDb } from '../../src/core/db';
import { countByModule, readTable } from '../../src/core/records';
import { byNewestChange, sortRecords } from '../../src/workspace/module/listRules';
import { ModuleScreen } from '../../src/workspace/module/ModuleScreen';
import { fakeShell, ShellProviders } from '../../src/ui/testShell';
import '../../src/ui/theme.css';

const MODULE = moduleParId('module1')!;
const CLIENTS = ['Maman Solange', 'Nganda La Rivière', 'Écloserie Djoumouna', 'Braiserie du Port', 'Mama Ngalula', 'Hôtel Olympic', 'Ferme de l’Alima', 'Marché Total'];

const shell = fakeShell('proprietaire', { compte: { id: 'b', identifiant: 'bench', nom_affiche: 'Bench', nom_complet: 'Bench', role: 'proprietaire', sel_hex: '', pin_hash_hex: '', actif: true, cree_le: '' }, modules: [MODULE] });

/** Writes `n` sales in one transaction (the fixture, not what is measured). */
async function fill(n: number): Promise<number> {
  const db = await getDb();
  const tx = db.transaction(MODULE.table, 'readwrite');
  const store = tx.objectStore(MODULE.table);
  const base = Date.parse('2026-01-01T00:00:00.000Z');
  for (let i = 0; i < n; i++) {
    const q = 10 + (i % 90);
    const p = 1500 + ((i * 37) % 20) * 100;
    const t = new Date(base + i * 61_000).toISOString();
    void store.put({
      id: `bench-${i}`,
      numero_bon: `OND-VT-${String(i).padStart(5, '0')}`,
      date_vente: `${String(1 + (i % 28)).padStart(2, '0')}/${String(1 + (i % 12)).padStart(2, '0')}/${2020 + (i % 7)}`,
      date_livraison: '28/11/2026',
      nom_client: `${CLIENTS[i % CLIENTS.length]} ${i % 97}`,
      espece_produit: MODULE.champs[4].options![i % 5],
      unite_vente: MODULE.champs[5].options![i % 4],
      quantite: q,
      prix_unitaire: p,
      montant_total: q * p,
      montant_verse: (q * p) / 2,
      reste_a_payer: (q * p) / 2,
      mode_paiement: 'Espèces',
      statut: MODULE.champs[12].options![i % 4],
      observations: `Récolte étang E${i % 9} ; glace ${i % 5} barres`,
      op_uuid: `op-${i}`,
      version_enregistrement: 1,
      cree_le: t,
      modifie_le: t,
      est_exemple: false,
      est_formation: false,
    });
  }
  await tx.done;
  // Written behind the data core's back: start afresh, then count as start-up does.
  await closeDb();
  await countByModule();
  return n;
}

let root: Root | null = null;
const host = document.getElementById('root')!;

function App() {
  const [n] = useState(0);
  return (
    <ShellProviders value={shell}>
      <ModuleScreen key={n} module={MODULE} />
    </ShellProviders>
  );
}

/** Resolves after the next frame has been laid out and painted. */
const painted = () => new Promise<void>((r) => requestAnimationFrame(() => setTimeout(r, 0)));

async function until(test: () => boolean, limitMs = 20_000): Promise<void> {
  const start = performance.now();
  while (!test()) {
    if (performance.now() - start > limitMs) throw new Error('délai dépassé');
    await new Promise((r) => setTimeout(r, 0));
  }
}

const rows = () => host.querySelectorAll('[data-testid="liste-module1"] tbody tr[data-ligne]');

/** `cold`: a new connection, so nothing of the tables is in memory yet. */
async function open(cold: boolean): Promise<number> {
  root?.unmount();
  if (cold) await closeDb();
  host.replaceChildren();
  await painted();
  const t0 = performance.now();
  root = createRoot(host);
  flushSync(() =>
    root!.render(
      <StrictMode>
        <App />
      </StrictMode>,
    ),
  );
  await until(() => rows().length > 0);
  await painted();
  return performance.now() - t0;
}

function typeInSearch(text: string): void {
  const input = host.querySelector<HTMLInputElement>('[data-testid="recherche-module1"]')!;
  Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!.call(input, text);
  input.dispatchEvent(new Event('input', { bubbles: true }));
}

async function keystroke(text: string): Promise<{ ms: number; shown: number }> {
  const t0 = performance.now();
  typeInSearch(text);
  await painted();
  const ms = performance.now() - t0;
  const count = host.querySelector('.mod-compte')?.textContent ?? '';
  return { ms, shown: Number.parseInt(count, 10) };
}

async function sortClick(label: RegExp): Promise<number> {
  const button = [...host.querySelectorAll<HTMLButtonElement>('.mod-entete-bouton')].find((b) => label.test(b.textContent ?? ''))!;
  const before = rows()[0]?.textContent;
  const t0 = performance.now();
  button.click();
  await until(() => rows()[0]?.textContent !== before);
  await painted();
  return performance.now() - t0;
}

async function openRecord(index: number): Promise<number> {
  const button = [...rows()][index]?.querySelector<HTMLButtonElement>('.mod-actions-ligne .btn');
  const t0 = performance.now();
  button!.click();
  await until(() => !!host.querySelector('[data-testid="fiche-module1"]'));
  await painted();
  const ms = performance.now() - t0;
  [...host.querySelectorAll<HTMLButtonElement>('button')].find((b) => b.textContent === 'Retour à la liste')!.click();
  await until(() => rows().length > 0);
  await painted();
  return ms;
}

/** The parts of an opening that are not drawing: reading the table (from memory or, `cold`, the database), then ordering it. */
async function read(cold: boolean): Promise<{ read: number; order: number }> {
  if (cold) await closeDb();
  await getDb();
  const t0 = performance.now();
  const r = await readTable(MODULE.table);
  const t1 = performance.now();
  sortRecords(byNewestChange(r.enregistrements), MODULE, 'date_vente', 'desc');
  return { read: t1 - t0, order: performance.now() - t1 };
}

Object.assign(globalThis, { veldraBench: { fill, open, keystroke, sortClick, openRecord, read } });
