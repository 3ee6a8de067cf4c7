// The embedded data sets in the page (stored in the document, read back exactly, parsed on first
// use) and the shared Quran lookups over them.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { ROOT, TEST_DOC, openFile, useBrowser } from './helpers.mjs';

const env = useBrowser();

// Every data module of app/modules.txt with its global, file and stored parts (split=members
// stores each member of the object apart).
function dataModules() {
  return fs.readFileSync(path.join(ROOT, 'app/modules.txt'), 'utf8').split('\n')
    .map((l) => l.replace(/#.*/, '').trim().split(/\s+/))
    .filter((t) => t[1] === 'data')
    .map((t) => {
      const opt = Object.fromEntries(t.slice(2).filter((x) => /^[a-z]+=/.test(x)).map((x) => x.split('=')));
      const file = t[t.length - 1];
      const source = fs.readFileSync(path.join(ROOT, file), 'utf8');
      const id = opt.id || `klvr-json-${t[0]}`;
      const parts = opt.split === 'members'
        ? Object.keys(JSON.parse(source)).map((key) => ({ id: `${id}-${key}`, key }))
        : [{ id, key: null }];
      return { name: t[0], global: opt.var, encoding: opt.encoding || 'json', file, source, parts };
    });
}

// Each stored part of the document as the browser's parser sees it: type, data-size, text.
function storedParts(html) {
  const out = new Map();
  for (const m of html.matchAll(/<script type="([^"]+)" id="([^"]+)"(?: data-size="(\d+)")?>([^<]*(?:<(?!\/script>)[^<]*)*)<\/script>/g)) {
    out.set(m[2], { type: m[1], size: m[3] === undefined ? null : Number(m[3]), text: m[4] });
  }
  return out;
}

// The text a stored part holds, decoded with Node's own zlib, not the page's code.
function decodeWithZlib(part) {
  if (part.type === 'application/json') return part.text.replaceAll('\\u003c', '<');
  assert.equal(part.type, 'text/x-deflate-base64');
  return zlib.inflateRawSync(Buffer.from(part.text, 'base64')).toString('utf8');
}

// The JSON text of one member of an object exactly as it stands in the file.
function memberText(source, key) {
  const value = JSON.parse(source)[key];
  const keyAt = source.indexOf(JSON.stringify(key) + ':');
  assert.ok(keyAt >= 0, `member ${key} not found`);
  const from = keyAt + JSON.stringify(key).length + 1;
  // The value's text runs to where a parse of the rest ends: try the shortest prefix that parses
  // back to the same value.
  const expect = JSON.stringify(value);
  for (let to = from + 1; to <= source.length; to++) {
    const c = source[to - 1];
    if (c !== ']' && c !== '}' && c !== '"' && !/[0-9el]/.test(c)) continue;
    try { if (JSON.stringify(JSON.parse(source.slice(from, to))) === expect) return source.slice(from, to); } catch { /* not yet */ }
  }
  throw new Error(`member ${key}: no end found`);
}

// The document opened from disk stores its data sets as their modules say (compressed); the web
// host's document stores every one as JSON. Both must give back exactly the files.
const DOCUMENTS = [['opened from disk', TEST_DOC], ['for a web host', path.join(ROOT, 'build/web/index.html')]];

for (const [which, doc] of DOCUMENTS) test(`every data set reads back exactly as its file, and only when first used (${which})`, async () => {
  const modules = dataModules();
  const stored = storedParts(fs.readFileSync(doc, 'utf8'));
  for (const m of modules) {
    for (const p of m.parts) {
      const part = stored.get(p.id);
      assert.ok(part, `${m.name}: no stored element #${p.id}`);
      const want = p.key === null ? m.source : memberText(m.source, p.key);
      const got = decodeWithZlib(part);
      assert.ok(got === want, `${m.name}${p.key ? '.' + p.key : ''}: the stored text differs from ${m.file}`);
      if (part.size !== null) assert.equal(part.size, Buffer.byteLength(want), `${m.name}: data-size`);
    }
  }
  const { page, log } = await env.newPage({ clock: false });
  // What is still stored when the load event comes (idle work after it may read ahead).
  await page.addInitScript((ids) => {
    window.addEventListener('load', () => {
      window.__storedAtLoad = ids.map((id) => document.getElementById(id).textContent.length);
    }, { once: true });
  }, modules.flatMap((m) => m.parts.map((p) => p.id)));
  await openFile(page, '', doc);
  const atLoad = await page.evaluate(() => window.__storedAtLoad);
  const r = await page.evaluate((mods) => mods.map((m) => {
    const text = (id) => document.getElementById(id).textContent.length;
    const g = window[m.global];
    // Through the page's own reader: the core's inflate of the stored text, as a string.
    const values = m.parts.map((p) => (p.key === null ? g : g[p.key]));
    return { after: m.parts.map((p) => text(p.id)), json: values.map((v) => JSON.stringify(v)) };
  }), modules.map(({ name, global, parts }) => ({ name, global, parts })));
  // Start-up reads no data set: every part is still stored at the load event.
  const readAtStart = [];
  let at = 0;
  modules.forEach((m, i) => {
    m.parts.forEach((p, k) => {
      const label = `${m.name}${p.key ? '.' + p.key : ''}`;
      assert.equal(atLoad[at++] === 0, readAtStart.includes(label), `${label}: read at start-up or not`);
      assert.equal(r[i].after[k], 0, `${label}: the element is freed once read`);
      const want = JSON.parse(m.source);
      assert.equal(r[i].json[k], JSON.stringify(p.key === null ? want : want[p.key]), `${label}: the page reads another value`);
    });
  });
  const compressed = [...stored.values()].filter((part) => part.size !== null).length;
  if (doc !== TEST_DOC) {
    assert.equal(compressed, 0, 'the web host\'s document stores JSON only');
    assert.deepEqual(log.pageErrors, []);
    return;
  }
  assert.ok(compressed >= 4, 'the document opened from disk stores its large data sets compressed');
  // The page's inflate gives the very text of each compressed part (a BOM or a lone character
  // of the file would show here).
  const exact = await page.evaluate((parts) => parts.map(([text, size]) => KLVR_CORE.inflateText(text, size)),
    modules.flatMap((m) => m.parts.map((p) => stored.get(p.id)).filter((part) => part.size !== null).map((part) => [part.text, part.size])));
  const wantExact = modules.flatMap((m) => m.parts.filter((p) => stored.get(p.id).size !== null)
    .map((p) => (p.key === null ? m.source : memberText(m.source, p.key))));
  assert.equal(exact.length, wantExact.length);
  exact.forEach((t, i) => assert.ok(t === wantExact[i], `compressed part ${i}: the page's inflate differs from the file`));
  const damaged = await page.evaluate(([text, size]) => {
    try { KLVR_CORE.inflateText(text.slice(0, -8), size); return 'accepted'; } catch (e) { return e.message; }
  }, [stored.get('klvr-json-data-qcf').text, stored.get('klvr-json-data-qcf').size]);
  assert.match(damaged, /damaged/);
  assert.deepEqual(log.pageErrors, []);
});

// Reading ahead (KLVR_WARM, inflated by the platform off the main thread) gives the same value as
// the first use would, and frees the element; a damaged text is left to the first use, which
// reports it.
test('every compressed data set read ahead is the value of its file', async () => {
  const modules = dataModules().filter((m) => m.encoding === 'deflate');
  assert.ok(modules.length >= 3);
  const { page, log } = await env.newPage({ clock: false });
  await openFile(page);
  const r = await page.evaluate(async (mods) => {
    const out = [];
    for (const m of mods) {
      for (const p of m.parts) {
        const key = p.key === null ? m.global : m.global + '.' + p.key;
        if (typeof window.KLVR_WARM[key] !== 'function') { out.push({ key, missing: true }); continue; }
        await window.KLVR_WARM[key]();
        const freed = document.getElementById(p.id).textContent === '';
        const value = p.key === null ? window[m.global] : window[m.global][p.key];
        out.push({ key, freed, json: JSON.stringify(value) });
      }
    }
    return out;
  }, modules.map(({ global, parts }) => ({ global, parts })));
  let i = 0;
  for (const m of modules) {
    for (const p of m.parts) {
      const got = r[i++];
      assert.ok(!got.missing, `${got.key}: no reader ahead`);
      assert.equal(got.freed, true, `${got.key}: the element is freed by reading ahead`);
      const want = JSON.parse(m.source);
      assert.ok(got.json === JSON.stringify(p.key === null ? want : want[p.key]), `${got.key}: read ahead differs from ${m.file}`);
    }
  }
  // A damaged text is not read ahead; the first use reports it.
  const { page: fresh, log: freshLog } = await env.newPage({ clock: false });
  await openFile(fresh);
  const damaged = await fresh.evaluate(async () => {
    const el = document.getElementById('klvr-json-data-adhkar');
    el.textContent = el.textContent.slice(0, -12);
    await window.KLVR_WARM.KLVR_ADHKAR();
    const stillStored = el.textContent.length > 0;
    try { return [stillStored, typeof window.KLVR_ADHKAR]; } catch (e) { return [stillStored, e.message]; }
  });
  assert.equal(damaged[0], true, 'a damaged text stays stored');
  assert.match(damaged[1], /damaged/);
  assert.deepEqual(log.pageErrors, []);
  assert.deepEqual(freshLog.pageErrors, []);
});

test('Quran lookups and their edge cases', async () => {
  const { page } = await env.newPage({ clock: false });
  await openFile(page);
  const r = await page.evaluate(async () => {
    const a1 = ayahByGlobal(1);
    const last = ayahByGlobal(6236);
    const s2 = localSurah(2);
    return {
      a1: [a1.surah, a1.ayah, a1.text === bismillahText(), a1.page, a1.juz],
      last: [last.surah, last.ayah, last.page, last.juz, last.surahName.startsWith('سُورَةُ ')],
      outside: [ayahByGlobal(0), ayahByGlobal(6237), localSurah(0), localSurah(115)],
      s2: [s2.number, s2.englishName, s2.revelationType, s2.numberOfAyahs, s2.ayahs.length, s2.ayahs[0].number, s2.ayahs[285].number],
      sajda: localSurah(96).ayahs[18].sajda,
      starts: [1, 2, 3, 114].map((s) => surahStarts().start[s]).concat(surahStarts().count),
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
    starts: [0, 7, 293, 6230, 6236],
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
    return { changed, wrong, s1: cleanAyahText(bismillahText(), 1, 0) === bismillahText(), s9: cleanAyahText(KLVR_QURAN.surahs[8][0][0], 9, 0) === KLVR_QURAN.surahs[8][0][0],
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
