// Layout on a phone and a desktop: keyboard focus stays clear of the floating bars, the monthly
// timetable fits a phone, the theme button never covers a control, the splash's mosque skyline spans
// the window without being stretched, the tab labels are large enough and the views keep a reading width.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { openFile, pastSplash, useBrowser } from './helpers.mjs';

const env = useBrowser();
const PHONE = { width: 390, height: 844 };
const DESKTOP = { width: 1280, height: 800 };

// Controls of the settings view that lie under the tab bar's place when the view is scrolled down.
const SETTINGS_CONTROLS = ['set-iqamah', 'set-adhan-on', 'set-prealert', 'weekly-card', 'klvr-senior-toggle'];

const FOCUS_CASES = [
  { name: 'Arabic', settings: { lang: 'ar' } },
  { name: 'English in senior mode', settings: { lang: 'en' }, storage: { 'klvr:seniorMode': '1' } },
  { name: 'Arabic with the audio bar shown', settings: { lang: 'ar' }, audioBar: true },
];

for (const c of FOCUS_CASES) {
  test(`tabbing down the settings view at 390 px keeps each focused control above the bars (${c.name})`, async () => {
    const { page } = await env.newPage({ settings: c.settings, storage: c.storage, contextOptions: { viewport: PHONE } });
    await openFile(page);
    await pastSplash(page);
    await page.evaluate((audioBar) => {
      if (audioBar) {
        // The audio player's bar as a playing recitation shows it: one row of controls.
        const bar = document.getElementById('audiobar');
        bar.innerHTML = '<button type="button">▶</button> <span>سورة الفاتحة</span>';
        bar.classList.remove('hidden');
      }
      go('settings');
      document.activeElement.blur();
    }, !!c.audioBar);
    await page.clock.runFor(200);

    const seen = new Set();
    const hidden = [];
    for (let i = 0; i < 200; i++) {
      await page.keyboard.press('Tab');
      const f = await page.evaluate(() => {
        const el = document.activeElement;
        if (!el || !el.closest('#view-settings')) return null;
        const r = el.getBoundingClientRect();
        // The visible area: the window above the tab bar and above the audio bar when it is shown.
        let limit = window.innerHeight;
        for (const id of ['tabbar', 'audiobar']) {
          const bar = document.getElementById(id);
          if (bar && bar.getClientRects().length) limit = Math.min(limit, bar.getBoundingClientRect().top);
        }
        return { id: el.id, tag: el.tagName, text: el.textContent.trim().slice(0, 24), top: r.top, bottom: r.bottom, limit };
      });
      if (!f) {
        if (seen.size) break;
        continue;
      }
      seen.add(f.id);
      if (f.top < 0 || f.bottom > f.limit) hidden.push(`${f.id || f.tag} "${f.text}" ${f.top.toFixed(0)}–${f.bottom.toFixed(0)} (visible to ${f.limit.toFixed(0)})`);
    }
    assert.deepEqual(SETTINGS_CONTROLS.filter((id) => !seen.has(id)), [], 'every control was reached by Tab');
    assert.deepEqual(hidden, [], 'focused controls hidden by a bar or outside the window');
  });
}

// At the default sizes the whole row fits; with the larger font it may scroll sideways, the day column
// staying in view.
const MONTH_CASES = [
  { name: 'Arabic', settings: { lang: 'ar' } },
  { name: 'English', settings: { lang: 'en' } },
  { name: 'English in senior mode', settings: { lang: 'en' }, storage: { 'klvr:seniorMode': '1' } },
  { name: 'Arabic with the larger font', settings: { lang: 'ar' }, storage: { 'klvr:bigFont': '1' }, mayScroll: true },
];

for (const c of MONTH_CASES) {
  test(`the monthly timetable shows whole rows on a 390 px phone (${c.name})`, async () => {
    const { page } = await env.newPage({ settings: c.settings, storage: c.storage, contextOptions: { viewport: PHONE } });
    await openFile(page);
    await pastSplash(page);
    await page.evaluate(() => openTool('month'));
    await page.clock.runFor(200);
    const out = await page.evaluate(() => {
      const wrap = document.querySelector('#tool-body .mtable-wrap');
      const table = wrap.querySelector('table');
      const rows = [table.tHead.rows[0], table.tBodies[0].rows[0]].map((row) => Array.from(row.cells));
      const outside = (cells) => {
        const w = wrap.getBoundingClientRect();
        const left = Math.max(0, w.left);
        const right = Math.min(window.innerWidth, w.right);
        return cells.filter((cell) => {
          const r = cell.getBoundingClientRect();
          return r.left < left - 0.5 || r.right > right + 0.5;
        }).map((cell) => cell.textContent.trim());
      };
      const fits = wrap.scrollWidth <= wrap.clientWidth + 1;
      if (fits) return { columns: rows[0].length, fits, outside: outside(rows.flat()) };
      // Scrolled to its far end, the table shows its last column beside its first.
      wrap.scrollLeft = getComputedStyle(wrap).direction === 'rtl' ? -wrap.scrollWidth : wrap.scrollWidth;
      return { columns: rows[0].length, fits, outside: outside(rows.flatMap((cells) => [cells[0], cells[cells.length - 1]])) };
    });
    assert.equal(out.columns, 7, 'the day and six times');
    if (!c.mayScroll) assert.ok(out.fits, 'the table fits the phone\'s width');
    assert.deepEqual(out.outside, [], 'cells outside the visible width');
  });
}

// Every box a user can press or type into, except the theme button itself.
function controlBoxes(page) {
  return page.evaluate(() => {
    const t = document.getElementById('theme-toggle').getBoundingClientRect();
    const hits = [];
    for (const el of document.querySelectorAll('button, input, select, textarea, a[href], [tabindex]')) {
      if (el.id === 'theme-toggle') continue;
      for (const r of el.getClientRects()) {
        const w = Math.min(r.right, t.right) - Math.max(r.left, t.left);
        const h = Math.min(r.bottom, t.bottom) - Math.max(r.top, t.top);
        if (w > 0 && h > 0) hits.push(el.id || el.className || el.tagName);
      }
    }
    return hits;
  });
}

for (const lang of ['ar', 'en']) {
  test(`the theme button covers no control while the prayer list scrolls (${lang})`, async () => {
    const { page } = await env.newPage({ settings: { lang }, contextOptions: { viewport: PHONE } });
    await openFile(page);
    await pastSplash(page);
    await page.evaluate(() => go('prayer'));
    await page.clock.runFor(200);
    const max = await page.evaluate(() => document.documentElement.scrollHeight - window.innerHeight);
    assert.ok(max > 200, 'the prayer view scrolls');
    const covered = [];
    for (let y = 0; y <= max; y += 8) {
      await page.evaluate((top) => window.scrollTo(0, top), y);
      const hits = await controlBoxes(page);
      if (hits.length) covered.push(`at ${y}: ${hits.join(', ')}`);
    }
    assert.deepEqual(covered, [], 'controls under the theme button');
  });
}

for (const screen of [PHONE, DESKTOP]) {
  test(`the splash's mosque skyline spans ${screen.width} px, centred and not stretched`, async () => {
    const { page } = await env.newPage({ settings: { lang: 'ar' }, contextOptions: { viewport: screen } });
    await openFile(page);
    const m = await page.evaluate(() => {
      const svg = document.querySelector('#klvr-splash .sp-mosque');
      const path = svg.querySelector('path');
      const ctm = path.getScreenCTM();
      const inv = ctm.inverse();
      const W = window.innerWidth;
      const H = window.innerHeight;
      const filled = (x, y) => path.isPointInFill(new DOMPoint(x, y).matrixTransform(inv));
      let gaps = 0;
      for (let x = 0.5; x < W; x++) if (!filled(x, H - 1.5)) gaps++;
      let sum = 0;
      let n = 0;
      let topmost = H;
      for (let y = H - 199.5; y < H; y += 2) {
        for (let x = 0.5; x < W; x++) {
          if (filled(x, y)) {
            sum += x;
            n++;
            topmost = Math.min(topmost, y);
          }
        }
      }
      const style = getComputedStyle(svg);
      return {
        shown: style.display !== 'none' && Number(style.opacity) > 0,
        scaleX: Math.hypot(ctm.a, ctm.b), scaleY: Math.hypot(ctm.c, ctm.d),
        gaps, centre: sum / n, W, height: H - topmost,
      };
    });
    const faults = [];
    if (!m.shown) faults.push('not drawn');
    if (m.gaps) faults.push(`its foot leaves ${m.gaps} px of the bottom edge bare`);
    if (!(Math.abs(m.scaleX / m.scaleY - 1) < 0.01)) faults.push(`stretched: x scale ${m.scaleX.toFixed(3)}, y scale ${m.scaleY.toFixed(3)}`);
    if (!(Math.abs(m.centre - m.W / 2) < m.W * 0.01)) faults.push(`off-centre: the shape's centre at ${m.centre.toFixed(1)} of ${m.W}`);
    if (!(m.height > 40 && m.height < 140)) faults.push(`${m.height.toFixed(0)} px high`);
    assert.deepEqual(faults, []);
  });
}

test('the tab labels are at least 12 px, and larger in senior mode', async () => {
  const sizes = {};
  for (const [mode, storage] of [['plain', {}], ['senior', { 'klvr:seniorMode': '1' }]]) {
    const { page } = await env.newPage({ storage, contextOptions: { viewport: PHONE } });
    await openFile(page);
    await pastSplash(page);
    sizes[mode] = await page.$$eval('#tabbar .tlabel', (els) => Math.min(...els.map((el) => parseFloat(getComputedStyle(el).fontSize))));
  }
  assert.ok(sizes.plain >= 12, `labels at ${sizes.plain} px`);
  assert.ok(sizes.senior > sizes.plain, `senior labels at ${sizes.senior} px, plain at ${sizes.plain} px`);
});

test('on a 1280 px desktop the views keep a reading width, centred', async () => {
  const { page } = await env.newPage({ contextOptions: { viewport: DESKTOP } });
  await openFile(page);
  await pastSplash(page);
  for (const view of ['home', 'prayer', 'settings']) {
    await page.evaluate((v) => go(v), view);
    const r = await page.evaluate((v) => {
      const box = document.getElementById('view-' + v).getBoundingClientRect();
      return { width: box.width, centre: box.left + box.width / 2, rem: parseFloat(getComputedStyle(document.documentElement).fontSize) };
    }, view);
    assert.ok(r.width <= 48 * r.rem, `${view} is ${r.width} px wide`);
    assert.ok(Math.abs(r.centre - DESKTOP.width / 2) < 1, `${view} is centred (${r.centre})`);
  }
});
