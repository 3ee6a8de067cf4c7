// Quran benchmarks in the shipped document (headless Chromium, one page, real clock): the
// whole-Quran search through the core's folded corpus against the linear scan that folds every
// ayah on every query (ratio in the same run, over a table of queries including one that stops
// early and one without a match); the first search, which builds the corpus; opening al-Baqara in
// reading mode (the script, and a tap on its row in the surah list to the next paint, as Event
// Timing reports it, on fresh pages after the start-up idle work, beside al-Ikhlas for the view
// switch alone); and the page view from page 1 to page 604 (text layout, no page fonts).
// Usage: node bench/quran.mjs [DOCUMENT]
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { benchPage, launchBrowser } from '../tests/e2e/helpers.mjs';

const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const doc = path.resolve(process.argv[2] || path.join(ROOT, 'build/dist/index.html'));
if (!fs.existsSync(doc)) {
  console.error(`bench/quran: ${path.relative(ROOT, doc)} is not built (run ./kelvara build)`);
  process.exit(1);
}

// Tap to next paint, in ms (Event Timing's duration, 8 ms steps) for opening surah `n` from the
// Quran view's list, on a fresh page once the splash has gone and start-up's idle work is done.
async function tapToPaint(browser, n) {
  const page = await benchPage(browser, doc);
  try {
    await page.waitForFunction(() => !document.getElementById('klvr-splash'));
    const at = await page.evaluate(async (n) => {
      window.__taps = [];
      new PerformanceObserver((l) => l.getEntries().forEach((e) => { if (e.name === 'click') window.__taps.push(e.duration); }))
        .observe({ type: 'event', durationThreshold: 16 });
      await warmData('KLVR_QURAN.surahs');
      go('quran');
      await new Promise((r) => setTimeout(r, 300));
      const row = document.querySelector('#view-quran [data-open-surah="' + n + '"]');
      row.scrollIntoView({ block: 'center' });
      const r = row.getBoundingClientRect();
      return [r.x + r.width / 2, r.y + r.height / 2];
    }, n);
    await page.mouse.click(at[0], at[1]);
    await page.waitForFunction(() => window.__taps.length > 0);
    const ok = await page.evaluate((n) => document.querySelector('#view-reader.active') && curSurah === n, n);
    if (!ok) throw new Error('the tap did not open surah ' + n);
    return page.evaluate(() => window.__taps[0]);
  } finally {
    await page.close();
  }
}
const median = (xs) => xs.slice().sort((a, b) => a - b)[xs.length >> 1];
const TAP_BUDGET_MS = 100;

const browser = await launchBrowser();
try {
  const page = await benchPage(browser, doc);
  const r = await page.evaluate(async () => {
    const QUERIES = ['الله', 'الرحمن الرحيم', 'قل أعوذ برب', 'الصَّلَاةَ', 'زززز', 'موسى'];
    const time = (fn, reps) => {
      const t0 = performance.now();
      for (let i = 0; i < reps; i++) fn();
      return (performance.now() - t0) / reps;
    };
    // The linear scan: every ayah through stripTashkeel and normAr on every query, stopping at 60.
    const linear = (q) => {
      const nq = normAr(stripTashkeel(q));
      const out = [];
      for (let s = 0; s < QD.surahs.length && out.length < 60; s++) {
        const list = QD.surahs[s];
        for (let k = 0; k < list.length && out.length < 60; k++) {
          if (normAr(stripTashkeel(list[k][0])).includes(nq)) out.push([s + 1, k + 1]);
        }
      }
      return out;
    };
    const t0 = performance.now();
    quranSearch('uthmani', 'الله', 60);
    const firstSearch = performance.now() - t0;
    const rows = QUERIES.map((q) => {
      const a = JSON.stringify(linear(q));
      const b = JSON.stringify(quranSearch('uthmani', q, 60));
      if (a !== b) throw new Error('results differ for ' + q);
      return { q, linear: time(() => linear(q), 3), core: time(() => quranSearch('uthmani', q, 60), 30) };
    });
    const sum = (k) => rows.reduce((n, x) => n + x[k], 0);
    const t1 = performance.now();
    await openSurah(2);
    const baqara = performance.now() - t1;
    const t2 = performance.now();
    for (let p = 1; p <= 604; p++) await openPage(p);
    const pages = performance.now() - t2;
    return { firstSearch, rows, ratio: sum('linear') / sum('core'), baqara, pages };
  });
  console.log('Quran search (ms per query): query, linear scan, core corpus');
  for (const x of r.rows) console.log(`  ${x.q}\t${x.linear.toFixed(2)}\t${x.core.toFixed(3)}`);
  console.log(`  all queries: the core is ${r.ratio.toFixed(1)}x faster than the linear scan`);
  console.log(`first search, building the folded corpus: ${r.firstSearch.toFixed(1)} ms`);
  console.log(`opening al-Baqara in reading mode: ${r.baqara.toFixed(1)} ms`);
  const taps = { 2: [], 112: [] };
  for (let i = 0; i < 5; i++) for (const n of [2, 112]) taps[n].push(await tapToPaint(browser, n));
  console.log(`tap on al-Baqara in the surah list to the next paint: median ${median(taps[2])} ms of ${taps[2].join(', ')} ` +
    `(al-Ikhlas, the view switch alone: ${median(taps[112])} ms)`);
  if (median(taps[2]) > TAP_BUDGET_MS) {
    console.log(`  FAILED: opening al-Baqara took more than ${TAP_BUDGET_MS} ms`);
    process.exitCode = 1;
  }
  console.log(`page view, pages 1 to 604 one after another (text layout): ${r.pages.toFixed(0)} ms (${(r.pages / 604).toFixed(2)} ms a page)`);
} finally {
  await browser.close();
}
