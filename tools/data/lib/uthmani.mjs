// Builds the Uthmani ayah texts: the Tanzil text of the `quran` package (basmala already prefixed)
// with the pause marks, rub' al-hizb and sajda signs carried over from quran-validator and the
// open-tanween marks restored from the KFGQPC text of @ghoran/text.
import { groups, boundaryAt, skeleton } from './align.mjs';

// A stand-alone token of the validator text that is a mark, not a word.
const MARK_TOKEN = /^[\u06D6-\u06DC\u06DE\u06E9]$/;
const RUB = '\u06DE';
const SAJDA_SIGN = '\u06E9';
export const BASMALA_SKELETON = ['بسم', 'الله', 'الرحمن', 'الرحيم'];

// Tanween in the Tanzil spelling. One followed by a small meem already marks iqlab.
const TANZIL_TANWEEN = /[\u064B-\u064D](?![\u06E2\u06ED])/g;
// Tanween in the KFGQPC spelling: closed (U+064B–U+064D) or open (U+0657, U+065E, U+0656).
const KFGQPC_TANWEEN = /[\u064B-\u064D\u0656\u0657\u065E]/g;
// The KFGQPC open form of each Tanzil tanween, and the small meem Tanzil writes after it to
// show the open (successive) form: fathatan and dammatan take the low meem, kasratan the high.
const OPEN = {
  '\u064B': { kfgqpc: '\u0657', mark: '\u06ED' },
  '\u064C': { kfgqpc: '\u065E', mark: '\u06ED' },
  '\u064D': { kfgqpc: '\u0656', mark: '\u06E2' },
};

const ref = (s, a) => `${s}:${a}`;

function hasBasmalaPrefix(words) {
  return words.length > 4 && words.slice(0, 4).map(skeleton).join(' ') === BASMALA_SKELETON.join(' ');
}

// Marks the open tanween of `words` (Tanzil) where the aligned KFGQPC words write it open.
// Returns the new words and the number of marks added.
function restoreOpenTanween(words, kfgqpcWords, where) {
  const out = words.slice();
  let added = 0;
  for (const g of groups(words, kfgqpcWords, where)) {
    const spots = [];
    for (let i = g.a[0]; i < g.a[1]; i++) {
      for (const m of words[i].matchAll(TANZIL_TANWEEN)) spots.push({ word: i, at: m.index, sign: m[0] });
    }
    const theirs = kfgqpcWords.slice(g.b[0], g.b[1]).join(' ').match(KFGQPC_TANWEEN) || [];
    if (theirs.length !== spots.length) {
      throw new Error(`${where}: ${spots.length} tanween against ${theirs.length} in the KFGQPC word`);
    }
    // Insert from the end of each word so that earlier positions stay valid.
    for (let k = spots.length - 1; k >= 0; k--) {
      const { word, at, sign } = spots[k];
      const other = theirs[k];
      if (other === sign) continue;
      if (other !== OPEN[sign].kfgqpc) throw new Error(`${where}: tanween ${sign} aligned with ${other}`);
      out[word] = out[word].slice(0, at + 1) + OPEN[sign].mark + out[word].slice(at + 1);
      added++;
    }
  }
  return { words: out, added };
}

// Inserts the validator's stand-alone marks between the Tanzil words at the same letter offsets.
function carryMarks(words, validatorTokens, where) {
  const marksAt = new Map(); // boundary index in `words` -> marks in order
  const vWords = [];
  for (const tok of validatorTokens) {
    if (MARK_TOKEN.test(tok)) {
      const offset = vWords.map(skeleton).join('').length;
      const k = boundaryAt(words, offset, where);
      if (k < 0) throw new Error(`${where}: no word boundary for the mark ${tok} at letter ${offset}`);
      if (!marksAt.has(k)) marksAt.set(k, []);
      marksAt.get(k).push(tok);
    } else vWords.push(tok);
  }
  groups(words, vWords, where); // same letters, or throw
  const out = [];
  for (let k = 0; k <= words.length; k++) {
    for (const m of marksAt.get(k) || []) out.push(m);
    if (k < words.length) out.push(words[k]);
  }
  return out;
}

// Returns { texts: [surah][ayah] strings, facts } where facts are the measured properties of the
// sources that the build reports.
export function buildUthmani({ tanzil, validator, hafs }, counts) {
  const total = counts.reduce((a, b) => a + b, 0);
  for (const [name, list] of [['quran', tanzil], ['quran-validator', validator], ['@ghoran/text', hafs]]) {
    if (list.length !== total) throw new Error(`${name}: ${list.length} ayahs, expected ${total}`);
  }
  const texts = counts.map(() => []);
  const facts = { basmalaPrefixes: 0, openTanween: 0, splitWordsValidator: [], splitWordsKfgqpc: [] };
  let g = 0;
  for (let s = 1; s <= counts.length; s++) {
    for (let a = 1; a <= counts[s - 1]; a++, g++) {
      const where = ref(s, a);
      const row = tanzil[g];
      const v = validator[g];
      if (row.chapter !== s || row.verse !== a) throw new Error(`quran: row ${g} is ${row.chapter}:${row.verse}, expected ${where}`);
      if (v.surah !== s || v.ayah !== a) throw new Error(`quran-validator: row ${g} is ${v.surah}:${v.ayah}, expected ${where}`);
      if (typeof row.ar !== 'string' || row.ar !== row.ar.trim() || / {2}/.test(row.ar)) {
        throw new Error(`${where}: unexpected spacing in the Tanzil text`);
      }
      const all = row.ar.split(' ');
      const prefixed = a === 1 && s !== 1 && s !== 9;
      if (prefixed !== hasBasmalaPrefix(all)) {
        throw new Error(`${where}: basmala prefix ${prefixed ? 'missing' : 'unexpected'}`);
      }
      if (prefixed) facts.basmalaPrefixes++;
      const head = prefixed ? all.slice(0, 4) : [];
      let words = prefixed ? all.slice(4) : all;

      const vTokens = v.text.split(' ');
      if (vTokens.some((t) => !t)) throw new Error(`quran-validator ${where}: empty token`);
      const vWords = vTokens.filter((t) => !MARK_TOKEN.test(t));
      if (vWords.length !== words.length) facts.splitWordsValidator.push(where);

      const kWords = hafs[g].split(/[ \u00A0]+/).filter((t) => t && t !== RUB);
      if (kWords.length !== words.length) facts.splitWordsKfgqpc.push(where);
      const restored = restoreOpenTanween(words, kWords, `@ghoran/text ${where}`);
      facts.openTanween += restored.added;
      words = restored.words;

      const tokens = carryMarks(words, vTokens, `quran-validator ${where}`);
      const rubAt = tokens.indexOf(RUB);
      if (rubAt > 0 || tokens.lastIndexOf(RUB) !== rubAt) throw new Error(`${where}: rub' al-hizb sign not at the start`);
      if (rubAt === 0 && prefixed) throw new Error(`${where}: rub' al-hizb sign before a basmala`);
      const sajdaAt = tokens.indexOf(SAJDA_SIGN);
      if (sajdaAt >= 0 && sajdaAt !== tokens.length - 1) throw new Error(`${where}: sajda sign not at the end`);
      texts[s - 1].push([...head, ...tokens].join(' '));
    }
  }
  return { texts, facts };
}
