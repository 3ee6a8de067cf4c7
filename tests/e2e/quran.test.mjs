// The Quran views as a reader uses them: the two searches, the surah reader and its modes, the
// 604-page view with and without its page fonts, bookmarks and the last position.
import { before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { ROOT, openFile, useBrowser } from './helpers.mjs';
import { QCF_FONTS, QURAN_FIXTURE } from '../fixtures/server.mjs';

const env = useBrowser();
const QURAN = JSON.parse(fs.readFileSync(path.join(ROOT, 'data/quran.json'), 'utf8'));
const QCF = JSON.parse(fs.readFileSync(path.join(ROOT, 'data/qcf.json'), 'utf8'));
const PAGE_FIRST = JSON.parse(fs.readFileSync(path.join(ROOT, 'data/page-first.json'), 'utf8'));

// A page font made here with fontTools, served for pages 1 and 604 only.
before(() => {
  const font = execFileSync('/usr/bin/python3', [path.join(ROOT, 'tests/fixtures/qcf_font.py')]);
  QCF_FONTS.set(1, font);
  QCF_FONTS.set(604, font);
});

async function ready(opts = {}) {
  const { page, log } = await env.newPage({ clock: false, ...opts });
  await openFile(page);
  await page.evaluate(() => document.getElementById('klvr-splash')?.remove());
  return { page, log };
}

const PRAYER_EVERYDAY = 'الصَّلَاةَ';

describe('Quran search', () => {
  test('whole-text search: limits, vowel signs, everyday spelling and the simplified-text hint', async () => {
    const { page } = await ready();
    const search = async (q) => {
      await page.evaluate(() => go('quran'));
      await page.fill('#quran-search-input', q);
      await page.click('#quran-search-btn');
      return page.evaluate(() => ({
        text: document.getElementById('quran-search-results').innerText,
        rows: [...document.querySelectorAll('#quran-search-results [data-open-surah-at]')].map((b) => b.dataset.openSurahAt),
      }));
    };
    // A word that occurs in far more than 60 ayahs: the count stops at 60 and 40 are shown.
    const god = await search('الله');
    assert.match(god.text, /نتائج البحث \(٦٠\+\)/);
    assert.equal(god.rows.length, 40);
    assert.equal(god.rows[0], '1:1');
    // Vowel signs in the query find what the bare query finds.
    const bare = await search('الرحمن');
    const vowelled = await search('الرَّحْمَٰنِ');
    assert.ok(bare.rows.length > 0);
    assert.deepEqual(vowelled.rows, bare.rows);
    // The everyday spelling of the word for prayer is not in the Uthmani text, but 61 ayahs of the
    // simplified text have it: the card says so, and its button runs the card's search.
    const prayer = await search(PRAYER_EVERYDAY);
    assert.deepEqual(prayer.rows, []);
    assert.match(prayer.text, /لا نتائج لـ«الصَّلَاةَ»/);
    assert.match(prayer.text, /٦١ آية/);
    await page.click('#quran-search-results [data-simple-search]');
    assert.equal(await page.inputValue('#v200-q'), PRAYER_EVERYDAY);
    assert.match(await page.locator('#v200-results').innerText(), /^النتائج: ٤٠\+/);
    assert.equal(await page.locator('#v200-results .v200-box').count(), 40);
    // Spaces only: nothing happens.
    await page.evaluate(() => { document.getElementById('quran-search-results').innerHTML = 'unchanged'; });
    await page.fill('#quran-search-input', '   ');
    await page.click('#quran-search-btn');
    assert.equal(await page.locator('#quran-search-results').innerText(), 'unchanged');
    // One letter in the card asks for more.
    await page.fill('#v200-q', 'ص');
    await page.press('#v200-q', 'Enter');
    assert.equal(await page.locator('#v200-results').innerText(), 'اكتب كلمتين على الأقل أو كلمة واضحة.');
  });

  test('English: results and the surah list in order of revelation', async () => {
    const { page } = await ready({ settings: { lang: 'en' } });
    await page.evaluate(() => go('quran'));
    await page.click('#btn-rev-order');
    assert.equal((await page.locator('#btn-rev-order').innerText()).trim(), '🔀 Mushaf Order');
    const first = await page.locator('#surah-list .list-row').first().innerText();
    assert.match(first, /Al-Alaq — سُورَةُ العَلَقِ/);
    await page.evaluate(() => setLanguage('en'));
    assert.equal(await page.locator('#surah-list .list-row').first().getAttribute('data-open-surah'), '96');
    await page.fill('#quran-search-input', 'الله');
    await page.click('#quran-search-btn');
    assert.match(await page.locator('#quran-search-results').innerText(), /Search results \(60\+\)[\s\S]*Al-Faatiha — Ayah 1/);
  });
});

describe('surah reader', () => {
  test('basmala lines, test-mode hiding, memorisation and the position', async () => {
    const { page } = await ready();
    const basmalaLines = async (n) => {
      await page.evaluate((s) => openSurah(s), n);
      return page.locator('#reader-body .bismillah').count();
    };
    assert.equal(await basmalaLines(1), 0);
    assert.equal(await basmalaLines(9), 0);
    assert.equal(await basmalaLines(2), 1);
    // Surah 2's first shown ayah has lost the basmala to its own line.
    assert.equal(await page.locator('#ayah-2-1 .ftext').innerText(), QURAN.surahs[1][0][0].split(' ').slice(4).join(' '));
    assert.deepEqual(await page.evaluate(() => JSON.parse(localStorage.getItem('klvr:lastPos'))), { surah: 2, ayah: 1 });

    // Test mode on surah 2: tokens 2, 5, 8 … of every shown ayah are hidden, pause marks counted.
    await page.click('#reader-options-toggle');
    await page.click('[data-rmode="test"]');
    const hidden = await page.evaluate(() => [...document.querySelectorAll('#reader-body .ayah')]
      .map((a) => [...a.querySelectorAll('.word-hidden')].map((w) => w.dataset.revealWord)));
    const expected = QURAN.surahs[1].map((row, i) => {
      const shown = i === 0 ? row[0].split(' ').slice(4).join(' ') : row[0];
      return shown.split(' ').filter((_, k) => k > 0 && k % 3 === 1);
    });
    assert.deepEqual(hidden, expected);
    await page.locator('#ayah-2 .word-hidden').first().click();
    assert.equal(await page.locator('#ayah-2 .word-hidden').count(), expected[1].length - 1);
    assert.match(await page.locator('#reader-mode-badge-text').innerText(), /اختبار الحفظ/);

    // Memorisation: every ayah masked; the eye reveals one.
    await page.click('[data-rmode="memorize"]');
    assert.equal(await page.locator('#reader-body .ayah.masked').count(), 286);
    await page.click('#ayah-5 [data-ayah-reveal]');
    assert.equal(await page.locator('#reader-body .ayah.masked').count(), 285);
    await page.click('#reader-back-to-read');
    assert.equal(await page.locator('#reader-body .fayah').count(), 286);
    assert.ok(await page.locator('#reader-back-to-read').isHidden());
    // The Tanzil credit stands under the text, with its link.
    assert.equal(await page.locator('#reader-body .tanzil-credit a').getAttribute('href'), 'https://tanzil.net');
  });

  test('a long surah: its first pages at once and the rest after the first frame, never into another opening', async () => {
    const { page } = await ready();
    const r = await page.evaluate(async () => {
      const afterFrame = () => new Promise((res) => requestAnimationFrame(() => setTimeout(res, 0)));
      const state = () => ({
        pages: [...document.querySelectorAll('#reader-body .reader-page')].map((p) => Number(p.dataset.page)),
        ayahs: [...document.querySelectorAll('#reader-body .fayah')].map((f) => f.dataset.surah + ':' + f.dataset.nis),
        end: document.querySelectorAll('#reader-body .surah-end').length,
      });
      await openSurah(2);
      const first = state();
      await afterFrame();
      const whole = state();
      await openSurah(2);
      await openSurah(112);
      await afterFrame();
      const other = state();
      await openSurah(2, 255);
      const atAyah = state();
      return { first, whole, other, atAyah };
    });
    assert.deepEqual(r.first.pages, [2, 3]);
    assert.equal(r.first.end, 0);
    const all = Array.from({ length: 286 }, (_, i) => '2:' + (i + 1));
    assert.deepEqual(r.whole.ayahs, all);
    assert.equal(r.whole.end, 1);
    assert.deepEqual(r.whole.pages, [...new Set(r.whole.pages)].sort((a, b) => a - b));
    assert.equal(r.whole.pages.at(-1), 49);
    assert.deepEqual(r.other.ayahs, ['112:1', '112:2', '112:3', '112:4']);
    assert.deepEqual(r.atAyah.ayahs, all);
    await page.waitForSelector('#ayah-2-255.sel');
  });

  test('the pickers hold their choice and fill when reached for', async () => {
    const { page } = await ready();
    await page.evaluate(() => openSurah(2));
    const options = () => page.evaluate(() => [...document.querySelectorAll('#reader-surah-select option')].map((o) => o.textContent));
    assert.deepEqual(await options(), ['سورة ' + QURAN.meta[1][0].replace(/^سُورَةُ /, '')]);
    assert.equal(await page.inputValue('#reader-juz-select'), '1');
    await page.focus('#reader-surah-select');
    const filled = await options();
    assert.equal(filled.length, 114);
    assert.equal(filled[113], 'سورة ' + QURAN.meta[113][0].replace(/^سُورَةُ /, ''));
    assert.equal(await page.inputValue('#reader-surah-select'), '2');
    await page.selectOption('#reader-surah-select', '3');
    await page.waitForFunction(() => curSurah === 3 && document.querySelector('#ayah-3-200'));
    // The juz picker, never reached for, still holds one option: the choice of the new opening.
    assert.deepEqual(await page.evaluate(() => [...document.querySelectorAll('#reader-juz-select option')].map((o) => o.value)), ['3']);
  });

  test('opening an ayah from the search selects it; the ayah bar saves it and shows its tafsir', async () => {
    const { page } = await ready();
    await page.evaluate(() => openSurah(1, 3));
    await page.waitForSelector('#ayah-1-3.sel');
    assert.equal(await page.locator('#reader-ayah-bar [data-abar-title]').innerText(), 'سورة ' + QURAN.meta[0][0].slice(8) + ' — الآية ٣');
    await page.locator('#ayah-1-1').click();
    await page.click('#reader-ayah-bar [data-abar="pos"]');
    assert.deepEqual(await page.evaluate(() => JSON.parse(localStorage.getItem('klvr:lastPos'))), { surah: 1, ayah: 1 });
    await page.click('#reader-ayah-bar [data-abar="tafsir"]');
    await page.waitForFunction(() => /التفسير الميسّر/.test(document.querySelector('#reader-ayah-bar [data-abar-tafsir]').innerText));
    assert.match(await page.locator('#reader-ayah-bar [data-abar-tafsir]').innerText(), /يفتتح بها القرآن/);
    // A tafsir the service does not have: the failure line, the reader stays usable.
    await page.locator('#ayah-1-2').click();
    await page.click('#reader-ayah-bar [data-abar="tafsir"]');
    await page.waitForFunction(() => /تعذّر/.test(document.querySelector('#reader-ayah-bar [data-abar-tafsir]').innerText));
  });

  test('translation: shown under each ayah; a late answer for an older opening writes nothing', async () => {
    const { page } = await ready();
    await page.evaluate(() => openSurah(112));
    await page.click('#reader-options-toggle');
    await page.click('#toggle-translation');
    await page.waitForSelector('#reader-body .transl');
    assert.equal(await page.locator('#reader-body .transl').first().innerText(), 'Say, "He is Allah, [who is] One,');
    assert.match(await page.locator('#reader-mode-badge-text').innerText(), /وضع الترجمة/);
    // Surah 2's answer is held back; surah 1 is opened meanwhile and drawn first.
    let release;
    QURAN_FIXTURE.gate = new Promise((r) => { release = r; });
    await page.evaluate(() => { openSurah(2); });
    await page.waitForFunction(() => document.getElementById('reader-title').textContent === 'سورة البَقَرَةِ');
    await page.evaluate(() => openSurah(1));
    await page.waitForSelector('#ayah-7 .transl');
    release();
    QURAN_FIXTURE.gate = Promise.resolve();
    // Once the late answer is in the page's cache it has been read; the body still shows surah 1.
    await page.waitForFunction(() => new Promise((resolve) => {
      const req = indexedDB.open('klvr-cache');
      req.onsuccess = () => {
        const get = req.result.transaction('files').objectStore('files').get('surah-en:2');
        get.onsuccess = () => resolve(!!get.result);
      };
    }));
    await page.evaluate(() => new Promise((r) => setTimeout(r, 0)));
    assert.equal(await page.locator('#reader-body .ayah').count(), 7);
    assert.equal(await page.locator('#reader-title').innerText(), 'سورة ' + QURAN.meta[0][0].slice(8));
    // A translation that fails (invalid JSON) leaves the surah in continuous reading layout.
    await page.evaluate(() => openSurah(3));
    await page.waitForSelector('#reader-body .ptext');
    assert.match(await page.locator('#reader-mode-badge-text').innerText(), /وضع القراءة/);
  });

  test('colour tajweed from the service; a surah it lacks gives the failure line', async () => {
    const { page } = await ready();
    await page.evaluate(() => openSurah(112));
    await page.click('#reader-options-toggle');
    await page.click('[data-rmode="tajweed"]');
    await page.waitForSelector('#reader-body .tj');
    const spans = await page.evaluate(() => [...document.querySelectorAll('#ayah-112-1 .tj')].map((s) => [s.textContent, s.style.color]));
    assert.deepEqual(spans, [['ٱ', 'rgb(136, 136, 136)'], ['دٌ', 'rgb(192, 57, 43)']]);
    assert.equal(await page.locator('#reader-body .bismillah').count(), 0);
    await page.click('#reader-prev');
    await page.waitForFunction(() => /تعذّر تحميل مصحف التجويد/.test(document.getElementById('reader-body').textContent));
  });
});

describe('page view', () => {
  test('page 604 in its page font: three bands, each basmala before its surah\'s first line', async () => {
    const { page } = await ready();
    await page.evaluate(() => openPage(604));
    await page.waitForSelector('#page-body .qcf-line');
    const kinds = await page.evaluate(() => [...document.querySelectorAll('#page-body .qcf-page > *')]
      .map((el) => (el.classList.contains('surah-head') ? 'band' : el.classList.contains('qcf-basmala') ? 'basmala' : 'line')));
    assert.deepEqual(kinds, ['band', 'basmala', 'line', 'line', 'band', 'basmala', 'line', 'line', 'line',
      'band', 'basmala', 'line', 'line', 'line', 'line']);
    const lines = await page.evaluate(() => [...document.querySelectorAll('#page-body .qcf-line')].map((l) => l.textContent.replace(/\s/g, '')));
    assert.deepEqual(lines, QCF.pages[603].map(([, g]) => g.replace(/ /g, '')));
    // The glyphs are hidden from screen readers, which read the page's ayahs with their numbers.
    const spoken = await page.locator('#page-body').ariaSnapshot();
    const ayahs = [];
    for (let g = PAGE_FIRST[603]; g <= 6236; g++) ayahs.push(g);
    assert.equal(ayahs.length, 15);
    assert.ok(spoken.includes(QURAN.meta[113][0]));
    assert.ok(spoken.includes(QURAN.surahs[113][5][0] + ' ﴿٦﴾'), spoken);
    assert.ok(!/[\uFC41-\uFCFC]/.test(spoken));
    // Head, position and pickers follow the page's first ayah.
    assert.equal(await page.locator('#page-head-surah').innerText(), 'سُورَةُ الإِخۡلَاصِ');
    assert.deepEqual(await page.evaluate(() => JSON.parse(localStorage.getItem('klvr:lastPos'))), { surah: 112, ayah: 1 });
    assert.equal(await page.inputValue('#page-surah-select'), '112');
  });

  test('glyph lines fit the frame: the longest fills 99.5 % of it, single tokens are centred; swipes', async () => {
    const { page } = await ready({ settings: { quranFont: 2.6 } });
    await page.evaluate(() => openPage(604));
    await page.waitForSelector('#page-body .qcf-line');
    const fit = await page.evaluate(() => {
      const body = document.getElementById('page-body');
      const cs = getComputedStyle(body);
      const W = body.clientWidth - parseFloat(cs.paddingLeft) - parseFloat(cs.paddingRight);
      const lines = [...body.querySelectorAll('.qcf-line')].map((l) => ({
        n: l.children.length, center: l.classList.contains('center'),
        w: [...l.children].reduce((s, t) => s + t.getBoundingClientRect().width, 0),
      }));
      return { W, size: parseFloat(body.style.getPropertyValue('--qcf-size')), lines };
    });
    // The user size (2.6 rem) is wider than the frame: the frame sets the size.
    assert.ok(fit.size < 2.6 * 16 * 1.02 - 1, String(fit.size));
    const longest = fit.lines.reduce((a, b) => (b.w > a.w ? b : a));
    assert.ok(Math.abs(longest.w / fit.W - 0.995) < 0.01, `${longest.w} of ${fit.W}`);
    assert.equal(longest.center, false);
    for (const l of fit.lines.filter((x) => x.n < 2)) assert.equal(l.center, true);
    // Swipes on the frame: 60 px or mostly vertical do nothing; 120 px to the right turns to page 2.
    const swipe = (dx, dy) => page.evaluate(([x, y]) => {
      const f = document.getElementById('mushaf-frame');
      const t = (cx, cy) => new Touch({ identifier: 1, target: f, clientX: cx, clientY: cy });
      f.dispatchEvent(new TouchEvent('touchstart', { touches: [t(200, 300)], changedTouches: [t(200, 300)] }));
      f.dispatchEvent(new TouchEvent('touchend', { touches: [], changedTouches: [t(200 + x, 300 + y)] }));
    }, [dx, dy]);
    await page.evaluate(() => openPage(300));
    await swipe(60, 0);
    await swipe(100, 90);
    assert.equal(await page.evaluate(() => localStorage.getItem('klvr:lastPage')), '300');
    await swipe(120, 10);
    assert.equal(await page.evaluate(() => localStorage.getItem('klvr:lastPage')), '301');
    await swipe(-120, 0);
    assert.equal(await page.evaluate(() => localStorage.getItem('klvr:lastPage')), '300');
  });

  test('without its font a page is drawn as text in the page-font layout; navigation clamps', async () => {
    const { page } = await ready();
    // 5:77 stands on page 120 of the page-font layout (quran.json's own number says 121).
    await page.evaluate(() => openPage(120));
    await page.waitForSelector('#page-body .fayah');
    assert.equal(await page.locator('#page-body .qcf-line').count(), 0);
    const refs = await page.evaluate(() => [...document.querySelectorAll('#page-body .fayah')].map((f) => f.dataset.surah + ':' + f.dataset.nis));
    assert.deepEqual([refs[0], refs[refs.length - 1]], ['5:71', '5:77']);
    // The ayah opens from the page: its bar works as in the reader.
    await page.locator('#page-body .fayah').first().click();
    assert.ok(await page.locator('#page-ayah-bar').isVisible());
    for (const [typed, shown] of [['0', 1], ['605', 604], ['', 1]]) {
      await page.fill('#page-num', typed);
      await page.click('#page-go');
      await page.waitForFunction((p) => localStorage.getItem('klvr:lastPage') === String(p), shown);
    }
    // The tab bar's Quran button opens the last page.
    await page.evaluate(() => go('home'));
    await page.click('#tabbar [data-nav="quran"]');
    assert.ok(await page.locator('#view-page').isVisible());
    assert.equal(await page.locator('#page-label').innerText(), '١');
  });

  test('bookmarks: pinning a name again moves it; a stored page 700 is dropped', async () => {
    const { page } = await ready({ storage: { 'klvr:bookmarks': JSON.stringify([{ label: 'x', page: 700, surah: 's', updated: '2024-01-01T00:00:00Z' }]) } });
    const pin = async (p, label) => {
      await page.evaluate((n) => openPage(n), p);
      if (await page.locator('#mushaf-more').isHidden()) await page.click('#mt-more');
      await page.click('#page-mark');
      await page.click(`[data-bm-pin="${label}"]`);
    };
    await pin(12, 'ختمة');
    await pin(40, 'حفظ');
    await pin(50, 'ختمة');
    const stored = await page.evaluate(() => JSON.parse(localStorage.getItem('klvr:bookmarks')));
    assert.deepEqual(stored.map((b) => [b.label, b.page]), [['ختمة', 50], ['حفظ', 40]]);
    assert.equal(await page.locator('#page-bookmark-indicator').innerText(), '🔖 ختمة');
    await page.click('#btn-bookmarks');
    assert.deepEqual(await page.locator('#bookmarks-panel [data-bm-page]').evaluateAll((bs) => bs.map((b) => b.dataset.bmPage)), ['50', '40']);
    page.once('dialog', (d) => d.accept('   '));
    await page.click('#page-mark');
    await page.click('[data-bm-custom]');
    assert.equal(await page.locator('#toast').innerText(), 'اكتب اسم للعلامة الأول');
  });
});

describe('reading position and wird', () => {
  test('the 30-day khatmah: juz of the day, done toggling, the days count', async () => {
    const at = (y, m, d) => new Date(y, m - 1, d, 10).getTime();
    const days = JSON.stringify({ '2024-01-05': { wird: true } });
    const { page } = await ready({ clock: at(2024, 3, 10), storage: { 'klvr:days': days } });
    assert.equal(await page.locator('#wird-juz').innerText(), '١');
    await page.click('#wird-done');
    assert.equal(await page.evaluate(() => JSON.parse(localStorage.getItem('klvr:khatmahStart'))), '2024-03-10');
    assert.match(await page.locator('#wird-progress-text').innerText(), /خلّصت ٢ يوم ورد لحد دلوقتي — ورد النهاردة اتعمل ✓/);
    for (const [d, juz] of [[at(2024, 3, 11), 2], [at(2024, 4, 8), 30], [at(2024, 6, 1), 30]]) {
      await page.clock.setSystemTime(d);
      assert.equal(await page.evaluate(() => currentJuz()), juz);
    }
    await page.clock.setSystemTime(at(2024, 3, 10));
    await page.evaluate(() => renderWird());
    await page.click('#wird-done');
    assert.match(await page.locator('#wird-progress-text').innerText(), /خلّصت ١ يوم ورد لحد دلوقتي$/);
    assert.equal(await page.evaluate(() => JSON.parse(localStorage.getItem('klvr:khatmahStart'))), '2024-03-10');
    await page.click('#wird-read');
    assert.equal(await page.locator('#reader-title').innerText(), 'الجزء ١');
  });

  test('the page plan: 7 days, 87 pages a day; undo removes the latest day; last position', async () => {
    const at = (y, m, d) => new Date(y, m - 1, d, 10).getTime();
    const { page } = await ready({ clock: at(2024, 5, 1) });
    await page.evaluate(() => openTool('wird-plan'));
    await page.click('[data-wp-days="7"]');
    assert.match(await page.locator('#tool-body').innerText(), /ورد اليوم: من صفحة ١ إلى صفحة ٨٧/);
    await page.click('#wp-done');
    await page.clock.setSystemTime(at(2024, 5, 3));
    await page.evaluate(() => openTool('wird-plan'));
    await page.click('#wp-done');
    await page.clock.setSystemTime(at(2024, 5, 9));
    await page.evaluate(() => openTool('wird-plan'));
    assert.match(await page.locator('#tool-body').innerText(), /من صفحة ٥٢٣ إلى صفحة ٦٠٤/);
    await page.click('#wp-undo');
    assert.deepEqual(await page.evaluate(() => JSON.parse(localStorage.getItem('klvr:wirdPlanV1')).done), { '2024-05-01': 1 });
    // The last position: a toast while none is stored, then the surah at the stored ayah.
    await page.evaluate(() => { localStorage.removeItem('klvr:lastPos'); go('quran'); });
    await page.click('#btn-last-pos');
    assert.match(await page.locator('#toast').innerText(), /لسه مفيش موضع محفوظ/);
    assert.ok(await page.locator('#view-quran').isVisible());
    await page.evaluate(() => localStorage.setItem('klvr:lastPos', JSON.stringify({ surah: 2, ayah: 37 })));
    await page.click('#btn-last-pos');
    await page.clock.runFor(100);
    await page.waitForSelector('#ayah-2-37.sel');
    assert.deepEqual(await page.evaluate(() => JSON.parse(localStorage.getItem('klvr:lastPos'))), { surah: 2, ayah: 1 });
  });
});

describe('reading rows', () => {
  test('reading-mode chooser, paper tint and frame style, kept through a reload', async () => {
    const { page } = await ready();
    await page.evaluate(() => go('quran'));
    await page.click('[data-rm="page"]');
    assert.ok(await page.locator('#view-page').isVisible());
    assert.equal(await page.locator('#page-label').innerText(), '١');
    await page.click('[data-pp="2"]');
    await page.click('#m190-frame [data-f="groove"]');
    await page.reload();
    await page.evaluate(() => document.getElementById('klvr-splash')?.remove());
    // Opened first after the reload, the page view has its rows and stored look at once.
    const look = await page.evaluate(() => {
      openPage(1);
      const f = document.getElementById('mushaf-frame');
      return [getComputedStyle(f).backgroundColor, f.style.borderStyle, f.style.borderWidth,
        document.querySelector('#klvr180-paper .pp.on').dataset.pp, document.querySelectorAll('#klvr180-paper').length];
    });
    assert.deepEqual(look, ['rgb(238, 247, 241)', 'groove', '10px', '2', 1]);
    // Night mode wins over the tint, and is remembered.
    await page.evaluate(() => openPage(5));
    await page.click('#mt-night');
    assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById('mushaf-frame')).backgroundColor), 'rgb(7, 35, 29)');
    assert.equal(await page.evaluate(() => localStorage.getItem('klvr:mushafNight')), '1');
  });
});

describe('kelvara-cli search', () => {
  // Queries: many matches (the count stops), one stopping early, vowel signs, the everyday spelling
  // (none in the Uthmani text), one with no match anywhere.
  const QUERIES = ['الله', 'الرحمن الرحيم', 'الرَّحْمَٰنِ', 'قل أعوذ', 'الصَّلَاةَ', 'زززز'];
  const cli = (args) => JSON.parse(execFileSync(path.join(ROOT, 'build/bin/kelvara-cli'), ['search', ...args, '--json'], { encoding: 'utf8' }));

  test('prints the matches the page shows, for both searches', async () => {
    const { page } = await ready();
    await page.evaluate(() => go('quran'));
    for (const q of QUERIES) {
      await page.fill('#quran-search-input', q);
      await page.click('#quran-search-btn');
      const shown = await page.evaluate(() => ({
        head: document.querySelector('#quran-search-results h3')?.textContent || '',
        rows: [...document.querySelectorAll('#quran-search-results .search-hit')].map((h) => [
          h.querySelector('[data-open-surah-at]').dataset.openSurahAt, h.querySelector('.hit-text').textContent]),
      }));
      const native = cli([q]);
      assert.deepEqual(shown.rows, native.slice(0, 40).map((m) => [`${m.surah}:${m.ayah}`, QURAN.surahs[m.surah - 1][m.ayah - 1][0]]), q);
      assert.equal(native.every((m) => m.text === QURAN.surahs[m.surah - 1][m.ayah - 1][0]), true);
      if (native.length) assert.match(shown.head, new RegExp(`\\(${native.length === 60 ? '٦٠\\+' : '[٠-٩]+'}\\)`), q);

      await page.fill('#v200-q', q);
      await page.click('#v200-search');
      const card = await page.locator('#v200-results [data-open-surah-at]').evaluateAll((bs) => bs.map((b) => b.dataset.openSurahAt));
      assert.deepEqual(card, cli(['--simple', q]).map((m) => `${m.surah}:${m.ayah}`), `--simple ${q}`);
    }
  });
});
