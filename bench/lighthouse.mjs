// Lighthouse (pinned in bench/lighthouse/package-lock.json, installed there on first use) over the
// document served by tools/serve, in Debian's Chromium: the mobile run (slow 4G and a 4x slower CPU,
// DevTools throttling as in the figures of bench/served.mjs) and the desktop run. Prints the
// performance score and the metrics. Usage: node bench/lighthouse.mjs [DIST_FOLDER]
import { execFile, execFileSync } from 'node:child_process';
import { promisify } from 'node:util';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { precompress, serveDir } from '../tools/serve/serve.mjs';
import { findChromium } from '../tests/e2e/helpers.mjs';

const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const HERE = path.join(ROOT, 'bench', 'lighthouse');
const BIN = path.join(HERE, 'node_modules', '.bin', 'lighthouse');

if (!fs.existsSync(BIN)) {
  execFileSync('npm', ['ci', '--ignore-scripts', '--no-audit', '--no-fund', '--loglevel=error'], { cwd: HERE, stdio: 'inherit' });
}
const dist = path.resolve(process.argv[2] || path.join(ROOT, 'build/web'));
const { server, url } = await serveDir(dist);
// A static host sends files it compressed when the site was published.
precompress(dist);
const out = fs.mkdtempSync(path.join(os.tmpdir(), 'klvr-lighthouse-'));
const METRICS = ['first-contentful-paint', 'largest-contentful-paint', 'speed-index', 'total-blocking-time', 'cumulative-layout-shift', 'interactive'];
try {
  for (const form of ['mobile', 'desktop']) {
    const report = path.join(out, form + '.json');
    const args = [url, '--quiet', '--output=json', `--output-path=${report}`, '--only-categories=performance',
      '--throttling-method=devtools', '--chrome-flags=--headless=new --no-sandbox'];
    if (form === 'desktop') args.push('--preset=desktop');
    // Run without blocking: the document is served from this very process.
    try {
      await promisify(execFile)(BIN, args, { env: { ...process.env, CHROME_PATH: findChromium() }, timeout: 300000, maxBuffer: 64 << 20 });
    } catch (e) {
      // Some audits fail on this Chromium's trace format; the report is still written.
      if (!fs.existsSync(report)) throw e;
    }
    const r = JSON.parse(fs.readFileSync(report, 'utf8'));
    const score = r.categories.performance.score;
    console.log(`Lighthouse ${r.lighthouseVersion}, ${form}: performance ${score === null ? 'n/a' : Math.round(score * 100)}`);
    for (const id of METRICS) {
      const a = r.audits[id];
      if (a) console.log(`  ${a.title.padEnd(26)} ${a.displayValue || (a.errorMessage ? 'error: ' + a.errorMessage.slice(0, 60) : 'n/a')}`);
    }
  }
} finally {
  server.close();
  fs.rmSync(out, { recursive: true, force: true });
}
