// Runs the browser tests: `node e2e/run.mjs [playwright test arguments]` from web/.
// Picks a free port for the host's `--serve` unless E2E_PORT is given, so that
// several runs on one machine do not collide.
import { spawn } from 'node:child_process';
import { accessSync, constants } from 'node:fs';
import { createServer } from 'node:net';
import { dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const webDir = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const hote = process.env.E2E_HOST_BIN ?? resolve(webDir, '..', 'build', 'veldra-ondivo');

try {
  accessSync(hote, constants.X_OK);
} catch {
  console.error(`e2e : hôte introuvable (${hote}) ; construire d'abord avec scripts/build`);
  process.exit(1);
}

function portLibre() {
  return new Promise((resoudre, rejeter) => {
    const serveur = createServer();
    serveur.once('error', rejeter);
    serveur.listen(0, '127.0.0.1', () => {
      const { port } = serveur.address();
      serveur.close(() => resoudre(port));
    });
  });
}

const port = process.env.E2E_PORT ?? String(await portLibre());
const enfant = spawn('npx', ['--no-install', 'playwright', 'test', ...process.argv.slice(2)], {
  cwd: webDir,
  stdio: 'inherit',
  env: { ...process.env, E2E_PORT: port, E2E_HOST_BIN: hote },
});
for (const signal of ['SIGINT', 'SIGTERM']) process.on(signal, () => enfant.kill(signal));
enfant.on('exit', (code, signal) => process.exit(code ?? (signal ? 1 : 0)));
