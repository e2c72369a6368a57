// Shared steps of the documents' browser tests.
import { execFileSync } from 'node:child_process';
import { expect, type Page } from '@playwright/test';
import { ecrireDirect, enveloppe } from './workspace-outils';

/** Puts `n` sales straight into the device's database and tells the open application. */
export async function insererVentes(page: Page, n: number): Promise<void> {
  const t = Date.parse('2026-11-01T08:00:00.000Z');
  const fiches = Array.from({ length: n }, (_, k) => {
    const i = k + 1;
    return {
      ...enveloppe(`vente-${String(i).padStart(4, '0')}`, new Date(t + i * 60_000).toISOString()),
      numero_bon: `OND-VT-${String(i).padStart(4, '0')}`,
      date_vente: '20/11/2026',
      date_livraison: '21/11/2026',
      nom_client: `Client ${i}`,
      espece_produit: 'Tilapia frais (entier)',
      unite_vente: 'Au kilogramme (kg)',
      quantite: 10,
      prix_unitaire: 2500,
      montant_total: 25000,
      montant_verse: 20000,
      reste_a_payer: 5000,
      mode_paiement: 'Espèces',
      statut: 'Livré / Solde dû',
      observations: '',
    };
  });
  await ecrireDirect(page, 'ventes_piscicoles', fiches);
}

/** Page size and count of a PDF file, as poppler reads it. */
export function infosPdf(chemin: string): { pages: number; taille: string } {
  const out = execFileSync('pdfinfo', [chemin], { encoding: 'utf8' });
  return { pages: Number(/^Pages:\s+(\d+)/m.exec(out)?.[1]), taille: /^Page size:\s+(.*?) pts/m.exec(out)?.[1] ?? '' };
}

export const textePdf = (chemin: string): string => execFileSync('pdftotext', ['-layout', chemin, '-'], { encoding: 'utf8' });

/** A fake desktop bridge that records every command and answers it; saved files come back under /docs. */
export async function pontEnregistreur(page: Page): Promise<void> {
  await page.addInitScript(() => {
    const appels: { cmd: string; args: Record<string, unknown> }[] = [];
    (window as unknown as { __appels: typeof appels }).__appels = appels;
    (window as unknown as { veldraHote: unknown }).veldraHote = Object.freeze({
      invoke: async (cmd: string, args: Record<string, unknown> = {}) => {
        appels.push({ cmd, args });
        if (cmd === 'enregistrer_fichier_local') return `/docs/${String(args.nomFichier)}`;
        if (cmd === 'ouvrir_url_externe') return null;
        throw new Error(`Commande inconnue : ${cmd}`);
      },
    });
  });
}

export async function appels(page: Page): Promise<{ cmd: string; args: Record<string, unknown> }[]> {
  return page.evaluate(() => (window as unknown as { __appels: { cmd: string; args: Record<string, unknown> }[] }).__appels);
}

/** Loads the examples from the home screen and waits until all fifteen are counted. */
export async function loadExamples(page: Page): Promise<void> {
  await page.getByTestId('charger-exemples-accueil').click();
  await expect(page.getByTestId('kpi-total-fiches')).toHaveText('15', { timeout: 20_000 });
}
