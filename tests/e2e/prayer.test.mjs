// The prayer card against a controlled clock: next prayer and countdown, check-marks, the streak,
// the place's own zone, daylight-saving days, the Hijri line, home alerts, and the three tables.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import path from 'node:path';
import { openFile, pastSplash, ROOT, useBrowser } from './helpers.mjs';

const env = useBrowser();
const CLI = path.join(ROOT, 'build/bin/kelvara-cli');

// A page whose device zone and clock are set; the clock is paused at `at` (an ISO instant), once the
// splash has gone; the prayer view is open when `view` says so.
async function at(iso, { zone = 'Africa/Cairo', settings = {}, storage = {}, view = 'home' } = {}) {
  const r = await env.newPage({
    clock: Date.parse(iso) - 4500,
    settings: { lang: 'ar', ...settings },
    storage,
    contextOptions: { timezoneId: zone },
  });
  await openFile(r.page);
  await pastSplash(r.page);
  if (view !== 'home') await r.page.evaluate((v) => go(v), view);
  return r;
}

const text = (page, sel) => page.textContent(sel);
const cardTimes = (page) => page.evaluate(() => [...document.querySelectorAll('#prayer-list .ptime')].map((e) => e.textContent));
const nextRow = (page) => page.evaluate(() => [...document.querySelectorAll('.prayer-row.next .pname')].map((e) => e.firstChild.textContent));

test('the next prayer and its countdown follow the clock (Cairo, 21 March 2025)', async (t) => {
  const CASES = [
    // local time in Cairo (UTC+2), next name, next time, countdown, row marked next
    ['05:00:00', 'الشروق', 'الساعة ٥:٥٨ ص', '00:58:00', ['الشروق']],
    ['12:01:30', 'الظهر', 'الساعة ١٢:٠٢ م', '00:00:30', ['الظهر']],
    ['21:00:00', 'الفجر (غداً)', 'الساعة ٤:٣١ ص', '07:31:00', []],
  ];
  for (const [clock, name, time, count, row] of CASES) {
    await t.test(clock, async () => {
      const { page } = await at(`2025-03-21T${clock}+02:00`);
      assert.equal(await text(page, '#next-name'), name);
      assert.equal(await text(page, '#next-time'), time);
      assert.equal(await text(page, '#next-countdown'), count);
      assert.deepEqual(await nextRow(page), row);
      await page.clock.runFor(10000);
      const [h, m, s] = count.split(':').map(Number);
      const left = Math.max(0, h * 3600 + m * 60 + s - 10);
      if (left > 0) assert.equal(await text(page, '#next-countdown'), [left / 3600 | 0, (left % 3600) / 60 | 0, left % 60].map((n) => String(n).padStart(2, '0')).join(':'));
    });
  }
  await t.test('English names and times', async () => {
    const { page } = await at('2025-03-21T21:00:00+02:00', { settings: { lang: 'en' } });
    assert.equal(await text(page, '#next-name'), 'Fajr (tomorrow)');
    assert.equal(await text(page, '#next-time'), 'at 4:31 AM');
    assert.deepEqual(await page.evaluate(() => [...document.querySelectorAll('.prayer-row .ptime')].map((e) => e.textContent)),
      ['4:31 AM', '5:58 AM', '12:02 PM', '3:30 PM', '6:07 PM', '7:24 PM']);
  });
});

test('London in June after the last time of the day: no next prayer, no marked row', async () => {
  const { page } = await at('2025-06-21T23:30:00+01:00', { zone: 'Europe/London', settings: { cityIdx: 31 } });
  assert.equal(await page.evaluate(() => timingsData.timings.Fajr), '--:--');
  assert.equal(await page.evaluate(() => nextPrayer()), null);
  assert.equal(await text(page, '#next-countdown'), '--:--:--');
  assert.deepEqual(await nextRow(page), []);
});

test("Isha's check-mark is disabled until Isha's minute, then active", async () => {
  const { page } = await at('2025-03-21T15:00:00+02:00', { settings: { adhanOn: false }, view: 'prayer' });
  const disabled = () => page.evaluate(() => document.querySelector('[data-prayer-done="Isha"]').disabled);
  assert.equal(await disabled(), true);
  assert.equal(await page.evaluate(() => document.querySelector('[data-prayer-done="Asr"]').disabled), true);
  assert.equal(await page.evaluate(() => document.querySelector('[data-prayer-done="Dhuhr"]').disabled), false);
  await page.clock.runFor((4 * 3600 + 23 * 60) * 1000); // 19:23:00
  assert.equal(await disabled(), true);
  await page.clock.runFor(60000); // 19:24:00
  assert.equal(await disabled(), false);
  await page.click('[data-prayer-done="Isha"]');
  assert.equal(await page.evaluate(() => JSON.parse(localStorage.getItem('klvr:days'))['2025-03-21'].prayers.Isha), true);
  assert.equal(await page.locator('.prayer-row.done').count(), 1);
});

test('a three-day streak drops to two when today\'s Fajr is unmarked', async () => {
  const all = { Fajr: true, Dhuhr: true, Asr: true, Maghrib: true, Isha: true };
  const rec = (p) => ({ prayers: p, adhkar: {}, istighfar: 0, wird: false, rawatib: {} });
  const daysRec = { '2025-03-19': rec(all), '2025-03-20': rec(all), '2025-03-21': rec(all), '2025-03-17': rec(all) };
  const { page } = await at('2025-03-21T20:00:00+02:00', { storage: { 'klvr:days': JSON.stringify(daysRec) }, view: 'prayer' });
  assert.equal(await text(page, '#streak-line'), 'صليت اليوم ٥ من ٥ فروض  · 🔥 سلسلة ٣ يوم كامل الصلوات');
  await page.click('[data-prayer-done="Fajr"]');
  assert.equal(await text(page, '#streak-line'), 'صليت اليوم ٤ من ٥ فروض  · 🔥 سلسلة ٢ يوم كامل الصلوات');
});

// "HH:MM" as the English interface shows it.
const en12 = (hm) => {
  const [h, m] = hm.split(':').map(Number);
  return `${h % 12 || 12}:${String(m).padStart(2, '0')} ${h < 12 ? 'AM' : 'PM'}`;
};

test('a city shows its own zone\'s times on a device set to another zone', async () => {
  const { page } = await at('2025-03-21T10:00:00Z', { zone: 'Europe/London', settings: { cityIdx: 12, lang: 'en' } });
  const cli = JSON.parse(execFileSync(CLI, ['times', '--city', '12', '--date', '2025-03-21', '--offset', '3', '--json'], { encoding: 'utf8' }));
  assert.deepEqual(await cardTimes(page), ['Fajr', 'Sunrise', 'Dhuhr', 'Asr', 'Maghrib', 'Isha'].map((k) => en12(cli[k])));
  assert.deepEqual(await page.evaluate(() => [...document.querySelectorAll('#extra-times .chip b')].map((b) => b.textContent)),
    [en12(cli.Imsak), en12(cli.Lastthird)]);
  assert.equal(await text(page, '#city-line'), '📍 Makkah — Egyptian General Survey method');
});

test("both date lines name the city's day when the device's clock is still on the day before", async (t) => {
  // 22:30 in London is already 01:30 on Saturday 22 March 2025 in Makkah (22 Ramadan 1446).
  const LINES = {
    en: ['Saturday 22 Ramadan 1446 AH', 'Saturday, March 22, 2025'],
    ar: ['السبت ٢٢ رمضان ١٤٤٦ هـ', '22 March 2025'],
  };
  for (const [lang, lines] of Object.entries(LINES)) {
    await t.test(lang, async () => {
      const { page } = await at('2025-03-21T22:30:00Z', { zone: 'Europe/London', settings: { cityIdx: 12, lang } });
      assert.deepEqual([await text(page, '#hijri-date'), await text(page, '#greg-date')], lines);
      // The 30 s refresh keeps the city's day.
      await page.clock.runFor(30000);
      assert.equal(await text(page, '#hijri-date'), lines[0]);
    });
  }
});

// Days with a daylight-saving change, computed in the small hours: the whole day uses the offset in
// force at its local noon, so the card shows the same times as that day's row of the month table.
// London on 29 March 2026 (summer time from 01:00) is the core's reference vector at offset +1.
const LONDON_SPRING = {
  en: ['4:35 AM', '6:43 AM', '1:05 PM', '4:34 PM', '7:27 PM', '9:21 PM'],
  ar: ['٤:٣٥ ص', '٦:٤٣ ص', '١:٠٥ م', '٤:٣٤ م', '٧:٢٧ م', '٩:٢١ م'],
};
const LONDON = { lat: 51.50643, lon: -0.12719 };
const DST = [
  // case, place settings, device zone, instant of computing, language, the card's six times when known
  ['London, chosen city', { cityIdx: 31 }, 'Europe/London', '2026-03-29T00:30:00Z', 'en', LONDON_SPRING.en],
  ['London, device position', { coords: LONDON }, 'Europe/London', '2026-03-29T00:30:00Z', 'ar', LONDON_SPRING.ar],
  ['London, chosen city, device in Cairo', { cityIdx: 31 }, 'Africa/Cairo', '2026-03-29T03:30:00+02:00', 'en', LONDON_SPRING.en],
  ['London, autumn', { cityIdx: 31 }, 'Europe/London', '2026-10-25T00:30:00+01:00', 'ar', null],
  ['New York, spring', { cityIdx: 34 }, 'America/New_York', '2026-03-08T01:30:00-05:00', 'en', null],
  ['New York, autumn, device position', { coords: { lat: 40.71453, lon: -74.00712 } }, 'America/New_York', '2026-11-01T00:30:00-04:00', 'ar', null],
];

test('daylight-saving days computed in the small hours show the times of their daytime', async (t) => {
  for (const [name, place, zone, iso, lang, times] of DST) {
    await t.test(name, async () => {
      const { page } = await at(iso, { zone, settings: { ...place, lang } });
      const card = await cardTimes(page);
      if (times) assert.deepEqual(card, times);
      await page.click('#tabbar [data-nav="prayer"]');
      await page.click('#btn-month-table');
      const row = await page.evaluate(() => [...document.querySelectorAll('.mtable tr.today td')].map((c) => c.textContent));
      assert.deepEqual(card, row.slice(1), 'the card and the month table\'s row of the day');
    });
  }
});

// The Hijri line on Thursday 20 March 2025 (20 Ramadan 1446) for each stored adjustment: whole
// numbers apply, clamped to -2..2; any other text counts as 0.
const ADJUSTMENTS = [
  // stored text (null: none), Hijri day shown, marked as adjusted
  [null, 20, false],
  ['1', 21, true],
  ['-2', 18, true],
  ['5', 22, true],
  ['-7', 18, true],
  ['0', 20, false],
  ['1.5', 20, false],
  ['2x', 20, false],
  ['abc', 20, false],
  ['', 20, false],
];
const HIJRI_LINE = {
  ar: (day, marked) => `الخميس ${toArAlways(day)} رمضان ١٤٤٦ هـ` + (marked ? ' (بتعديل الهلال)' : ''),
  en: (day, marked) => `Thursday ${day} Ramadan 1446 AH` + (marked ? ' (crescent adjusted)' : ''),
};

test('the Hijri line applies a stored crescent adjustment only when it is a whole number', async (t) => {
  for (const lang of ['ar', 'en']) {
    await t.test(lang, async () => {
      const { page } = await at('2025-03-20T10:00:00+02:00', { settings: { lang } });
      const shown = [];
      for (const [stored] of ADJUSTMENTS) {
        await page.evaluate((v) => (v === null ? localStorage.removeItem('klvr:hijriAdj') : localStorage.setItem('klvr:hijriAdj', v)), stored);
        await page.reload({ waitUntil: 'load' });
        shown.push([stored, await text(page, '#hijri-date')]);
      }
      assert.deepEqual(shown, ADJUSTMENTS.map(([stored, day, marked]) => [stored, HIJRI_LINE[lang](day, marked)]));
    });
  }
});

function toArAlways(n) {
  return String(n).replace(/[0-9]/g, (d) => '٠١٢٣٤٥٦٧٨٩'[d]);
}

// The Gregorian day (in Cairo) whose Umm al-Qura date is the given one.
function gregorianOf(hy, hm, hd) {
  const f = new Intl.DateTimeFormat('en', { calendar: 'islamic-umalqura', day: 'numeric', month: 'numeric', year: 'numeric', timeZone: 'UTC' });
  for (let t = Date.UTC(2025, 0, 1, 12); t < Date.UTC(2028, 0, 1); t += 86400000) {
    const p = Object.fromEntries(f.formatToParts(new Date(t)).map((x) => [x.type, x.value]));
    if (+p.year === hy && +p.month === hm && +p.day === hd) return new Date(t).toISOString().slice(0, 10);
  }
  throw new Error('not found');
}

test('home alerts on 12 Sha\'ban: the days left until Ramadan', async () => {
  const day = gregorianOf(1447, 8, 12);
  const { page } = await at(`${day}T10:00:00+02:00`);
  const alerts = await page.evaluate(() => [...document.querySelectorAll('#home-alerts .alert-card')].map((a) => a.textContent));
  const first = gregorianOf(1447, 9, 1);
  const count = Math.round((Date.parse(first) - Date.parse(day)) / 86400000);
  assert.ok(alerts.includes(`🌙 فاضل ${toArAlways(count)} يوم على رمضان ١٤٤٧ هـ — اللهم بلّغنا رمضان.`), alerts.join('\n'));
});

// The White Days alerts by Hijri date: "today" on the 13th, 14th and 15th of every month, Ramadan
// included; "tomorrow they begin" on the 12th, except in Ramadan.
const WHITE_DAYS = [
  // Hijri year, month, day; today's alert; tomorrow's alert
  [1446, 9, 12, false, false],
  [1446, 9, 13, true, false],
  [1446, 9, 15, true, false],
  [1447, 8, 12, false, true],
  [1447, 8, 13, true, false],
  [1447, 8, 14, true, false],
  [1447, 8, 15, true, false],
  [1447, 8, 16, false, false],
];
const WHITE_TEXT = {
  ar: { today: (d, m) => `📿 اليوم من الأيام البيض (${toArAlways(d)} ${m}) — صيامها سُنّة.`,
    tomorrow: (m) => `📿 غداً تبدأ الأيام البيض (١٣ و١٤ و١٥ ${m}) — صيامها سُنّة.` },
  en: { today: (d, m) => `📿 Today is one of the White Days (${d} ${m}) — fasting them is Sunnah.`,
    tomorrow: (m) => `📿 Tomorrow the White Days begin (13, 14 and 15 of ${m}) — fasting them is Sunnah.` },
};

test('the White Days alerts on the days around the middle of a Hijri month', async (t) => {
  for (const lang of ['ar', 'en']) {
    await t.test(lang, async () => {
      const { page } = await at(`${gregorianOf(...WHITE_DAYS[0].slice(0, 3))}T10:00:00+02:00`, { settings: { lang } });
      for (const [hy, hm, hd, today, tomorrow] of WHITE_DAYS) {
        // A new local day is picked up by the card's check once a minute.
        await page.clock.setSystemTime(Date.parse(`${gregorianOf(hy, hm, hd)}T10:00:00+02:00`));
        await page.clock.runFor(60000);
        const { alerts, month } = await page.evaluate((l) => ({
          alerts: [...document.querySelectorAll('#home-alerts .alert-card')].map((a) => a.textContent)
            .filter((a) => /الأيام البيض|White Days/.test(a)),
          month: new Intl.DateTimeFormat(l, { calendar: 'islamic-umalqura', month: 'long' }).format(new Date()),
        }), lang);
        const expected = [];
        if (today) expected.push(WHITE_TEXT[lang].today(hd, month));
        if (tomorrow) expected.push(WHITE_TEXT[lang].tomorrow(month));
        assert.deepEqual(alerts, expected, `${hd}/${hm}/${hy}`);
      }
    });
  }
});

test('the calendar starts its grid on a Saturday and marks today', async () => {
  const { page } = await at('2025-03-21T10:00:00+02:00');
  await page.evaluate(() => openTool('calendar'));
  const r = await page.evaluate(() => {
    const cells = [...document.querySelectorAll('.cal-cell')];
    const [y, m, d] = cells[0].getAttribute('data-cal-day').split('-').map(Number);
    return { n: cells.length, firstWeekday: new Date(y, m - 1, d).getDay(), first: cells[0].getAttribute('data-cal-day'),
      today: [...document.querySelectorAll('.cal-cell.today')].map((c) => c.getAttribute('data-cal-day')) };
  });
  assert.deepEqual(r, { n: 42, firstWeekday: 6, first: '2025-3-1', today: ['2025-3-21'] });
  await page.click('#cal-next');
  assert.equal(await page.getAttribute('.cal-cell >> nth=0', 'data-cal-day'), '2025-3-29');
  await page.click('[data-cal-day="2025-4-13"]');
  assert.match(await text(page, '#cal-detail'), /من الأيام البيض/);
});

test('the monthly timetable and the imsakiyya', async (t) => {
  await t.test('month table: every day, today highlighted, times as on the card', async () => {
    const { page } = await at('2025-03-21T10:00:00+02:00', { view: 'prayer' });
    await page.click('#btn-month-table');
    const r = await page.evaluate(() => ({
      rows: document.querySelectorAll('.mtable tbody tr').length,
      today: [...document.querySelectorAll('.mtable tr.today td')].map((c) => c.textContent),
      title: document.getElementById('tool-title').textContent,
    }));
    assert.equal(r.rows, 31);
    assert.equal(r.title, 'مواقيت الشهر');
    assert.deepEqual(r.today.slice(1), ['٤:٣١ ص', '٥:٥٨ ص', '١٢:٠٢ م', '٣:٣٠ م', '٦:٠٧ م', '٧:٢٤ م']);
  });
  await t.test('imsakiyya on 10 Ramadan shows this Ramadan from its first day', async () => {
    const { page } = await at(`${gregorianOf(1446, 9, 10)}T10:00:00+02:00`);
    await page.evaluate(() => openTool('imsakiyah'));
    const first = await page.textContent('.mtable tbody tr td');
    const rows = await page.locator('.mtable tbody tr').count();
    assert.equal(first, '١ رمضان');
    assert.ok(rows === 29 || rows === 30, String(rows));
  });
  await t.test('a year whose Ramadan cannot be found gives the muted message', async () => {
    const { page } = await at('2025-03-21T10:00:00+02:00');
    await page.evaluate(() => { timingsData.hijri.year = '1600'; openTool('imsakiyah'); });
    assert.equal(await text(page, '#tool-body .muted'), 'تعذّر تحديد بداية رمضان ١٦٠٠ هـ.');
  });
});

test('the prayer view holds the card after home, with its two buttons', async () => {
  const { page } = await at('2025-03-21T10:00:00+02:00');
  const r = await page.evaluate(() => ({
    after: document.getElementById('view-home').nextElementSibling.id,
    inView: !!document.querySelector('#view-prayer #prayer-list'),
    tools: [...document.querySelectorAll('#view-prayer .prayer-tools [data-tool]')].map((b) => b.getAttribute('data-tool')),
  }));
  assert.deepEqual(r, { after: 'view-prayer', inView: true, tools: ['qibla', 'rawatib'] });
  await page.click('#tabbar [data-nav="prayer"]');
  assert.equal(await page.locator('#view-prayer.active').count(), 1);
});

test('the device position: taken, shown as "my location", then replaced by a chosen city', async () => {
  const { page, context } = await at('2025-03-21T10:00:00+02:00', { view: 'settings' });
  await context.grantPermissions(['geolocation']);
  await context.setGeolocation({ latitude: 21.4211, longitude: 39.82223 });
  await page.click('#set-geolocate');
  await page.waitForFunction(() => S.coords !== null);
  assert.equal(await text(page, '#toast'), 'اتحدّد مكانك — المواقيت والقبلة اتحدّثوا');
  assert.deepEqual(await page.evaluate(() => [document.getElementById('set-city').value, cityLabel(), currentLoc().tz]), ['-1', 'موقعي الحالي', null]);
  // A position has no zone: the device's (Cairo, +2) is used.
  assert.equal(await page.evaluate(() => tzFor(new Date(), currentLoc())), 2);
  await page.selectOption('#set-city', '31');
  assert.deepEqual(await page.evaluate(() => [S.coords, S.cityIdx, cityLabel()]), [null, 31, 'لندن']);
  assert.equal(JSON.parse(await page.evaluate(() => localStorage.getItem('klvr:settings'))).cityIdx, 31);
});

test('travel mode with the position refused: travel toast, then the refusal; card and alert still show', async () => {
  const { page } = await at('2025-03-21T10:00:00+02:00', { view: 'settings' });
  await page.evaluate(() => {
    navigator.geolocation.getCurrentPosition = (ok, fail, opts) => { window.__geoOpts = opts; fail({ code: 1 }); };
    window.__toasts = [];
    const shown = window.toast;
    window.toast = (t) => { window.__toasts.push(t); shown(t); };
  });
  await page.click('#set-travel');
  assert.deepEqual(await page.evaluate(() => window.__toasts), [
    'وضع السفر مفعّل — بطاقة تذكير بقصر الصلاة والجمع ظهرت في الإعدادات والرئيسية',
    'تعذّر تحديد المكان — اتأكد من إذن الموقع',
  ]);
  assert.deepEqual(await page.evaluate(() => window.__geoOpts), { timeout: 12000 });
  assert.equal(await page.locator('#travel-qasr-card:not(.hidden) [data-ruqyah-hisn="96"]').count(), 1);
  assert.equal(await page.locator('#home-alerts .alert-card:has([data-ruqyah-hisn="96"])').count(), 1);
  await page.click('#set-travel');
  assert.equal(await page.locator('#travel-qasr-card.hidden').count(), 1);
});

test('the widget shows the next prayer and counts down every second', async () => {
  const r = await env.newPage({ clock: Date.parse('2025-03-21T05:00:00+02:00'), settings: { lang: 'ar' }, contextOptions: { timezoneId: 'Africa/Cairo' } });
  await openFile(r.page, 'tallo_view=widget&tallo_size=medium');
  const w = () => r.page.evaluate(() => ['w-name', 'w-count'].map((id) => document.getElementById(id).textContent));
  assert.deepEqual(await w(), ['الشروق', '00:58:00']);
  await r.page.clock.runFor(1000);
  assert.deepEqual(await w(), ['الشروق', '00:57:59']);
  assert.match(await r.page.textContent('#w-times'), /^الفجر ٤:٣١ ص · الشروق ٥:٥٨ ص · /);
});

test('Hijri conversions back to Gregorian and month lengths', async () => {
  const { page } = await at('2025-03-21T10:00:00+02:00');
  const r = await page.evaluate(() => {
    const d = hijriToGreg(1446, 9, 1);
    const lengths = [];
    for (let m = 1; m <= 12; m++) lengths.push(daysInHijriMonth(1446, m));
    return {
      first: d && todayKey(d),
      roundTrip: [1, 15, 29].every((day) => { const g = hijriToGreg(1446, 9, day); const h = hijriOf(g); return h.day === day && h.monthNum === 9; }),
      missing: hijriToGreg(1446, 9, 31),
      lengths,
    };
  });
  assert.equal(r.first, gregorianOf(1446, 9, 1));
  assert.equal(r.roundTrip, true);
  assert.equal(r.missing, null);
  assert.ok(r.lengths.every((n) => n === 29 || n === 30), r.lengths.join());
  assert.equal(r.lengths.reduce((a, b) => a + b, 0) >= 354, true);
});

// The month and weekday names the page keeps are the platform's own: every Hijri month of two
// years and every weekday, against Intl's long forms in both languages.
test('Hijri and Gregorian names are the platform calendar\'s', async () => {
  const { page } = await at('2025-03-21T10:00:00+02:00');
  const bad = await page.evaluate(() => {
    const f = (locale, opts) => new Intl.DateTimeFormat(locale, opts);
    const hm = { ar: f('ar', { calendar: 'islamic-umalqura', month: 'long' }), en: f('en', { calendar: 'islamic-umalqura', month: 'long' }) };
    const wd = { ar: f('ar', { calendar: 'islamic-umalqura', weekday: 'long' }), en: f('en', { calendar: 'islamic-umalqura', weekday: 'long' }) };
    const gm = f('en-US', { month: 'long' });
    const out = [];
    for (let t = new Date(2024, 0, 1, 12); t < new Date(2026, 0, 1); t = new Date(t.getFullYear(), t.getMonth(), t.getDate() + 1, 12)) {
      const h = hijriOf(t);
      const row = computeTimingsData(t);
      const want = [hm.ar.format(t), hm.en.format(t), wd.ar.format(t), wd.en.format(t), gm.format(t)];
      const got = [h.monthName, h.monthNameEn, h.weekday, h.weekdayEn, row.greg.month.en];
      if (want.join('|') !== got.join('|') || row.greg.weekday.en !== wd.en.format(t)) out.push(t.toDateString() + ': ' + got.join('|') + ' ≠ ' + want.join('|'));
    }
    return out;
  });
  assert.deepEqual(bad, []);
});

test('copy a table as text, and without a clipboard say so', async () => {
  const { page, context } = await at('2025-03-21T10:00:00+02:00', { view: 'prayer' });
  await context.grantPermissions(['clipboard-read', 'clipboard-write']);
  await page.click('#btn-month-table');
  await page.click('[data-copy-table]');
  await page.waitForFunction(() => document.getElementById('toast').textContent.startsWith('اتنسخ'));
  const copied = await page.evaluate(() => navigator.clipboard.readText());
  const lines = copied.split('\n');
  assert.equal(lines.length, 32);
  assert.equal(lines[0], 'اليوم | الفجر | الشروق | الظهر | العصر | المغرب | العشاء');
  await page.evaluate(() => { Object.defineProperty(navigator, 'clipboard', { value: undefined }); });
  await page.click('[data-copy-table]');
  assert.equal(await text(page, '#toast'), 'المتصفح لا يدعم النسخ التلقائي');
});
