// First visit to the document served from a web host over a slow mobile link: the emulation
// Lighthouse's DevTools throttling applies for mobile (slow 4G as DevTools applies it: 562.5 ms
// round trip, 1.47 Mbit/s down, 675 kbit/s up; the CPU 4 times slower; a 412 x 823 phone screen), the document served by tools/serve compressed as a
// static host would (brotli, and gzip for comparison). Measured from navigation start: the first
// paint, the home's countdown showing its first digits, the splash gone, the load event, and the
// cumulative layout shift until the countdown has run for a second. Also the floor: the compressed
// bytes that stand before the main module, over the link's rate.
// Usage: node bench/served.mjs [--runs N] [DIST_FOLDER]
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { precompress, serveDir } from '../tools/serve/serve.mjs';
import { CHROMIUM_ARGS, findChromium } from '../tests/e2e/helpers.mjs';

const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
export const SLOW_4G = { latency: 562.5, downloadThroughput: (1474.56 * 1024) / 8, uploadThroughput: (675 * 1024) / 8 };
const CPU_SLOWDOWN = 4;
const VIEWPORT = { width: 412, height: 823 };

function parseArgs(argv) {
  const opts = { runs: 3, dist: path.join(ROOT, 'build/web') };
  for (let i = 0; i < argv.length; i++) {
    if (argv[i] === '--runs') opts.runs = Math.max(1, parseInt(argv[++i], 10) || 3);
    else opts.dist = path.resolve(argv[i]);
  }
  return opts;
}

const median = (xs) => { const s = [...xs].sort((a, b) => a - b); return s[s.length >> 1]; };

async function visit(browser, url, encoding) {
  const context = await browser.newContext({ viewport: VIEWPORT, deviceScaleFactor: 2, isMobile: true, hasTouch: true,
    extraHTTPHeaders: { 'accept-encoding': encoding } });
  await context.route('**/*', (r) => (new URL(r.request().url()).hostname === '127.0.0.1' ? r.continue() : r.abort('blockedbyclient')));
  await context.addInitScript(() => {
    window.__cls = 0;
    window.__shifts = [];
    window.__countdownAt = null;
    new PerformanceObserver((list) => {
      for (const e of list.getEntries()) {
        if (e.hadRecentInput) continue;
        window.__cls += e.value;
        const nodes = (e.sources || []).map((s) => {
          const n = s.node;
          if (!n) return '?';
          return n.nodeType === 1 ? n.tagName.toLowerCase() + (n.id ? '#' + n.id : '') + (n.className && typeof n.className === 'string' ? '.' + n.className.split(' ')[0] : '') : n.nodeName;
        });
        window.__shifts.push(`${Math.round(e.startTime)} ms ${e.value.toFixed(3)} ${nodes.join(' ')}`);
      }
    }).observe({ type: 'layout-shift', buffered: true });
    const watch = () => {
      const el = document.getElementById('next-countdown');
      if (el && window.__countdownAt === null && /\d/.test(el.textContent)) window.__countdownAt = performance.now();
      if (window.__countdownAt === null) requestAnimationFrame(watch);
    };
    requestAnimationFrame(watch);
  });
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await cdp.send('Network.enable');
  await cdp.send('Network.setCacheDisabled', { cacheDisabled: true });
  await cdp.send('Network.emulateNetworkConditions', { offline: false, ...SLOW_4G });
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: CPU_SLOWDOWN });
  await page.goto(url, { waitUntil: 'load', timeout: 120000 });
  await page.waitForFunction(() => window.__countdownAt !== null, null, { timeout: 60000 });
  await page.waitForTimeout(1500);
  const r = await page.evaluate(() => {
    const paint = performance.getEntriesByName('first-contentful-paint')[0];
    const nav = performance.getEntriesByType('navigation')[0];
    return { fcp: paint ? paint.startTime : NaN, countdown: window.__countdownAt, load: nav.loadEventStart, cls: window.__cls,
      init: (performance.getEntriesByName('klvr-init-done')[0] || {}).startTime, shifts: window.__shifts };
  });
  await context.close();
  return r;
}

// Bytes before the main module's script, compressed as served.
function bytesBeforeMain(doc, encoding) {
  const html = fs.readFileSync(doc);
  const at = html.indexOf('<!-- module: main -->');
  const head = html.subarray(0, at);
  return encoding === 'br' ? zlib.brotliCompressSync(head).length : zlib.gzipSync(head, { level: 9 }).length;
}

async function main() {
  const { runs, dist } = parseArgs(process.argv.slice(2));
  const doc = path.join(dist, 'index.html');
  if (!fs.existsSync(doc)) {
    console.error(`bench/served: ${path.relative(ROOT, doc)} is not built (run ./kelvara build)`);
    process.exit(1);
  }
  const { server, url } = await serveDir(dist);
  // A static host sends files it compressed when the site was published.
  precompress(dist);
  const browser = await chromium.launch({ executablePath: findChromium(), args: CHROMIUM_ARGS });
  const rows = [];
  try {
    for (const encoding of ['br', 'gzip']) {
      const all = [];
      for (let i = 0; i < runs; i++) all.push(await visit(browser, url, encoding));
      if (process.env.KLVR_BENCH_SHIFTS) console.log(encoding, all[0].shifts.join('\n  '));
      const m = (k) => median(all.map((r) => r[k]));
      const before = bytesBeforeMain(doc, encoding);
      rows.push([encoding, m('fcp'), m('init'), m('countdown'), m('load'), m('cls'), before,
        (before / SLOW_4G.downloadThroughput) * 1000 + SLOW_4G.latency * 2]);
    }
  } finally {
    await browser.close();
    server.close();
  }
  const size = fs.statSync(doc).size;
  console.log(`Served first visit of ${path.relative(ROOT, doc)} (${size} bytes), slow 4G, CPU /${CPU_SLOWDOWN}, ${VIEWPORT.width}x${VIEWPORT.height}, median of ${runs}:`);
  console.log('  encoding  first paint  init done  countdown  load event   layout shift  before main    floor');
  for (const [enc, fcp, init, cd, load, cls, before, floor] of rows) {
    console.log(`  ${enc.padEnd(8)} ${(fcp / 1000).toFixed(2).padStart(9)} s ${(init / 1000).toFixed(2).padStart(8)} s ${(cd / 1000).toFixed(2).padStart(8)} s ${(load / 1000).toFixed(2).padStart(9)} s ${cls.toFixed(3).padStart(12)} ${String(Math.round(before / 1024)).padStart(9)} KB ${(floor / 1000).toFixed(2).padStart(6)} s`);
  }
}

await main();
