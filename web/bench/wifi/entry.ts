// Page-side half of the Wi-Fi owner benchmark: the owner's exchange over the
// real host's commands (bridged by run.mjs), with timing hooks on `window`.
import { MODULES } from '../../src/core/catalogue';
import { getDb } from '../../src/core/db';
import { structureParDefaut } from '../../src/core/identity';
import type { Compte } from '../../src/security/accounts';
import { createCollaborator } from '../../src/team/team';
import { createWifiExchange } from '../../src/sharing/exchange';
import { pushSnapshot, statutParDefaut, pullMutations } from '../../src/sharing/host';
import { buildSnapshot } from '../../src/sharing/snapshot';
import { toggleSharing } from '../../src/sharing/toggle';

const memoire = () => ({ invitations: [], structure: structureParDefaut() });
const echange = createWifiExchange(memoire);

function valeur(type: string, options: readonly string[] | undefined, i: number): unknown {
  switch (type) {
    case 'entier':
    case 'montant':
    case 'calcule':
      return 1000 + ((i * 37) % 5000);
    case 'date':
      return `${String(1 + (i % 28)).padStart(2, '0')}/${String(1 + (i % 12)).padStart(2, '0')}/2026`;
    case 'select':
    case 'statut':
      return options?.[i % options.length] ?? '';
    case 'textarea':
      return `Observation ${i} : pesée faite au bord de l'étang, poissons en bonne santé.`;
    default:
      return `Valeur ${i} — Maman Solange`;
  }
}

/** Writes `n` records spread over the five modules (the fixture, not what is measured). */
async function fill(n: number): Promise<number> {
  const db = await getDb();
  const tx = db.transaction(MODULES.map((m) => m.table), 'readwrite');
  const t = '2026-11-28T09:15:02.123Z';
  for (let i = 0; i < n; i++) {
    const m = MODULES[i % MODULES.length];
    const r: Record<string, unknown> = { id: `bench-${i}`, op_uuid: `op-${i}`, version_enregistrement: 1, cree_le: t, modifie_le: t, est_exemple: false, est_formation: false };
    for (const c of m.champs) r[c.cle] = valeur(c.type, c.options, i);
    void tx.objectStore(m.table).put(r);
  }
  await tx.done;
  return n;
}

async function creerCollab(identifiant: string, motDePasse: string, pin: string): Promise<Compte> {
  const r = await createCollaborator(
    { nomComplet: 'Banc Essai', identifiant, motDePasse, pin, role: 'operateur', telephoneWhatsapp: '' },
    [],
    { utilisateur: 'bench', base: '', invitations: [] },
  );
  if (!r.ok) throw new Error(r.message);
  return r.compte;
}

let statut = statutParDefaut();
async function demarrer(): Promise<string> {
  const r = await toggleSharing(statut, 'bench', memoire(), echange);
  if (!r.ok) throw new Error(r.message);
  statut = r.statut;
  return statut.url_base;
}

/** One exchange timed, and its parts timed apart. `force` sends the snapshot even when unchanged. */
async function exchange(force: boolean): Promise<Record<string, number | boolean>> {
  if (force) echange.oublierPousse();
  const t0 = performance.now();
  const r = await echange.echanger();
  const total = performance.now() - t0;
  if (!r.ok) throw new Error(r.message);
  return { total, pousse: r.pousse };
}

async function parts(): Promise<Record<string, number>> {
  const t0 = performance.now();
  await pullMutations();
  const t1 = performance.now();
  const s = await buildSnapshot(memoire());
  const t2 = performance.now();
  await pushSnapshot(s.json);
  const t3 = performance.now();
  return { pull: t1 - t0, build: t2 - t1, push: t3 - t2, snapshotKB: Math.round(s.json.length / 1024) };
}

// The 2-second loop of the owner's page.
let minuterie: ReturnType<typeof setInterval> | null = null;
const table = MODULES[0].table;
function boucle(sansReutilisation: boolean): void {
  arreterBoucle();
  minuterie = setInterval(() => {
    if (sansReutilisation) echange.oublierPousse();
    void echange.echanger();
  }, 2000);
}

/** Resolves with the instant (epoch ms) the record is first seen in the database, polled every 10 ms. */
async function arrivee(id: string): Promise<number> {
  const db = await getDb();
  for (let i = 0; i < 1000; i++) {
    if ((await db.getKey(table, id)) !== undefined) return Date.now();
    await new Promise((r) => setTimeout(r, 10));
  }
  throw new Error(`${id} never reached the owner's database`);
}
function arreterBoucle(): void {
  if (minuterie) clearInterval(minuterie);
  minuterie = null;
}

(globalThis as unknown as { veldraBench: unknown }).veldraBench = { fill, creerCollab, demarrer, exchange, parts, boucle, arreterBoucle, arrivee, table };
