// Static server for a built document folder: serves the document and its companion files on localhost.
// Used by `./kelvara serve` and by the browser tests; the service worker `sw` goes out as JavaScript.
// As static hosts do, it compresses text (brotli when the client accepts it, else gzip), and lets
// the browser cache: every answer carries an ETag and a conditional request that matches gets 304;
// the document, the service worker and the manifest are revalidated on each use (so a new release
// is seen at once), the icons are kept for a week.
import crypto from 'node:crypto';
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { pathToFileURL } from 'node:url';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.json': 'application/json; charset=utf-8',
  '.webmanifest': 'application/manifest+json; charset=utf-8',
  '.png': 'image/png',
  '.css': 'text/css; charset=utf-8',
  '.exe': 'application/octet-stream',
};
// Files without an extension that need a type of their own.
const NAMED = { sw: 'text/javascript; charset=utf-8' };

export function contentType(file) {
  const base = path.basename(file);
  return NAMED[base] || TYPES[path.extname(base).toLowerCase()] || 'application/octet-stream';
}

const COMPRESSIBLE = /^(text\/|application\/(json|manifest\+json))/;
const LONG_LIVED = new Set(['.png']);

export function cacheControl(file) {
  return LONG_LIVED.has(path.extname(file).toLowerCase()) ? 'public, max-age=604800' : 'public, max-age=0, must-revalidate';
}

// The encoding to send for an Accept-Encoding header: 'br', 'gzip' or null (q=0 refuses one).
export function pickEncoding(header) {
  const accepted = new Map();
  for (const part of String(header || '').split(',')) {
    const [name, ...params] = part.trim().toLowerCase().split(';');
    if (!name) continue;
    const q = params.map((x) => x.trim()).find((x) => x.startsWith('q='));
    accepted.set(name, q ? Number(q.slice(2)) : 1);
  }
  const ok = (name) => (accepted.has(name) ? accepted.get(name) > 0 : accepted.has('*') && accepted.get('*') > 0);
  if (ok('br')) return 'br';
  if (ok('gzip')) return 'gzip';
  return null;
}

// File bodies and their compressed forms, kept while the file's size and time stay the same.
const bodies = new Map();
function bodyOf(file, st, encoding) {
  const key = `${file}\0${st.size}\0${st.mtimeMs}`;
  let entry = bodies.get(file);
  if (!entry || entry.key !== key) {
    const raw = fs.readFileSync(file);
    entry = { key, raw, etag: '"' + crypto.createHash('sha256').update(raw).digest('base64url').slice(0, 27) + '"' };
    bodies.set(file, entry);
  }
  if (!encoding) return { body: entry.raw, etag: entry.etag };
  if (!entry[encoding]) {
    entry[encoding] = encoding === 'br'
      ? zlib.brotliCompressSync(entry.raw, { params: { [zlib.constants.BROTLI_PARAM_QUALITY]: 11, [zlib.constants.BROTLI_PARAM_SIZE_HINT]: entry.raw.length } })
      : zlib.gzipSync(entry.raw, { level: 9 });
  }
  // Each encoding is its own representation with its own tag.
  return { body: entry[encoding], etag: entry.etag.slice(0, -1) + '-' + encoding + '"' };
}

// Starts serving `dir` on 127.0.0.1:`port` (0 picks a free port); resolves to { server, url }.
export function serveDir(dir, port = 0) {
  const root = path.resolve(dir);
  const server = http.createServer((req, res) => {
    let rel;
    try {
      rel = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    } catch {
      res.writeHead(400).end('bad request');
      return;
    }
    if (rel.endsWith('/')) rel += 'index.html';
    const file = path.resolve(root, '.' + rel);
    // Only files inside the served folder.
    if (file !== root && !file.startsWith(root + path.sep)) {
      res.writeHead(403).end('forbidden');
      return;
    }
    fs.stat(file, (err, st) => {
      if (err || !st.isFile()) {
        res.writeHead(404, { 'content-type': 'text/plain' }).end('not found');
        return;
      }
      const type = contentType(file);
      const compressible = COMPRESSIBLE.test(type);
      const encoding = compressible ? pickEncoding(req.headers['accept-encoding']) : null;
      let found;
      try {
        found = bodyOf(file, st, encoding);
      } catch {
        res.writeHead(500, { 'content-type': 'text/plain' }).end('cannot read the file');
        return;
      }
      const headers = {
        'content-type': type,
        'cache-control': cacheControl(file),
        etag: found.etag,
        'last-modified': new Date(st.mtimeMs).toUTCString(),
      };
      if (compressible) headers.vary = 'Accept-Encoding';
      const tags = String(req.headers['if-none-match'] || '').split(',').map((t) => t.trim().replace(/^W\//, ''));
      if (tags.includes(found.etag) || tags.includes('*')) {
        res.writeHead(304, headers).end();
        return;
      }
      if (encoding) headers['content-encoding'] = encoding;
      headers['content-length'] = found.body.length;
      res.writeHead(200, headers);
      res.end(req.method === 'HEAD' ? undefined : found.body);
    });
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => {
      resolve({ server, url: `http://127.0.0.1:${server.address().port}/` });
    });
  });
}

// Compresses the folder's text files in both encodings ahead of the first request, as a static host
// does when the site is published (brotli at its best level takes seconds on the document).
export function precompress(dir) {
  for (const name of fs.readdirSync(dir)) {
    const file = path.resolve(dir, name);
    const st = fs.statSync(file);
    if (!st.isFile() || !COMPRESSIBLE.test(contentType(file))) continue;
    for (const encoding of ['br', 'gzip']) bodyOf(file, st, encoding);
  }
}

if (import.meta.url === pathToFileURL(process.argv[1]).href) {
  const dir = process.argv[2] || 'build/web';
  const port = Number(process.argv[3] || 8080);
  precompress(dir);
  const { url } = await serveDir(dir, port);
  console.log(`Serving ${dir} at ${url} (Ctrl+C to stop)`);
}
