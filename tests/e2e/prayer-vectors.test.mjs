// The shared prayer-time vectors, run through the page's PT.timesFor (the C++ suite runs the same
// files), so the page and the core can never drift apart; and each case's zone offset at noon.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { openFile, ROOT, useBrowser } from './helpers.mjs';

const env = useBrowser();
const DIR = path.join(ROOT, 'tests/vectors/prayer');

test('every prayer vector through the page', async () => {
  const { page } = await env.newPage({ clock: false });
  await openFile(page);
  for (const file of fs.readdirSync(DIR).filter((f) => f.endsWith('.json')).sort()) {
    const { cases } = JSON.parse(fs.readFileSync(path.join(DIR, file), 'utf8'));
    const got = await page.evaluate((cs) => cs.map((c) => {
      const [y, m, d] = c.date.split('-').map(Number);
      const date = new Date(y, m - 1, d, 12);
      return {
        times: PT.timesFor(date, c.lat, c.lon, c.offset, c.asrFactor),
        zoneOffset: c.zone ? tzFor(date, { tz: c.zone }) : null,
        jd: PT.julianDate(y, m, d),
      };
    }), cases);
    cases.forEach((c, i) => {
      const label = `${file}: ${c.place} ${c.date} factor ${c.asrFactor}`;
      for (const [k, v] of Object.entries(c.expected)) assert.equal(got[i].times[k], v, `${label} ${k}`);
      if (c.julianDate) assert.equal(got[i].jd, c.julianDate, label);
      if (c.zone) assert.equal(got[i].zoneOffset, c.offset, `${label}: offset of ${c.zone} at noon`);
    });
  }
});
