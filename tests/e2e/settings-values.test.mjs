// Settings that accept only their listed values: the iqamah minutes (10, 15, 20, 25, 30) and the
// Fajr pre-alert lead (0, 15, 30, 45), as the pickers show them after a restart, in both languages.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { openFile, useBrowser } from './helpers.mjs';

const env = useBrowser();

// Settings are reached past the start screen (a tap dismisses it), as a user reaches them.
const toSettings = (page) => page.evaluate(() => {
  const splash = document.getElementById('klvr-splash');
  if (splash) splash.click();
  go('settings');
});

async function settingsView(lang) {
  const r = await env.newPage({ settings: { lang } });
  await openFile(r.page);
  await toSettings(r.page);
  return r;
}

// Closes and opens the document again (storage stays), back at the settings view.
async function restart(page) {
  await page.reload({ waitUntil: 'load' });
  await toSettings(page);
}

// The label of the option a picker shows ('' when it shows none).
const shown = (page, sel) => page.evaluate((s) => {
  const o = document.querySelector(s).selectedOptions[0];
  return o ? o.textContent : '';
}, sel);

// Picks `value` in a picker, first adding it as an option when the picker does not offer it.
async function choose(page, sel, value) {
  await page.evaluate(([s, v]) => {
    const el = document.querySelector(s);
    if (![...el.options].some((o) => o.value === v)) el.add(new Option(v, v));
  }, [sel, value]);
  await page.selectOption(sel, value);
}

const IQAMAH_LABEL = {
  ar: { 10: '١٠ دقائق', 15: '١٥ دقيقة', 20: '٢٠ دقيقة', 25: '٢٥ دقيقة', 30: '٣٠ دقيقة' },
  en: { 10: '10 minutes', 15: '15 minutes', 20: '20 minutes', 25: '25 minutes', 30: '30 minutes' },
};
const IQAMAH_STEPS = [
  // value chosen, minutes the picker shows after a restart
  ['25', 25],
  ['12', 25],
  ['0', 25],
  ['10', 10],
  ['abc', 10],
  ['35', 10],
  ['30', 30],
];

test('the iqamah minutes keep only 10, 15, 20, 25 or 30 through a restart', async (t) => {
  for (const lang of ['ar', 'en']) {
    await t.test(lang, async () => {
      const { page } = await settingsView(lang);
      assert.equal(await shown(page, '#set-iqamah'), IQAMAH_LABEL[lang][20], 'the default');
      const seen = [];
      for (const [value] of IQAMAH_STEPS) {
        await choose(page, '#set-iqamah', value);
        await restart(page);
        seen.push([value, await shown(page, '#set-iqamah')]);
      }
      assert.deepEqual(seen, IQAMAH_STEPS.map(([value, minutes]) => [value, IQAMAH_LABEL[lang][minutes]]));
    });
  }
});

// The Fajr pre-alert card is in Arabic in both interface languages.
const FAJR_LABEL = { 0: 'بلا تنبيه', 15: 'قبل الفجر بـ١٥ دقيقة', 30: 'قبل الفجر بـ٣٠ دقيقة', 45: 'قبل الفجر بـ٤٥ دقيقة' };
const FAJR_STORED = [
  // stored lead (null: none), lead the picker shows
  [null, 0],
  ['15', 15],
  ['30', 30],
  ['45', 45],
  ['0', 0],
  ['12', 0],
  ['60', 0],
  ['abc', 0],
  ['', 0],
];

test('the Fajr pre-alert picker shows only a lead of 0, 15, 30 or 45 minutes', async (t) => {
  for (const lang of ['ar', 'en']) {
    await t.test(lang, async () => {
      const { page } = await settingsView(lang);
      const seen = [];
      for (const [stored] of FAJR_STORED) {
        await page.evaluate((v) => (v === null ? localStorage.removeItem('klvr:fajrPre') : localStorage.setItem('klvr:fajrPre', v)), stored);
        await restart(page);
        seen.push([stored, await shown(page, '#zq-fajr-pre')]);
      }
      assert.deepEqual(seen, FAJR_STORED.map(([stored, lead]) => [stored, FAJR_LABEL[lead]]));

      // A choice is kept through a restart.
      for (const lead of [45, 15, 0]) {
        await choose(page, '#zq-fajr-pre', String(lead));
        await restart(page);
        assert.equal(await shown(page, '#zq-fajr-pre'), FAJR_LABEL[lead], `chose ${lead}`);
      }
      // A value the picker does not offer never shows as a lead: the last choice stays, or no alert.
      await choose(page, '#zq-fajr-pre', '30');
      await choose(page, '#zq-fajr-pre', '20');
      await restart(page);
      assert.ok([FAJR_LABEL[30], FAJR_LABEL[0]].includes(await shown(page, '#zq-fajr-pre')), 'chose 20 after 30');
    });
  }
});
