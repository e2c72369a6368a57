// A compressing proxy in front of the master's Wi-Fi server, for the benchmark
// only: it shows what the join would cost if the server sent its text assets
// gzip-compressed. Chromium offers only "gzip, deflate" to a plain-http LAN
// origin (br and zstd are kept for secure origins), so gzip is what counts.
import { createServer, request } from 'node:http';
import { gzipSync } from 'node:zlib';

const COMPRESSIBLE = /^(text\/|application\/(javascript|json)|image\/svg\+xml)/;

/** Starts the proxy on 127.0.0.1; resolves with its port and a close function. */
export async function proxyGzip(portCible) {
  const cache = new Map();
  const serveur = createServer((req, res) => {
    const amont = request({ host: '127.0.0.1', port: portCible, path: req.url, method: req.method, headers: req.headers }, (r) => {
      const morceaux = [];
      r.on('data', (m) => morceaux.push(m));
      r.on('end', () => {
        let corps = Buffer.concat(morceaux);
        const entetes = { ...r.headers };
        const type = String(entetes['content-type'] ?? '');
        const accepte = /\bgzip\b/.test(String(req.headers['accept-encoding'] ?? ''));
        if (accepte && r.statusCode === 200 && COMPRESSIBLE.test(type) && corps.length > 1024) {
          // assets are immutable (hashed names); pages and API answers are compressed afresh
          const cle = req.url.startsWith('/assets/') ? req.url : null;
          const gz = (cle && cache.get(cle)) || gzipSync(corps, { level: 9 });
          if (cle) cache.set(cle, gz);
          corps = gz;
          entetes['content-encoding'] = 'gzip';
          entetes.vary = 'Accept-Encoding';
        }
        entetes['content-length'] = String(corps.length);
        delete entetes['transfer-encoding'];
        res.writeHead(r.statusCode ?? 502, entetes);
        res.end(corps);
      });
    });
    amont.on('error', () => {
      res.writeHead(502);
      res.end();
    });
    req.pipe(amont);
  });
  await new Promise((ok) => serveur.listen(0, '127.0.0.1', ok));
  return { port: serveur.address().port, fermer: () => new Promise((ok) => serveur.close(ok)) };
}
