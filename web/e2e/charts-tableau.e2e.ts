// The farm dashboard: every figure shown is checked against sums this test
// makes itself from the records read back out of the database.
import type { Page } from '@playwright/test';
import { expect, test } from './fixtures';
import { createOwner, violationsGraves } from './shell-outils';
import { ecrireDirect, enveloppe } from './workspace-outils';

type Rec = Record<string, unknown>;
const TABLES = { module1: 'ventes_piscicoles', module2: 'etangs_bassins', module3: 'stocks_piscicoles', module5: 'caisse_piscicole' } as const;

const jj = (d: Date) => `${String(d.getDate()).padStart(2, '0')}/${String(d.getMonth() + 1).padStart(2, '0')}/${d.getFullYear()}`;
const monthKey = (d: Date) => `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, '0')}`;
const num = (v: unknown) => {
  const x = typeof v === 'number' ? v : typeof v === 'string' && v.trim() !== '' ? Number(v) : NaN;
  return Number.isFinite(x) ? x : 0;
};
const money = (t: string) => Number(t.replace(/[^\d-]/g, ''));
const alive = (r: Rec) => r.statut !== 'Annulée';
/** Register date → "AAAA-MM", or null when it is not a real JJ/MM/AAAA date. */
const monthOf = (v: unknown) => {
  const m = typeof v === 'string' ? /^(\d{2})\/(\d{2})\/(\d{4})$/.exec(v.trim()) : null;
  if (!m) return null;
  const d = new Date(Number(m[3]), Number(m[2]) - 1, Number(m[1]));
  return d.getDate() === Number(m[1]) && d.getMonth() === Number(m[2]) - 1 ? `${m[3]}-${m[2]}` : null;
};

/** The records the dashboard should draw: no training record, the examples only while nothing else exists. */
async function lire(page: Page, table: string): Promise<Rec[]> {
  const all = await page.evaluate(async (t) => {
    const db = await new Promise<IDBDatabase>((ok, ko) => {
      const r = indexedDB.open('veldra_com_veldra_ondivo');
      r.onsuccess = () => ok(r.result);
      r.onerror = () => ko(r.error);
    });
    const rows = await new Promise<Record<string, unknown>[]>((ok, ko) => {
      const q = db.transaction(t).objectStore(t).getAll();
      q.onsuccess = () => ok(q.result as Record<string, unknown>[]);
      q.onerror = () => ko(q.error);
    });
    db.close();
    return rows;
  }, table);
  const op = all.filter((r) => r.est_formation !== true);
  const real = op.filter((r) => r.est_exemple !== true);
  return real.length > 0 ? real : op;
}

/** Cells of a figure table by row key: the row's cells after its heading. */
async function tableau(page: Page, testId: string): Promise<Map<string, string[]>> {
  const details = page.getByTestId(testId).locator('xpath=ancestor::details');
  if (!(await details.evaluate((d) => (d as HTMLDetailsElement).open))) await details.locator('summary').click();
  const rows = await page.getByTestId(testId).locator('tr[data-cle]').evaluateAll((trs) =>
    trs.map((tr) => [tr.getAttribute('data-cle') ?? '', [...tr.querySelectorAll('td')].map((td) => td.textContent ?? '')] as const),
  );
  return new Map(rows.map(([k, v]) => [k, v]));
}

const window12 = () => {
  const now = new Date();
  return Array.from({ length: 12 }, (_, i) => monthKey(new Date(now.getFullYear(), now.getMonth() - 11 + i, 1)));
};

async function checkEverything(page: Page): Promise<void> {
  await expect(page.locator('[data-testid^="graphique-"][data-dessine="oui"]')).toHaveCount(5);
  const months = window12();

  // sales by month
  const ventes = await lire(page, TABLES.module1);
  const t1 = await tableau(page, 'chiffres-ventes');
  let total = 0;
  for (const m of months) {
    const du = ventes.filter((r) => monthOf(r.date_vente) === m && alive(r));
    const ca = du.reduce((t, r) => t + num(r.montant_total), 0);
    const kg = du.filter((r) => r.unite_vente === 'Au kilogramme (kg)').reduce((t, r) => t + num(r.quantite), 0);
    total += ca;
    expect([m, money(t1.get(m)![0]), Number(t1.get(m)![1])]).toEqual([m, ca, kg]);
  }
  expect(money(t1.get('total')![0])).toBe(total);
  const undated = ventes.filter((r) => monthOf(r.date_vente) === null).length;
  if (undated > 0) await expect(page.getByTestId('carte-ventes-note').first()).toContainText(`${undated} vente`);

  // balances: the ten largest by client, and the total due
  const dus = new Map<string, number>();
  for (const r of ventes.filter(alive)) dus.set(String(r.nom_client).trim(), (dus.get(String(r.nom_client).trim()) ?? 0) + num(r.reste_a_payer));
  const t2 = await tableau(page, 'chiffres-soldes');
  const attendus = [...dus].filter(([, v]) => v > 0).sort((a, b) => b[1] - a[1]).slice(0, 10);
  for (const [client, solde] of attendus) expect([client, money(t2.get(client)![1])]).toEqual([client, solde]);
  expect(money(t2.get('total')![1])).toBe([...dus.values()].reduce((a, b) => a + b, 0));

  // ponds: biomass and the margin recomputed from the base fields
  const etangs = await lire(page, TABLES.module2);
  const t3 = await tableau(page, 'chiffres-etangs');
  const marge = (r: Rec) => num(r.biomasse_kg) * Math.max(0, num(r.prix_unitaire) - num(r.cout_revient));
  for (const r of etangs) expect([r.code_bassin, ...t3.get(String(r.code_bassin))!.slice(1).map(money)]).toEqual([r.code_bassin, num(r.biomasse_kg), marge(r)]);
  expect(t3.get('total')!.slice(1).map(money)).toEqual([etangs.reduce((t, r) => t + num(r.biomasse_kg), 0), etangs.reduce((t, r) => t + marge(r), 0)]);

  // stocks: those at or under their threshold (or marked low or out) first
  const stocks = await lire(page, TABLES.module3);
  const t4 = await tableau(page, 'chiffres-stocks');
  const alerte = (r: Rec) => num(r.stock_actuel) <= num(r.seuil_alerte) || r.statut === 'Stock bas à racheter' || r.statut === 'Rupture';
  const ordre = await page.getByTestId('chiffres-stocks').locator('tbody tr').evaluateAll((trs) => trs.map((tr) => tr.getAttribute('data-cle')));
  const nbAlertes = stocks.filter(alerte).length;
  expect(new Set(ordre.slice(0, nbAlertes))).toEqual(new Set(stocks.filter(alerte).map((r) => r.code_intrant)));
  for (const r of stocks) expect(t4.get(String(r.code_intrant))!.slice(0, 2).map(Number)).toEqual([num(r.stock_actuel), num(r.seuil_alerte)]);
  expect(t4.get('total')![0]).toBe(`${nbAlertes} sur ${stocks.length}`);

  // cash book: entries, exits and the running balance from every earlier dated operation
  const caisse = (await lire(page, TABLES.module5)).filter(alive);
  const t5 = await tableau(page, 'chiffres-caisse');
  let solde = caisse.filter((r) => (monthOf(r.date_operation) ?? '9999') < months[0]).reduce((t, r) => t + num(r.montant_entree) - num(r.montant_sortie), 0);
  expect(money(t5.get('report')![3])).toBe(solde);
  for (const m of months) {
    const du = caisse.filter((r) => monthOf(r.date_operation) === m);
    const e = du.reduce((t, r) => t + num(r.montant_entree), 0);
    const s = du.reduce((t, r) => t + num(r.montant_sortie), 0);
    solde += e - s;
    expect([m, ...t5.get(m)!.map(money)]).toEqual([m, e, s, e - s, solde]);
  }
}

test('the dashboard shows the examples, then follows written records, and opens a client\'s sales', async ({ page }) => {
  await page.setViewportSize({ width: 1280, height: 900 });
  await createOwner(page);
  await page.getByTestId('btn-graphiques-accueil').click();
  // an empty register says how to fill it, no empty axes
  await expect(page.getByTestId('carte-ventes').getByTestId('graphique-vide')).toContainText('Chargez les exemples');
  await expect(page.locator('[data-testid^="graphique-"][data-dessine]')).toHaveCount(0);

  await page.getByTestId('nav-accueil').click();
  await page.getByTestId('charger-exemples-accueil').click();
  await expect(page.getByTestId('kpi-total-fiches')).toHaveText('15');
  await page.getByTestId('nav-graphiques').click();
  await expect(page.getByTestId('carte-soldes').getByText('Exemples')).toBeVisible();
  await checkEverything(page);

  const now = new Date();
  const jour = (deltaMois: number, j: number) => jj(new Date(now.getFullYear(), now.getMonth() + deltaMois, Math.min(j, 28)));
  const vente = (id: string, date: string, client: string, quantite: number, prix: number, verse: number, extra: Rec = {}) => ({
    ...enveloppe(id, new Date().toISOString()),
    numero_bon: `OND-VT-${id}`,
    date_vente: date,
    date_livraison: date,
    nom_client: client,
    espece_produit: 'Tilapia frais (entier)',
    unite_vente: 'Au kilogramme (kg)',
    quantite,
    prix_unitaire: prix,
    montant_total: quantite * prix,
    montant_verse: verse,
    reste_a_payer: Math.max(0, quantite * prix - verse),
    mode_paiement: 'Espèces',
    statut: 'Livré / Solde dû',
    observations: '',
    ...extra,
  });
  const clients = Array.from({ length: 12 }, (_, i) => `Client ${String.fromCharCode(65 + i)}`);
  await ecrireDirect(page, TABLES.module1, [
    ...clients.map((c, i) => vente(`v${i}`, jour(-(i % 3), 1 + i), c, 10 + i, 2500, 2000 * i)),
    vente('lot', jour(0, 2), 'Écloserie Nord', 15, 10000, 0, { unite_vente: "Par lot d'alevins", espece_produit: "Lot d'alevins calibrés" }),
    vente('annulee', jour(0, 3), 'Client A', 500, 3000, 0, { statut: 'Annulée' }),
    vente('sans-date', '31/02/2026', 'Client B', 7, 2000, 0),
    vente('ancienne', jour(-14, 5), 'Client C', 3, 1000, 0),
    { ...vente('formation', jour(0, 4), 'Client Formation', 999, 9999, 0), est_formation: true },
  ]);
  await ecrireDirect(page, TABLES.module2, [
    { ...enveloppe('e1', new Date().toISOString()), code_bassin: 'ETG-T-01', designation: 'Bassin T1', type_ouvrage: 'Bassin béton — Poisson-chat', effectif_poissons: 500, biomasse_kg: '240', cout_revient: 1900, prix_unitaire: 2600, statut: 'Prêt pour vidange / Pêche' },
    { ...enveloppe('e2', new Date().toISOString()), code_bassin: 'ETG-T-02', designation: 'Bassin T2', type_ouvrage: 'Bassin béton — Poisson-chat', effectif_poissons: 300, biomasse_kg: 90, cout_revient: 3000, prix_unitaire: 2600, statut: 'Assec & Chaulage' },
  ]);
  await ecrireDirect(page, TABLES.module3, [
    { ...enveloppe('s1', new Date().toISOString()), code_intrant: 'ALI-T-1', designation: 'Granulés 2 mm', stock_actuel: 5, seuil_alerte: 5, prix_unitaire: 18000, statut: 'Disponible' },
    { ...enveloppe('s2', new Date().toISOString()), code_intrant: 'ALI-T-2', designation: 'Chaux vive', stock_actuel: 40, seuil_alerte: 5, prix_unitaire: 7000, statut: 'Disponible' },
    { ...enveloppe('s3', new Date().toISOString()), code_intrant: 'ALI-T-3', designation: 'Filet senne', stock_actuel: 9, seuil_alerte: 2, prix_unitaire: 90000, statut: 'Rupture' },
  ]);
  const op = (id: string, date: string, entree: number, sortie: number, statut = 'Validé') => ({
    ...enveloppe(id, new Date().toISOString()),
    numero_piece: `CAI-${id}`,
    date_operation: date,
    type_operation: 'Vente poissons (tilapia / silure)',
    libelle_operation: id,
    mode_paiement: 'Espèces',
    montant_entree: entree,
    montant_sortie: sortie,
    statut,
    observations: '',
  });
  await ecrireDirect(page, TABLES.module5, [
    op('c-avant', jour(-15, 10), 900000, 100000),
    op('c1', jour(-11, 3), 120000, 300000),
    op('c2', jour(-1, 8), 0, 75000),
    op('c3', jour(0, 1), 410000, 0),
    op('c-annulee', jour(0, 2), 5000000, 0, 'Annulée'),
    op('c-sans-date', '', 1000, 0),
  ]);

  // the examples stop counting once real records exist, as on the indicator cards
  await expect(page.getByTestId('carte-soldes').getByText('Exemples')).toHaveCount(0);
  await expect(page.getByTestId('chiffres-soldes').locator('tr[data-cle="autres"]')).toContainText('Autres clients (3)');
  await checkEverything(page);
  await expect(page.getByTestId('carte-ventes-note')).toContainText('1 vente sans date lisible');
  await expect(page.getByTestId('carte-caisse-note')).toContainText('1 opération sans date lisible');
  await expect(page.getByTestId('ecran-graphiques')).not.toContainText('Client Formation');
  expect(await violationsGraves(page)).toEqual([]);

  // a client of the table opens module 1 searched for that client
  await page.getByTestId('chiffres-soldes').getByRole('button', { name: 'Client L' }).click();
  await expect(page.getByTestId('module-module1')).toBeVisible();
  await expect(page.getByTestId('recherche-module1')).toHaveValue('Client L');
  await expect(page.getByText('1 élément', { exact: true })).toBeVisible();

  // so does a tap on a bar: the top one is the largest balance
  await page.getByTestId('nav-graphiques').click();
  const zone = page.getByTestId('graphique-soldes').locator('.u-over');
  const box = (await zone.boundingBox())!;
  await zone.click({ position: { x: box.width / 3, y: box.height / 20 } });
  await expect(page.getByTestId('recherche-module1')).toHaveValue('Écloserie Nord');
  await expect(page.getByText('1 élément', { exact: true })).toBeVisible();
});

test('training mode draws only the training records', async ({ page }) => {
  await page.setViewportSize({ width: 1280, height: 900 });
  await createOwner(page);
  await page.getByTestId('charger-exemples-accueil').click();
  await ecrireDirect(page, TABLES.module1, [
    {
      ...enveloppe('f1', new Date().toISOString()),
      est_formation: true,
      numero_bon: 'F-1',
      date_vente: jj(new Date()),
      nom_client: 'Apprenant',
      unite_vente: 'Au kilogramme (kg)',
      quantite: 4,
      montant_total: 8000,
      reste_a_payer: 3000,
      statut: 'Livré / Solde dû',
    },
  ]);
  await page.getByTestId('nav-formation').click();
  await page.getByTestId('formation-module1').getByRole('button', { name: "S'entraîner en mode formation" }).click();
  await page.getByTestId('nav-graphiques').click();
  const t = await tableau(page, 'chiffres-soldes');
  expect([...t.keys()]).toEqual(['Apprenant', 'total']);
  expect(money(t.get('total')![1])).toBe(3000);
  await expect(page.getByTestId('carte-etangs').getByTestId('graphique-vide')).toContainText('Aucune fiche dans «\u00a0Étangs & Bassins\u00a0»');
});

test('a slowed phone shows the loading state at once, then one chart per row', async ({ browser }) => {
  const context = await browser.newContext({ viewport: { width: 390, height: 844 }, isMobile: true, hasTouch: true, deviceScaleFactor: 2 });
  const page = await context.newPage();
  await createOwner(page);
  await page.getByTestId('charger-exemples-accueil').click();
  const cdp = await context.newCDPSession(page);
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: 6 });
  await page.getByTestId('btn-graphiques-accueil').click();
  // the screen (loading state or charts) is up before any chart is drawn
  await expect(page.getByTestId('ecran-graphiques')).toBeVisible();
  await expect(page.getByTestId('ecran-graphiques').getByText(/Chargement|Ventes par mois/).first()).toBeVisible();
  await expect(page.locator('[data-testid^="graphique-"][data-dessine="oui"]')).toHaveCount(5, { timeout: 20_000 });
  const boxes = await page.locator('.graphique-carte').evaluateAll((els) => els.map((e) => e.getBoundingClientRect()).map((r) => [Math.round(r.left), Math.round(r.right)]));
  // one per row, none wider than the screen
  expect(new Set(boxes.map((b) => b[0])).size).toBe(1);
  expect(boxes.every((b) => b[1] <= 390)).toBe(true);
  expect(await page.evaluate(() => document.documentElement.scrollWidth)).toBeLessThanOrEqual(390);
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: 1 });
  await context.close();
});
