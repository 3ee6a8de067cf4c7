// The high-latitude rule as the user meets it: the setting and its control, the card's times (the
// same as kelvara-cli's), the note on days a rule changed a time, the next prayer when Isha falls
// after midnight, and the month table.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import path from 'node:path';
import { openFile, pastSplash, ROOT, useBrowser } from './helpers.mjs';

const env = useBrowser();
const CLI = path.join(ROOT, 'build/bin/kelvara-cli');
const LONDON = { lat: 51.5074, lon: -0.1278 };

async function london(iso, settings = {}) {
  const r = await env.newPage({
    clock: Date.parse(iso) - 4500,
    settings: { lang: 'ar', coords: LONDON, ...settings },
    contextOptions: { timezoneId: 'Europe/London' },
  });
  await openFile(r.page);
  await pastSplash(r.page);
  return r;
}

function cli(date, rule) {
  const out = execFileSync(CLI, ['times', '--lat', String(LONDON.lat), '--lon', String(LONDON.lon), '--offset',
    date.slice(5, 7) === '12' ? '0' : '1', '--date', date, '--high-lat', rule, '--json']);
  return JSON.parse(out);
}

const card = (page) => page.evaluate(() => ({
  times: { ...timingsData.timings },
  note: document.getElementById('highlat-note')?.textContent ?? null,
}));

test('London on 21 June: each rule gives Fajr and Isha as the CLI does, and the card says which times are estimated', async (t) => {
  const CASES = [
    // rule, language, note
    ['none', 'ar', null],
    ['middle', 'ar', 'الفجر والعشاء بقاعدة خطوط العرض العليا'],
    ['seventh', 'en', 'Fajr and Isha by the high-latitude rule'],
    ['angle', 'en', 'Fajr and Isha by the high-latitude rule'],
  ];
  for (const [rule, lang, note] of CASES) {
    await t.test(`${rule} (${lang})`, async () => {
      const { page } = await london('2026-06-21T12:00:00+01:00', { highLat: rule, lang });
      const r = await card(page);
      assert.deepEqual(r.times, cli('2026-06-21', rule));
      assert.equal(r.note, note);
      if (rule === 'none') assert.equal(r.times.Fajr, '--:--');
      else assert.match(r.times.Fajr + r.times.Isha, /^\d\d:\d\d\d\d:\d\d$/);
    });
  }
});

test('a day where the angles are reached (London, 21 December) is the same under every rule, with no note', async () => {
  const { page } = await london('2026-12-21T12:00:00Z');
  const base = (await card(page)).times;
  for (const rule of ['middle', 'seventh', 'angle']) {
    const { page: p } = await london('2026-12-21T12:00:00Z', { highLat: rule });
    const r = await card(p);
    assert.deepEqual(r.times, base, rule);
    assert.equal(r.note, null, rule);
  }
});

test('the setting: absent or unknown reads as none; the control saves a rule and redraws the card', async () => {
  const { page } = await london('2026-06-21T12:00:00+01:00', { highLat: 'bogus' });
  assert.equal((await card(page)).times.Fajr, '--:--');
  await page.evaluate(() => go('settings'));
  assert.equal(await page.inputValue('#set-highlat'), 'none');
  await page.selectOption('#set-highlat', 'angle');
  assert.equal(await page.evaluate(() => JSON.parse(localStorage.getItem('klvr:settings')).highLat), 'angle');
  assert.deepEqual((await card(page)).times, cli('2026-06-21', 'angle'));
  // A record written before the setting existed.
  const { page: old } = await london('2026-06-21T12:00:00+01:00');
  await old.evaluate(() => go('settings'));
  assert.equal(await old.inputValue('#set-highlat'), 'none');
});

test('with Isha after midnight, the next prayer after Maghrib is Isha, not tomorrow\'s Fajr', async () => {
  const { page } = await london('2026-06-21T22:00:00+01:00', { highLat: 'middle' });
  assert.equal(await page.textContent('#next-name'), 'العشاء');
  assert.equal(await page.textContent('#next-countdown'), '03:02:00');
});

test('the month table uses the rule', async () => {
  const { page } = await london('2026-06-21T12:00:00+01:00', { highLat: 'seventh' });
  await page.evaluate(() => openTool('month'));
  const fajr = await page.$$eval('.mtable tbody tr td:nth-child(2)', (tds) => tds.map((td) => td.textContent));
  assert.equal(fajr.length, 30);
  assert.ok(fajr.every((x) => /[٠-٩]+:[٠-٩]+/.test(x)), fajr.join(' '));
});
