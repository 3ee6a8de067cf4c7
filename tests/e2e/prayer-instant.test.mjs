// At each prayer's instant the whole card moves on together: the hero's next prayer, the list's
// `next` row, the all-times strip's highlighted chip and the check-marks.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { openFile, pastSplash, useBrowser } from './helpers.mjs';

const env = useBrowser();

// Cairo, 21 March 2025: Asr 15:30, Maghrib 18:07 (kelvara-cli times --city 0).
const CASES = [
  // language, from (local, just before the instant), next after it, its row and strip chip
  ['ar', '15:29:50', 'المغرب', 'المغرب'],
  ['en', '18:06:50', 'Isha', 'Isha'],
];

for (const [lang, from, next, row] of CASES) {
  test(`${lang}: the list, the strip and the hero agree right after a prayer's time (${from})`, async () => {
    const { page } = await env.newPage({
      clock: Date.parse(`2025-03-21T${from}+02:00`) - 4500,
      settings: { lang },
      contextOptions: { timezoneId: 'Africa/Cairo' },
    });
    await openFile(page);
    await pastSplash(page);
    await page.clock.runFor(15_000); // past the instant, then the strip's 4 s upkeep
    const state = await page.evaluate(() => ({
      hero: document.getElementById('next-name').textContent,
      row: [...document.querySelectorAll('#prayer-list .prayer-row.next .pname')].map((e) => e.firstChild.textContent),
      strip: [...document.querySelectorAll('#klvr180-strip .st.on')].map((e) => e.firstChild.textContent.trim()),
    }));
    assert.deepEqual(state, { hero: next, row: [row], strip: [row] });
  });
}
