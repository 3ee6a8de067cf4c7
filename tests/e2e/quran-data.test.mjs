// The embedded Quran in the page: the data sets as globals, and the shared lookups over them.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { openFile, useBrowser } from './helpers.mjs';

const env = useBrowser();

test('the data sets are globals, the large ones parsed only when first used', async () => {
  const { page } = await env.newPage({ clock: false });
  await openFile(page);
  const r = await page.evaluate(() => {
    const qcfText = document.getElementById('klvr-json-data-qcf').textContent.length;
    const pages = KLVR_QCF.pages.length;
    return { qcfText, pages, after: document.getElementById('klvr-json-data-qcf').textContent.length,
      surahs: KLVR_QURAN.surahs.length, meta: KLVR_QURAN.meta.length, rev: Object.keys(REV_ORDER).length,
      verses: Object.keys(VERSES_EN).length, start77: KLVR_QCF.starts['604'] };
  });
  assert.ok(r.qcfText > 100000, 'the glyph layout is still text before its first use');
  assert.deepEqual({ ...r, qcfText: 0 }, { qcfText: 0, pages: 604, after: 0, surahs: 114, meta: 114, rev: 114, verses: 25,
    start77: [[3, 112], [7, 113], [12, 114]] });
});

test('Quran lookups and their edge cases', async () => {
  const { page } = await env.newPage({ clock: false });
  await openFile(page);
  const r = await page.evaluate(async () => {
    const a1 = ayahByGlobal(1);
    const last = ayahByGlobal(6236);
    const s2 = localSurah(2);
    return {
      a1: [a1.surah, a1.ayah, a1.text === BISMILLAH_TXT, a1.page, a1.juz],
      last: [last.surah, last.ayah, last.page, last.juz, last.surahName.startsWith('سُورَةُ ')],
      outside: [ayahByGlobal(0), ayahByGlobal(6237), localSurah(0), localSurah(115)],
      s2: [s2.number, s2.englishName, s2.revelationType, s2.numberOfAyahs, s2.ayahs.length, s2.ayahs[0].number, s2.ayahs[285].number],
      sajda: localSurah(96).ayahs[18].sajda,
      starts: [SURAH_START[1], SURAH_START[2], SURAH_START[3], SURAH_START[114]],
      firstPages: [1, 2, 3, 4, 9, 18, 114].map((s) => SURAH_FIRST_PAGE[s]),
      juzPages: Object.keys(JUZ_FIRST_PAGE).length,
      juzLists: [juzSurahList(1), juzSurahList(2), juzSurahList(30).length, juzSurahList(30)[0]],
      names: [juzName(1), juzName(30), juzName(31), JUZ_NAMES_EN[0], JUZ_NAMES_EN[10], JUZ_NAMES_EN[21], JUZ_NAMES_EN[22]],
      global: await globalAyahNum(2, 255),
      meta: (await loadSurahsMeta()).length,
      full: (await loadFullQuran()).data.surahs.length,
    };
  });
  assert.deepEqual(r, {
    a1: [1, 1, true, 1, 1],
    last: [114, 6, 604, 30, true],
    outside: [null, null, null, null],
    s2: [2, 'Al-Baqara', 'Medinan', 286, 286, 8, 293],
    sajda: true,
    starts: [0, 7, 293, 6230],
    firstPages: [1, 2, 50, 77, 187, 293, 604],
    juzPages: 30,
    juzLists: [[1, 2], [2], 37, 78],
    names: ['الجزء الأول', 'الجزء الثلاثون', 'الجزء ٣١', '1st', '11th', '22nd', '23rd'],
    global: 262,
    meta: 114,
    full: 114,
  });
});

test('the basmala display rule over every ayah, through the core', async () => {
  const { page } = await env.newPage({ clock: false });
  await openFile(page);
  const r = await page.evaluate(() => {
    let changed = 0;
    const wrong = [];
    KLVR_QURAN.surahs.forEach((ayahs, i) => ayahs.forEach((a, k) => {
      const shown = cleanAyahText(a[0], i + 1, k);
      if (shown === a[0]) return;
      changed++;
      if (k !== 0 || !a[0].endsWith(shown) || a[0].slice(0, a[0].length - shown.length).trim().split(' ').length !== 4) wrong.push(`${i + 1}:${k + 1}`);
    }));
    return { changed, wrong, s1: cleanAyahText(BISMILLAH_TXT, 1, 0) === BISMILLAH_TXT, s9: cleanAyahText(KLVR_QURAN.surahs[8][0][0], 9, 0) === KLVR_QURAN.surahs[8][0][0],
      s95: cleanAyahText(KLVR_QURAN.surahs[94][0][0], 95, 0).length < KLVR_QURAN.surahs[94][0][0].length, empty: cleanAyahText(undefined, 2, 0) };
  });
  assert.deepEqual(r, { changed: 112, wrong: [], s1: true, s9: true, s95: true, empty: '' });
});

test('the simplified text and the Ramadan card\'s city copy', async () => {
  const { page } = await env.newPage({ clock: false });
  await openFile(page);
  const r = await page.evaluate(() => ({
    simple: [KLVR_SIMPLE.length, KLVR_SIMPLE[1].length, KLVR_SIMPLE.reduce((n, s) => n + s.length, 0)],
    cities: [KLVR_CITIES200.length, KLVR_CITIES200[12], KLVR_CITIES200.every((c, i) => c[0] === CITIES[i].name && c[3] === CITIES[i].tz)],
  }));
  assert.deepEqual(r, { simple: [114, 286, 6236], cities: [36, ['مكة المكرمة', 21.4211, 39.82223, 'Asia/Riyadh'], true] });
});
