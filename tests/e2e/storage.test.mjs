// The shared storage helpers: cached downloads over IndexedDB, the object-store cache, day records.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { openFile, useBrowser } from './helpers.mjs';

const env = useBrowser();
const FIX = 'http://127.0.0.1:47613';

async function ready() {
  const r = await env.newPage({ clock: false });
  await openFile(r.page);
  return r;
}

test('fetchJSON downloads once, then answers from the cache without a request, also offline', async () => {
  const { page, context } = await ready();
  env.fixtures.clear();
  const first = await page.evaluate((u) => fetchJSON(u, 'probe:1'), FIX + '/probe/json');
  assert.deepEqual(first, { ok: true, text: 'بسم الله' });
  assert.equal(env.fixtures.received('/probe/json').length, 1);
  // The cache write is not awaited by fetchJSON; wait until it is there.
  await page.waitForFunction(() => idb.get('probe:1').then((v) => !!v));
  await context.route(FIX + '/**', (r) => r.abort('internetdisconnected'));
  assert.deepEqual(await page.evaluate((u) => fetchJSON(u, 'probe:1'), FIX + '/probe/json'), first);
  assert.equal(env.fixtures.received('/probe/json').length, 1);
  // Without a cache key every call downloads (and fails while offline).
  const offline = await page.evaluate((u) => fetchJSON(u).then(() => 'ok', () => 'failed'), FIX + '/probe/json');
  assert.equal(offline, 'failed');
});

test('fetchJSON failures reject with a message and are not cached', async () => {
  const { page } = await ready();
  const CASES = [
    // path, expected rejection message (null: any parse error)
    ['/probe/status/503', 'HTTP 503'],
    ['/probe/status/404', 'HTTP 404'],
    ['/probe/bad', null],
  ];
  for (const [path, message] of CASES) {
    const got = await page.evaluate((u) => fetchJSON(u, 'bad:' + u).then(() => 'resolved', (e) => e.message), FIX + path);
    if (message) assert.equal(got, message, path);
    else assert.notEqual(got, 'resolved', path);
    assert.equal(await page.evaluate((k) => idb.get(k), 'bad:' + FIX + path), undefined, path);
  }
});

test('idb answers undefined for a missing key, 1 for a stored value, and reuses one open database', async () => {
  const { page } = await ready();
  const r = await page.evaluate(async () => {
    const missing = await idb.get('nothing-here');
    const stored = await idb.set('book:test', { hadiths: [1, 2, 3] });
    const back = await idb.get('book:test');
    const same = (await idb.open()) === (await idb.open());
    // The page's cache database (the adhan's marks have their own, opened when an adhan is due,
    // which on the real clock may be now).
    const names = (await indexedDB.databases()).filter((d) => d.name !== 'klvr-marks').map((d) => `${d.name}@${d.version}`);
    return { missing, stored, back, same, names };
  });
  assert.deepEqual(r, { missing: undefined, stored: 1, back: { hadiths: [1, 2, 3] }, same: true, names: ['klvr-cache@1'] });
});

test('day records: todayKey pads, dayRec creates in memory, saveDays persists the whole map', async () => {
  const { page } = await ready();
  const r = await page.evaluate(() => {
    const key = todayKey(new Date(2025, 0, 5, 23, 59));
    const rec = dayRec(key);
    const storedBefore = localStorage.getItem('klvr:days');
    rec.prayers.Fajr = true;
    rec.istighfar = 100;
    saveDays();
    return { key, pad: pad2(7), fresh: { ...rec, prayers: {} }, storedBefore, storedAfter: JSON.parse(localStorage.getItem('klvr:days')) };
  });
  assert.equal(r.key, '2025-01-05');
  assert.equal(r.pad, '07');
  assert.deepEqual(r.fresh, { prayers: {}, adhkar: {}, istighfar: 100, wird: false, rawatib: {} });
  assert.equal(r.storedBefore, null);
  assert.deepEqual(r.storedAfter['2025-01-05'].prayers, { Fajr: true });
});
