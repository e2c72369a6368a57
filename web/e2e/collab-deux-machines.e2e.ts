// Two machines, not loopback: two network namespaces joined by a veth pair.
// The master device (the host's Wi-Fi server) runs in one, with a default
// route so that it announces its veth address; the collaborator's Chromium
// runs in the other and joins through the announced url_base.
import { execFileSync } from 'node:child_process';
import { chmod, mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium } from '@playwright/test';
import { expect, HotePontStdio, test } from './fixtures';
import { CODE, compteCollaborateur, startServer, premierAcces, saisirOperation, snapshot, tirer } from './collab-outils';
import { ouvrirModule } from './workspace-outils';

const ip = (...args: string[]) => execFileSync('ip', args, { stdio: 'pipe' });
const n = process.pid % 100_000;
const NS_MAITRE = `veldra-m-${n}`;
const NS_COLLAB = `veldra-c-${n}`;
const VETH = [`vdm${n}`, `vdc${n}`];
const ADR = ['10.203.7.1', '10.203.7.2'];

/** Builds the two namespaces; the reason they cannot be made otherwise. */
function reseau(): string | null {
  if (process.getuid?.() !== 0) return 'il faut être root pour créer des espaces de noms réseau';
  try {
    ip('netns', 'add', NS_MAITRE);
    ip('netns', 'add', NS_COLLAB);
    ip('link', 'add', VETH[0], 'type', 'veth', 'peer', 'name', VETH[1]);
    ip('link', 'set', VETH[0], 'netns', NS_MAITRE);
    ip('link', 'set', VETH[1], 'netns', NS_COLLAB);
    for (const [ns, veth, adr] of [[NS_MAITRE, VETH[0], ADR[0]], [NS_COLLAB, VETH[1], ADR[1]]]) {
      ip('-n', ns, 'addr', 'add', `${adr}/24`, 'dev', veth);
      ip('-n', ns, 'link', 'set', veth, 'up');
      ip('-n', ns, 'link', 'set', 'lo', 'up');
    }
    ip('-n', NS_MAITRE, 'route', 'add', 'default', 'via', ADR[1]);
    return null;
  } catch (e) {
    defaire();
    return `espaces de noms réseau indisponibles ici (${String((e as { stderr?: Buffer }).stderr ?? e).trim()})`;
  }
}

function defaire(): void {
  for (const ns of [NS_MAITRE, NS_COLLAB]) {
    try {
      ip('netns', 'del', ns);
    } catch {
      // not made
    }
  }
}

test('a collaborator in another network joins the master through the address it announces', async () => {
  test.setTimeout(180_000);
  const raison = reseau();
  test.skip(raison !== null, raison ?? '');
  const dossier = await mkdtemp(join(tmpdir(), 'veldra-veth-'));
  let hote: HotePontStdio | null = null;
  const navigateur = { fermer: async () => {} };
  try {
    hote = await HotePontStdio.demarrer({ prefixe: ['ip', 'netns', 'exec', NS_MAITRE] });
    const statut = await startServer(hote, snapshot(compteCollaborateur()));
    expect(statut.ip).toBe(ADR[0]);
    expect(statut.url_base).toBe(`http://${ADR[0]}:${statut.port}`);

    // Chromium itself runs in the collaborator's namespace.
    const lanceur = join(dossier, 'chromium-collab');
    await writeFile(lanceur, `#!/bin/sh\nexec ip netns exec ${NS_COLLAB} /usr/bin/chromium "$@"\n`);
    await chmod(lanceur, 0o755);
    const b = await chromium.launch({
      executablePath: lanceur,
      args: ['--no-sandbox', '--disable-gpu', '--disable-background-networking', '--disable-component-update', '--disable-sync'],
    });
    navigateur.fermer = () => b.close();
    const page = await (await b.newContext({ locale: 'fr-FR', viewport: { width: 1280, height: 900 } })).newPage();
    await page.goto(`${statut.url_base}/rejoindre-equipe?invite=${CODE}`);
    expect(await page.evaluate(() => isSecureContext)).toBe(false);
    await expect(page.getByTestId('wifi-input-code')).toHaveValue(CODE);
    await premierAcces(page);
    await ouvrirModule(page, 'module5');
    await saisirOperation(page, 'Écrit depuis une autre machine');
    const { mutations, sessions } = await tirer(hote);
    expect(mutations.map((m) => m.record?.libelle_operation)).toEqual(['Écrit depuis une autre machine']);
    expect(sessions).toHaveLength(1);
  } finally {
    await navigateur.fermer();
    await hote?.arreter();
    defaire();
    await rm(dossier, { recursive: true, force: true });
  }
});
