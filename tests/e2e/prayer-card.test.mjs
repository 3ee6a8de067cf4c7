// The prayer card as the user reads it, in each interface language and after switching to the
// other one: rows with their rak'at chips, extra times, dates, place, next prayer, strip and alerts.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { openFile, pastSplash, useBrowser } from './helpers.mjs';

const env = useBrowser();

// Friday 21 March 2025, 10:00 in Cairo (21 Ramadan 1446): Fajr 4:31, so Imsak 4:21.
const AT = Date.parse('2025-03-21T10:00:00+02:00');

// What the card shows in each language. Rows: name, rak'at chip (Arabic only), time.
const CARD = {
  ar: {
    rows: [
      ['الفجر', 'ركعتان', '٤:٣١ ص'], ['الشروق', null, '٥:٥٨ ص'], ['الظهر', '٤ ركعات', '١٢:٠٢ م'],
      ['العصر', '٤ ركعات', '٣:٣٠ م'], ['المغرب', '٣ ركعات', '٦:٠٧ م'], ['العشاء', '٤ ركعات', '٧:٢٤ م'],
    ],
    extra: ['الإمساك ٤:٢١ ص', 'الثلث الأخير من الليل يبدأ ٢:٠٠ ص'],
    hijri: 'الجمعة ٢١ رمضان ١٤٤٦ هـ',
    greg: '21 March 2025',
    gregDir: true,
    city: '📍 القاهرة — الطريقة المصرية العامة للمساحة',
    next: ['الظهر', 'الساعة ١٢:٠٢ م'],
    streak: 'صليت اليوم ٠ من ٥ فروض ',
    strip: ['الفجر ٤:٣١ ص', 'الشروق ٥:٥٨ ص', 'الظهر ١٢:٠٢ م', 'العصر ٣:٣٠ م', 'المغرب ٦:٠٧ م', 'العشاء ٧:٢٤ م'],
    alerts: ['🌙 رمضان كريم —', '🕌 يوم الجمعة —'],
  },
  en: {
    rows: [
      ['Fajr', null, '4:31 AM'], ['Sunrise', null, '5:58 AM'], ['Dhuhr', null, '12:02 PM'],
      ['Asr', null, '3:30 PM'], ['Maghrib', null, '6:07 PM'], ['Isha', null, '7:24 PM'],
    ],
    extra: ['Imsak 4:21 AM', 'The last third of the night begins 2:00 AM'],
    hijri: 'Friday 21 Ramadan 1446 AH',
    greg: 'Friday, March 21, 2025',
    gregDir: true,
    city: '📍 Cairo — Egyptian General Survey method',
    next: ['Dhuhr', 'at 12:02 PM'],
    streak: 'You prayed 0 of 5 obligatory prayers today',
    strip: ['Fajr 4:31 AM', 'Sunrise 5:58 AM', 'Dhuhr 12:02 PM', 'Asr 3:30 PM', 'Maghrib 6:07 PM', 'Isha 7:24 PM'],
    alerts: ['🌙 Ramadan Kareem —', '🕌 Friday —'],
  },
};

// The card as drawn: each row's name (its own text), chip and time; alerts cut to their opening.
function readCard(page) {
  return page.evaluate(() => {
    const text = (id) => document.getElementById(id).textContent;
    return {
      rows: [...document.querySelectorAll('#prayer-list .prayer-row')].map((r) => {
        const name = r.querySelector('.pname');
        const chips = [...name.querySelectorAll('.klvr180-rak')].map((c) => c.textContent);
        return [name.firstChild.textContent.trim(), chips.length ? chips.join('|') : null, r.querySelector('.ptime').textContent];
      }),
      extra: [...document.querySelectorAll('#extra-times .chip')].map((c) => c.textContent),
      hijri: text('hijri-date'),
      greg: text('greg-date'),
      // The Gregorian date, with its English month, reads left to right in both languages.
      gregDir: document.getElementById('greg-date').matches(':dir(ltr)'),
      city: text('city-line'),
      next: [text('next-name'), text('next-time')],
      streak: text('streak-line'),
      strip: [...document.querySelectorAll('#klvr180-strip .st')].map((s) => s.textContent),
      alerts: [...document.querySelectorAll('#home-alerts .alert-card')].map((a) => a.textContent.slice(0, a.textContent.indexOf('—') + 1)),
    };
  });
}

const SWITCHES = [
  // language at start, language switched to
  ['ar', 'en'],
  ['en', 'ar'],
];

test('the prayer card reads in the interface language, also right after a language switch', async (t) => {
  for (const [from, to] of SWITCHES) {
    await t.test(`${from} → ${to}`, async () => {
      const { page } = await env.newPage({ clock: AT - 4500, settings: { lang: from }, contextOptions: { timezoneId: 'Africa/Cairo' } });
      await openFile(page);
      await pastSplash(page);
      assert.deepEqual(await readCard(page), CARD[from], `started in ${from}`);
      await page.click(`#home-lang-seg [data-lang="${to}"]`);
      // The chips and the strip follow document changes within 4 s.
      await page.clock.runFor(4000);
      assert.deepEqual(await readCard(page), CARD[to], `switched to ${to}`);
    });
  }
});
