// Crafted and broken stored state, as a hand-edited record, an imported file or a full device leaves
// it: an import is all or nothing and says why it failed, and a bad city index, position or day
// record never costs the user the prayer times or the check-marks.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { openFile, pastSplash, useBrowser } from './helpers.mjs';

const env = useBrowser();

// A page at 10:00 in Cairo on 21 March 2025 (Fajr and Dhuhr have come), past the splash.
async function open({ settings = {}, storage = {}, init = [] } = {}) {
  const r = await env.newPage({
    clock: Date.parse('2025-03-21T10:00:00+02:00') - 4500,
    settings: { lang: 'ar', ...settings },
    storage,
    init,
    contextOptions: { timezoneId: 'Africa/Cairo' },
  });
  await openFile(r.page);
  await pastSplash(r.page);
  return r;
}

const storedKlvr = (page) => page.evaluate(() => JSON.stringify(Object.entries(localStorage).filter(([k]) => k.startsWith('klvr')).sort()));

async function importFile(t, page, record) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'klvr-import-'));
  t.after(() => fs.rmSync(dir, { recursive: true, force: true }));
  const file = path.join(dir, 'kelvara-backup.json');
  fs.writeFileSync(file, JSON.stringify(record));
  await page.evaluate(() => { go('settings'); document.getElementById('toast').textContent = ''; });
  await page.setInputFiles('#backup-import', file);
  await page.waitForFunction(() => document.getElementById('toast').textContent !== '');
  return page.textContent('#toast');
}

test('an import that runs out of storage puts every key back and says the storage is full', async (t) => {
  for (const lang of ['ar', 'en']) {
    await t.test(lang, async (tt) => {
      const { page, log } = await open({ settings: { lang, theme: 'rose' }, storage: { 'klvr:lastPage': '7' } });
      const before = await storedKlvr(page);
      // Valid entries first, then one value larger than the origin's whole quota.
      const toastText = await importFile(tt, page, {
        app: 'kelvara',
        version: 1,
        data: {
          'klvr:settings': JSON.stringify({ lang: 'en', theme: 'dark', cityIdx: 3 }),
          'klvr:hijriAdj': '1',
          'klvr:lastPage': '300',
          'klvr:tadabburV1': 'x'.repeat(6_000_000),
        },
      });
      assert.equal(toastText, lang === 'en' ? 'Storage is full — your data was not changed' : 'مساحة التخزين ممتلئة — لم تتغير بياناتك');
      assert.equal(await storedKlvr(page), before, 'every key as it was');
      await page.clock.runFor(2000);
      assert.equal(await page.evaluate(() => document.readyState), 'complete');
      // The next settings change writes the settings the user had, not half of the file's.
      await page.selectOption('#set-school', '1');
      const s = await page.evaluate(() => JSON.parse(localStorage.getItem('klvr:settings')));
      assert.deepEqual([s.lang, s.theme, s.cityIdx, s.school], [lang, 'rose', 0, 1]);
      assert.deepEqual(log.pageErrors, []);
    });
  }
});

test('an import with storage blocked altogether says so, not that the file is invalid', async (t) => {
  const block = () => {
    Object.defineProperty(window, 'localStorage', { get() { throw new DOMException('blocked', 'SecurityError'); } });
  };
  const { page } = await open({ settings: { lang: 'en' }, init: [block] });
  const toastText = await importFile(t, page, { app: 'kelvara', version: 1, data: { 'klvr:lastPage': '5' } });
  // Blocked storage means the stored English setting cannot be read either: the interface is Arabic.
  assert.equal(toastText, 'التخزين غير متاح في هذا المتصفح — لم تتغير بياناتك');
});

test('a crafted city index falls back to the first city, and a valid one is kept', async (t) => {
  const { page: ref } = await open();
  const first = await ref.evaluate(() => [CITIES[0].name, CITIES[3].name]);
  const CASES = [
    // stored cityIdx, expected city (index)
    ['__proto__', 0], ['length', 0], ['constructor', 0], ['toString', 0],
    [1.5, 0], [-1, 0], [999, 0], ['3', 0], [null, 0], [3, 3],
  ];
  for (const [idx, want] of CASES) {
    await t.test(JSON.stringify(idx), async () => {
      const { page } = await open({ settings: { cityIdx: idx } });
      assert.equal(await page.textContent('#city-line'), `📍 ${want === 3 ? first[1] : first[0]} — الطريقة المصرية العامة للمساحة`);
      const times = await page.$$eval('#prayer-list .ptime', (els) => els.map((e) => e.textContent));
      assert.equal(times.length, 6);
      assert.ok(times.every((x) => /[٠-٩]+:[٠-٩]+/.test(x)), times.join(' '));
    });
  }
});

test('stored coordinates count only when both are finite numbers within range', async (t) => {
  const { page: ref } = await open();
  const cityTimes = await ref.$$eval('#prayer-list .ptime', (els) => els.map((e) => e.textContent));
  const CASES = [
    // coords, taken as the device position
    [{ lat: 21.4225, lon: 39.8262 }, true],
    [{ lat: 91, lon: 10 }, false], [{ lat: 10, lon: 500 }, false], [{ lat: 1e308, lon: 1e308 }, false],
    [{ lat: '', lon: '' }, false], [{ lat: null, lon: null }, false], [{ lat: '21.4', lon: '39.8' }, false],
    ['<b>x</b>', false], [[21, 39], false], [{ lat: Number.NaN, lon: 0 }, false],
  ];
  for (const [coords, taken] of CASES) {
    await t.test(JSON.stringify(coords), async () => {
      const { page } = await open({ settings: { coords } });
      const line = await page.textContent('#city-line');
      const times = await page.$$eval('#prayer-list .ptime', (els) => els.map((e) => e.textContent));
      if (taken) {
        assert.match(line, /^📍 موقعي الحالي/);
        assert.notDeepEqual(times, cityTimes);
      } else {
        assert.doesNotMatch(line, /موقعي الحالي/);
        assert.deepEqual(times, cityTimes);
      }
    });
  }
});

test('a malformed day record for today still lets the user mark a prayer', async (t) => {
  const CASES = [
    ['a string', '"prayed"'],
    ['a number', '7'],
    ['prayers is null', '{"prayers":null,"adhkar":{"x":1}}'],
    ['prayers is a list', '{"prayers":["Fajr"]}'],
  ];
  for (const [name, rec] of CASES) {
    await t.test(name, async () => {
      const raw = `{"2025-03-21":${rec},"2025-03-20":{"prayers":{"Fajr":true}}}`;
      const { page, log } = await open({ storage: { 'klvr:days': raw } });
      assert.equal(await page.evaluate(() => localStorage.getItem('klvr:days')), raw, 'untouched until something is marked');
      await page.evaluate(() => go('prayer'));
      await page.click('[data-prayer-done="Fajr"]');
      assert.equal(await page.getAttribute('[data-prayer-done="Fajr"]', 'aria-pressed'), 'true');
      const days = await page.evaluate(() => JSON.parse(localStorage.getItem('klvr:days')));
      assert.equal(days['2025-03-21'].prayers.Fajr, true);
      assert.deepEqual(days['2025-03-20'], { prayers: { Fajr: true } }, 'other days untouched');
      assert.deepEqual(log.pageErrors, []);
    });
  }
});
