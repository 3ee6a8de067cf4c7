// What assistive technology is told about the prayer check-marks and the Hijri calendar, and the
// calendar used from the keyboard alone, in both interface languages.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { openFile, pastSplash, useBrowser } from './helpers.mjs';

const env = useBrowser();

async function at(iso, { lang, storage } = {}) {
  const r = await env.newPage({
    clock: Date.parse(iso) - 4500,
    settings: { lang },
    storage,
    contextOptions: { timezoneId: 'Africa/Cairo' },
  });
  await openFile(r.page);
  await pastSplash(r.page);
  return r;
}

// The accessibility layer follows document changes 60 ms after the last one.
const settle = (page) => page.clock.runFor(100);

const TRACKED = ['Fajr', 'Dhuhr', 'Asr', 'Maghrib', 'Isha'];
const pressedStates = (page) => page.evaluate((keys) => Object.fromEntries(keys.map((k) =>
  [k, document.querySelector(`#prayer-list [data-prayer-done="${k}"]`).getAttribute('aria-pressed')])), TRACKED);
const states = (done) => Object.fromEntries(TRACKED.map((k) => [k, done.includes(k) ? 'true' : 'false']));

const TOGGLES = [
  // check-mark pressed (null: none yet), prayers marked done afterwards
  [null, ['Dhuhr']],
  ['Fajr', ['Fajr', 'Dhuhr']],
  ['Dhuhr', ['Fajr']],
  ['Fajr', []],
];

test('each prayer check-mark reports whether that prayer is marked done, and follows every toggle', async (t) => {
  const record = { '2025-03-21': { prayers: { Dhuhr: true }, adhkar: {}, istighfar: 0, wird: false, rawatib: {} } };
  for (const lang of ['ar', 'en']) {
    await t.test(lang, async () => {
      // 21:00, after Isha: every check-mark is active.
      const { page } = await at('2025-03-21T21:00:00+02:00', { lang, storage: { 'klvr:days': JSON.stringify(record) } });
      await page.click('#tabbar [data-nav="prayer"]');
      await settle(page);
      for (const [press, done] of TOGGLES) {
        if (press) await page.click(`#prayer-list [data-prayer-done="${press}"]`);
        await settle(page);
        assert.deepEqual(await pressedStates(page), states(done), `after pressing ${press}`);
      }
    });
  }
});

// The accessible name and role of every calendar day, as the browser exposes them.
async function dayNodes(context, page) {
  const cdp = await context.newCDPSession(page);
  try {
    const { root } = await cdp.send('DOM.getDocument', { depth: 0 });
    const { nodeIds } = await cdp.send('DOM.querySelectorAll', { nodeId: root.nodeId, selector: '.cal-day' });
    const out = [];
    for (const nodeId of nodeIds) {
      const { nodes } = await cdp.send('Accessibility.getPartialAXTree', { nodeId, fetchRelatives: false });
      out.push({ name: (nodes[0] && nodes[0].name && nodes[0].name.value) || '', role: nodes[0] && nodes[0].role && nodes[0].role.value });
    }
    return out;
  } finally {
    await cdp.detach();
  }
}

// Per cell: its day key, whether it can take focus from the keyboard, aria-current, and the
// Gregorian and Hijri date it stands for as the interface writes them.
function dayCells(page, lang) {
  return page.evaluate((l) => {
    const digits = (n) => (l === 'ar' ? String(n).replace(/[0-9]/g, (d) => '٠١٢٣٤٥٦٧٨٩'[d]) : String(n));
    const num = new Intl.DateTimeFormat('en', { calendar: 'islamic-umalqura', day: 'numeric', month: 'numeric' });
    const month = new Intl.DateTimeFormat(l, { calendar: 'islamic-umalqura', month: 'long' });
    return [...document.querySelectorAll('.cal-day')].map((c) => {
      const key = c.getAttribute('data-cal-day');
      const [y, m, d] = key.split('-').map(Number);
      const date = new Date(y, m - 1, d, 12);
      const h = Object.fromEntries(num.formatToParts(date).map((p) => [p.type, p.value]));
      return {
        key,
        focusable: c.tagName === 'BUTTON' || c.getAttribute('tabindex') === '0',
        current: c.getAttribute('aria-current'),
        greg: digits(d),
        hijri: digits(+h.day) + ' ' + month.format(date),
        white: +h.month !== 9 && +h.day >= 13 && +h.day <= 15,
      };
    });
  }, lang);
}

const CALENDAR = [
  // language, name prefix of today, name suffix of a White Day
  ['ar', 'اليوم، ', '، يوم من الأيام البيض'],
  ['en', 'Today, ', ', a White Day'],
];

test('the calendar days are buttons for the keyboard and screen readers, with both dates in their names', async (t) => {
  for (const [lang, todayPrefix, whiteSuffix] of CALENDAR) {
    await t.test(lang, async () => {
      const { page, context } = await at('2025-03-21T10:00:00+02:00', { lang });
      await page.evaluate(() => openTool('calendar'));
      await settle(page);
      const cells = await dayCells(page, lang);
      const names = await dayNodes(context, page);
      assert.equal(cells.length, 42);
      assert.deepEqual(cells.filter((c) => !c.focusable).map((c) => c.key), [], 'days that cannot take focus');
      assert.deepEqual(cells.filter((c) => c.current === 'date').map((c) => c.key), ['2025-3-21'], 'aria-current="date"');
      assert.deepEqual(cells.filter((c) => c.current !== null && c.current !== 'date').map((c) => c.key), []);
      cells.forEach((c, i) => {
        const { name, role } = names[i];
        assert.equal(role, 'button', `${c.key} role`);
        // The Gregorian day number must stand in the name besides the Hijri day.
        const rest = name.replace(c.hijri, '');
        assert.ok(name.includes(c.hijri) && new RegExp(`(^|[^0-9٠-٩])${c.greg}([^0-9٠-٩]|$)`).test(rest), `${c.key}: "${name}"`);
        assert.equal(name.startsWith(todayPrefix), c.key === '2025-3-21', `${c.key} today: "${name}"`);
        assert.equal(name.endsWith(whiteSuffix), c.white, `${c.key} White Day: "${name}"`);
      });
      assert.deepEqual(cells.filter((c) => c.white).map((c) => c.key), ['2025-4-11'], 'the grid holds one White Day (13 Shawwal)');

      // Tab from the last month button reaches the first day, and the next Tab the second.
      await page.focus('#cal-next');
      const focused = () => page.evaluate(() => document.activeElement && document.activeElement.getAttribute('data-cal-day'));
      await page.keyboard.press('Tab');
      assert.equal(await focused(), '2025-3-1');
      await page.keyboard.press('Tab');
      assert.equal(await focused(), '2025-3-2');

      // Enter and Space show the same detail as a click on that day.
      const detail = () => page.textContent('#cal-detail');
      const DAYS = [['2025-4-11', 'Enter'], ['2025-3-21', ' ']];
      const clicked = {};
      for (const [key] of DAYS) {
        await page.click(`[data-cal-day="${key}"]`);
        clicked[key] = await detail();
        assert.ok(clicked[key].startsWith('📅 '), clicked[key]);
      }
      for (const [key, press] of DAYS) {
        await page.evaluate(() => { document.getElementById('cal-detail').textContent = ''; });
        await page.focus(`[data-cal-day="${key}"]`);
        await page.keyboard.press(press === ' ' ? 'Space' : press);
        assert.equal(await detail(), clicked[key], `${press === ' ' ? 'Space' : press} on ${key}`);
      }

      // The next month's grid is drawn anew: its days are buttons too, and none of them is today.
      await page.click('#cal-next');
      await settle(page);
      const next = await dayCells(page, lang);
      assert.deepEqual(next.filter((c) => !c.focusable).map((c) => c.key), [], 'next month: days that cannot take focus');
      assert.deepEqual(next.filter((c) => c.current !== null).map((c) => c.key), [], 'next month: aria-current');
      assert.ok((await dayNodes(context, page)).every((n) => n.role === 'button'));
    });
  }
});
