// Shared fixtures for browser tests.
//
//   hote       the real host's command dispatcher (`veldra-ondivo --bridge-stdio`)
//              in a throw-away HOME, driven over JSON lines
//   pageHote   a desktop page whose window.veldraHote.invoke goes to `hote`
//   telephone  a plain-browser page at phone size (390 × 844, touch)
//   erreurs    console errors, page errors and failed requests of `page`
import { test as base, expect, type BrowserContextOptions, type Page } from '@playwright/test';
import { spawn, type ChildProcessWithoutNullStreams } from 'node:child_process';
import { mkdir, mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createInterface } from 'node:readline';
import { hostBinary } from './host-env';

export { expect };

export const OPTIONS_TELEPHONE: BrowserContextOptions = {
  viewport: { width: 390, height: 844 },
  screen: { width: 390, height: 844 },
  deviceScaleFactor: 3,
  isMobile: true,
  hasTouch: true,
};

/** One answer of the dispatcher, as it arrives on stdout. */
export interface ReponsePont {
  id: string;
  ok: boolean;
  result?: unknown;
  error?: string;
}

export interface OptionsHote {
  /** HOME of the child; a fresh temporary folder when absent (removed on stop). */
  home?: string;
  /** Extra or replaced environment variables for the child. */
  env?: Record<string, string>;
  /** Words put in front of the host's command line (e.g. to run it in another network namespace). */
  prefixe?: string[];
}

/** `veldra-ondivo --bridge-stdio` as a child process. */
export class HotePontStdio {
  private suivant = 1;
  private readonly attente = new Map<string, (r: ReponsePont) => void>();
  private sortie: string | null = null;
  readonly stderr: string[] = [];

  private constructor(
    private readonly enfant: ChildProcessWithoutNullStreams,
    readonly home: string,
    readonly documents: string,
    private readonly homeTemporaire: boolean,
  ) {
    createInterface({ input: enfant.stdout }).on('line', (ligne) => this.recevoir(ligne));
    createInterface({ input: enfant.stderr }).on('line', (ligne) => this.stderr.push(ligne));
    enfant.on('exit', (code, signal) => {
      this.sortie = `hôte arrêté (code ${code}, signal ${signal})`;
      for (const [id, resoudre] of this.attente) resoudre({ id, ok: false, error: this.sortie });
      this.attente.clear();
    });
  }

  static async demarrer(options: OptionsHote = {}): Promise<HotePontStdio> {
    const homeTemporaire = options.home === undefined;
    const home = options.home ?? (await mkdtemp(join(tmpdir(), 'veldra-e2e-')));
    const documents = join(home, 'Documents');
    await mkdir(join(home, '.local', 'share'), { recursive: true });
    const [programme, ...args] = [...(options.prefixe ?? []), hostBinary(), '--bridge-stdio'];
    const enfant = spawn(programme, args, {
      env: {
        ...process.env,
        HOME: home,
        XDG_DOCUMENTS_DIR: documents,
        XDG_DATA_HOME: join(home, '.local', 'share'),
        XDG_CONFIG_HOME: join(home, '.config'),
        ...options.env,
      },
      stdio: ['pipe', 'pipe', 'pipe'],
    });
    await new Promise<void>((resoudre, rejeter) => {
      enfant.once('spawn', () => resoudre());
      enfant.once('error', rejeter);
    });
    return new HotePontStdio(enfant, home, documents, homeTemporaire);
  }

  /** Sends one command; resolves with the dispatcher's answer (failures included). */
  appeler(cmd: string, args: unknown = {}): Promise<ReponsePont> {
    if (this.sortie) return Promise.resolve({ id: '', ok: false, error: this.sortie });
    const id = String(this.suivant++);
    return new Promise((resoudre) => {
      this.attente.set(id, resoudre);
      this.enfant.stdin.write(JSON.stringify({ id, cmd, args }) + '\n');
    });
  }

  /** Like the web view's bridge: the result, or a rejection with the failure text. */
  async invoke(cmd: string, args: unknown = {}): Promise<unknown> {
    const reponse = await this.appeler(cmd, args);
    if (!reponse.ok) throw new Error(reponse.error);
    return reponse.result;
  }

  async arreter(): Promise<void> {
    if (!this.sortie) {
      const fini = new Promise((resoudre) => this.enfant.once('exit', resoudre));
      this.enfant.stdin.end();
      const delai = setTimeout(() => this.enfant.kill('SIGKILL'), 5000);
      await fini;
      clearTimeout(delai);
    }
    if (this.homeTemporaire) await rm(this.home, { recursive: true, force: true });
  }

  private recevoir(ligne: string): void {
    let reponse: ReponsePont;
    try {
      reponse = JSON.parse(ligne) as ReponsePont;
    } catch {
      this.stderr.push(`ligne illisible sur stdout : ${ligne}`);
      return;
    }
    const resoudre = this.attente.get(String(reponse.id));
    if (!resoudre) {
      this.stderr.push(`réponse sans demande : ${ligne}`);
      return;
    }
    this.attente.delete(String(reponse.id));
    resoudre(reponse);
  }
}

/**
 * Gives the page a desktop command bridge backed by `hote`, before any page
 * script runs. Failures reject with the host's text, as in the real window.
 */
export async function injecterPont(page: Page, hote: HotePontStdio): Promise<void> {
  await page.exposeBinding('__veldraPontStdio', (_source, cmd: string, args: unknown) => hote.appeler(cmd, args));
  await page.addInitScript(() => {
    const w = window as unknown as {
      __veldraPontStdio: (cmd: string, args: unknown) => Promise<{ ok: boolean; result?: unknown; error?: string }>;
      veldraHote?: unknown;
    };
    w.veldraHote = Object.freeze({
      invoke: (cmd: string, args?: unknown) =>
        w.__veldraPontStdio(cmd, args ?? {}).then((r) => (r.ok ? r.result : Promise.reject(r.error))),
    });
  });
}

/** What went wrong on a page: console errors, uncaught errors, failed or refused requests. */
export interface JournalErreurs {
  console: string[];
  page: string[];
  requetes: string[];
  /** Everything above, in one list (empty when the page ran clean). */
  tout(): string[];
}

export function collecterErreurs(page: Page): JournalErreurs {
  const journal: JournalErreurs = {
    console: [],
    page: [],
    requetes: [],
    tout: () => [...journal.console, ...journal.page, ...journal.requetes],
  };
  page.on('console', (m) => {
    if (m.type() === 'error') journal.console.push(`${m.text()} (${m.location().url})`);
  });
  page.on('pageerror', (e) => journal.page.push(e.message));
  page.on('requestfailed', (r) => journal.requetes.push(`${r.method()} ${r.url()} : ${r.failure()?.errorText}`));
  page.on('response', (r) => {
    if (r.status() >= 400) journal.requetes.push(`${r.request().method()} ${r.url()} : HTTP ${r.status()}`);
  });
  return journal;
}

export const test = base.extend<{
  hote: HotePontStdio;
  pageHote: Page;
  telephone: Page;
  erreurs: JournalErreurs;
}>({
  hote: async ({}, use) => {
    const hote = await HotePontStdio.demarrer();
    await use(hote);
    await hote.arreter();
  },
  pageHote: async ({ page, hote }, use) => {
    await injecterPont(page, hote);
    await use(page);
  },
  telephone: async ({ browser, baseURL }, use) => {
    const contexte = await browser.newContext({ ...OPTIONS_TELEPHONE, baseURL, locale: 'fr-FR' });
    const page = await contexte.newPage();
    await use(page);
    await contexte.close();
  },
  erreurs: async ({ page }, use) => {
    await use(collecterErreurs(page));
  },
});
