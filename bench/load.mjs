// Load-time benchmark of the shipped document: its size, and the median time of a cold load in
// headless Chromium from navigation start to the end of init() (the 'klvr-init-done' mark) and to
// the load event, next to an empty page opened the same way (a file: URL, nothing intercepted;
// outside addresses fail at once, as offline). The document's load event must stay within
// LOAD_BUDGET times the empty page's: past it the bench exits with status 1.
// Usage: node bench/load.mjs [--runs N] [DOCUMENT]
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { execFileSync } from 'node:child_process';
import { chromium } from 'playwright-core';
import { findBundler, findChromium } from '../tests/e2e/helpers.mjs';
import { OFFLINE_ARGS } from './trace.mjs';

const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
export const LOAD_BUDGET = 6;

function parseArgs(argv) {
  const opts = { runs: 7, doc: path.join(ROOT, 'build/dist/index.html') };
  for (let i = 0; i < argv.length; i++) {
    if (argv[i] === '--runs') opts.runs = Math.max(1, parseInt(argv[++i], 10) || 7);
    else opts.doc = path.resolve(argv[i]);
  }
  return opts;
}

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  const m = s.length >> 1;
  return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2;
};

// One cold load in a new context: ms from navigation start to `mark` and to the load event.
async function coldLoad(browser, url, mark) {
  const context = await browser.newContext();
  try {
    const page = await context.newPage();
    await page.goto(url, { waitUntil: 'load' });
    return await page.evaluate((name) => {
      const m = performance.getEntriesByName(name)[0];
      const nav = performance.getEntriesByType('navigation')[0];
      return { mark: m ? m.startTime : NaN, load: nav ? nav.loadEventStart : NaN };
    }, mark);
  } finally {
    await context.close();
  }
}

async function main() {
  const { runs, doc } = parseArgs(process.argv.slice(2));
  if (!fs.existsSync(doc)) {
    console.error(`bench/load: ${path.relative(ROOT, doc)} is not built (run ./kelvara build)`);
    process.exit(1);
  }
  const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'klvr-bench-'));
  const empty = path.join(tmp, 'empty.html');
  fs.writeFileSync(empty, '<!doctype html><html><head><meta charset="utf-8"><title>empty</title></head>' +
    "<body><script>performance.mark('empty-done')</script></body></html>\n");
  const cases = [
    { name: 'document', url: pathToFileURL(doc).href, mark: 'klvr-init-done', marks: [], loads: [] },
    { name: 'empty page', url: pathToFileURL(empty).href, mark: 'empty-done', marks: [], loads: [] },
  ];
  // The same document without its embedded data sets, to show what they cost at start-up.
  const bundler = findBundler();
  if (bundler && doc === path.join(ROOT, 'build/dist/index.html')) {
    const manifest = fs.readFileSync(path.join(ROOT, 'app/modules.txt'), 'utf8')
      .split('\n').filter((l) => !/^\S+\s+data\s/.test(l)).join('\n');
    fs.writeFileSync(path.join(tmp, 'modules.txt'), manifest);
    const noData = path.join(tmp, 'no-data.html');
    execFileSync(bundler, ['--root', ROOT, '--skeleton', 'app/index.html', '--modules', path.join(tmp, 'modules.txt'),
      '--config', path.join(ROOT, 'build/native/config/production.json'), '--file', 'core=' + path.join(ROOT, 'build/wasm/core/kelvara-core.js'), '--text', 'ascii',
      '--out', noData]);
    cases.splice(1, 0, { name: 'without data sets', url: pathToFileURL(noData).href, mark: 'klvr-init-done', marks: [], loads: [], size: fs.statSync(noData).size });
  }
  const browser = await chromium.launch({ executablePath: findChromium(), args: OFFLINE_ARGS });
  try {
    for (const c of cases) await coldLoad(browser, c.url, c.mark); // warm-up, not counted
    for (let i = 0; i < runs; i++) {
      for (const c of cases) {
        const r = await coldLoad(browser, c.url, c.mark);
        c.marks.push(r.mark);
        c.loads.push(r.load);
      }
    }
  } finally {
    await browser.close();
  }
  const noDataSize = cases.length === 3 ? cases[1].size : null;
  fs.rmSync(tmp, { recursive: true, force: true });

  const d = cases[0];
  const e = cases[cases.length - 1];
  const fmt = (n) => (Number.isFinite(n) ? n.toFixed(1) : 'n/a');
  const rows = [['', 'init done (ms)', 'load event (ms)']];
  for (const c of cases) rows.push([c.name, fmt(median(c.marks)), fmt(median(c.loads))]);
  rows.push(['ratio to empty page', fmt(median(d.marks) / median(e.marks)), fmt(median(d.loads) / median(e.loads))]);
  if (cases.length === 3) {
    const n = cases[1];
    rows.push(['ratio to no data sets', fmt(median(d.marks) / median(n.marks)), fmt(median(d.loads) / median(n.loads))]);
  }
  const widths = rows[0].map((_, i) => Math.max(...rows.map((r) => r[i].length)));
  const rel = path.relative(ROOT, doc);
  const shown = rel.startsWith('..') ? path.basename(doc) : rel;
  console.log(`Document: ${shown}, ${fs.statSync(doc).size} bytes` + (noDataSize ? ` (${noDataSize} without its data sets)` : ''));
  console.log(`Cold loads in headless Chromium from a file: URL, median of ${runs}:`);
  for (const r of rows) console.log('  ' + r.map((cell, i) => (i ? cell.padStart(widths[i]) : cell.padEnd(widths[i]))).join('  '));
  if (!Number.isFinite(median(d.marks))) console.log("  (the document set no 'klvr-init-done' mark)");
  const ratio = median(d.loads) / median(e.loads);
  if (!(ratio <= LOAD_BUDGET)) {
    console.log(`  FAILED: the load event took ${fmt(ratio)} times the empty page's (budget ${LOAD_BUDGET})`);
    process.exitCode = 1;
  }
}

await main();
