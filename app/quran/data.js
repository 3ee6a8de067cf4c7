// main module: the embedded Quran (KLVR_QURAN, as QD) and the lookups every Quran view shares.
const QD = typeof KLVR_QURAN !== 'undefined' ? KLVR_QURAN : { meta: [], surahs: [] };
// The ayahs' text is inflated in idle time after start-up, so the first opening of a surah does
// not wait for it.
afterStartIdle(() => warmData('KLVR_QURAN.surahs'));

const JUZ_NAMES = ['الأول', 'الثاني', 'الثالث', 'الرابع', 'الخامس', 'السادس', 'السابع', 'الثامن', 'التاسع', 'العاشر',
  'الحادي عشر', 'الثاني عشر', 'الثالث عشر', 'الرابع عشر', 'الخامس عشر', 'السادس عشر', 'السابع عشر', 'الثامن عشر',
  'التاسع عشر', 'العشرون', 'الحادي والعشرون', 'الثاني والعشرون', 'الثالث والعشرون', 'الرابع والعشرون',
  'الخامس والعشرون', 'السادس والعشرون', 'السابع والعشرون', 'الثامن والعشرون', 'التاسع والعشرون', 'الثلاثون'];
const JUZ_NAMES_EN = Array.from({ length: 30 }, (_, i) => {
  const n = i + 1;
  const suffix = n % 100 >= 11 && n % 100 <= 13 ? 'th' : ({ 1: 'st', 2: 'nd', 3: 'rd' })[n % 10] || 'th';
  return n + suffix;
});

// Ayahs before each surah (`start`) and in the whole Quran (`count`), from the surah metadata
// alone, built on first use: the first screen reads no Quran data. The text of the ayahs is parsed
// only when a view first needs it.
let surahStartTable = null;
function surahStarts() {
  if (!surahStartTable) {
    const start = {};
    const count = QD.meta.reduce((before, row, i) => {
      start[i + 1] = before;
      return before + row[3];
    }, 0);
    surahStartTable = { start, count };
  }
  return surahStartTable;
}

// A table computed from the ayahs on first read, so that start-up does not parse the text.
function lazyTable(build) {
  let table = null;
  const get = () => table || (table = build());
  return new Proxy({}, {
    get: (_, key) => get()[key],
    has: (_, key) => key in get(),
    ownKeys: () => Reflect.ownKeys(get()),
    getOwnPropertyDescriptor: (_, key) => Reflect.getOwnPropertyDescriptor(get(), key),
  });
}

// The first page of each surah and of each juz, in the page-font layout like every page number.
const SURAH_FIRST_PAGE = lazyTable(() => {
  const t = {};
  QD.meta.forEach((_, i) => { t[i + 1] = pageOfAyah(surahStarts().start[i + 1] + 1); });
  return t;
});
const JUZ_FIRST_PAGE = lazyTable(() => {
  const t = {};
  QD.surahs.forEach((ayahs, i) => ayahs.forEach((a, k) => {
    if (!(a[2] in t)) t[a[2]] = pageOfAyah(surahStarts().start[i + 1] + k + 1);
  }));
  return t;
});

// The basmala as the first ayah of al-Fatiha gives it.
function bismillahText() {
  return (QD.surahs[0] && QD.surahs[0][0] && QD.surahs[0][0][0]) || '';
}

function surahSummary(i) {
  const row = QD.meta[i];
  return { number: i + 1, name: row[0], englishName: row[1], revelationType: row[2], numberOfAyahs: row[3] };
}

let surahsMetaPromise = null;
function loadSurahsMeta() {
  if (!surahsMetaPromise) surahsMetaPromise = Promise.resolve(QD.meta.map((_, i) => surahSummary(i)));
  return surahsMetaPromise;
}

// One page layout everywhere: the page-font (QCF v2) layout. PAGE_FIRST holds the global number of
// each page's first ayah in that layout; the page numbers stored in quran.json follow another edition
// for 56 ayahs and are not used. Surah and juz first pages are the same in both.
const PAGE_COUNT = 604;
function pageOfAyah(g) {
  const n = Number(g);
  let lo = 0;
  let hi = PAGE_FIRST.length - 1;
  while (lo < hi) {
    const mid = (lo + hi + 1) >> 1;
    if (PAGE_FIRST[mid] <= n) lo = mid;
    else hi = mid - 1;
  }
  return lo + 1;
}
// The global numbers of the ayahs on page p (1..604) of the page-font layout, first and last.
function pageAyahRange(p) {
  const n = Math.min(PAGE_COUNT, Math.max(1, Number(p) | 0));
  return [PAGE_FIRST[n - 1], n < PAGE_COUNT ? PAGE_FIRST[n] - 1 : surahStarts().count];
}

function ayahRecord(s, k) {
  const a = QD.surahs[s - 1][k - 1];
  const g = surahStarts().start[s] + k;
  return { number: g, text: a[0], numberInSurah: k, page: pageOfAyah(g), juz: a[2], sajda: a[3] === 1 };
}

function localSurah(num) {
  const s = Number(num);
  if (!Number.isInteger(s) || s < 1 || s > QD.meta.length) return null;
  return { ...surahSummary(s - 1), ayahs: QD.surahs[s - 1].map((_, i) => ayahRecord(s, i + 1)) };
}

function ayahByGlobal(g) {
  const n = Number(g);
  if (!Number.isInteger(n) || n < 1 || n > surahStarts().count) return null;
  // Binary search over the surah starts.
  let lo = 1;
  let hi = QD.meta.length;
  while (lo < hi) {
    const mid = (lo + hi + 1) >> 1;
    if (surahStarts().start[mid] < n) lo = mid;
    else hi = mid - 1;
  }
  const k = n - surahStarts().start[lo];
  const a = QD.surahs[lo - 1][k - 1];
  return { text: a[0], surah: lo, surahName: QD.meta[lo - 1][0], ayah: k, page: pageOfAyah(n), juz: a[2] };
}

let globalOffsets = null;
async function globalAyahNum(surah, ayah) {
  if (!globalOffsets) {
    const meta = await loadSurahsMeta();
    globalOffsets = [0];
    meta.forEach((m) => globalOffsets.push(globalOffsets[globalOffsets.length - 1] + m.numberOfAyahs));
  }
  return globalOffsets[Number(surah) - 1] + Number(ayah);
}

function juzSurahList(juz) {
  const out = [];
  QD.surahs.forEach((ayahs, i) => {
    if (ayahs.some((a) => a[2] === Number(juz))) out.push(i + 1);
  });
  return out;
}

function juzName(j) {
  const n = Number(j);
  return 'الجزء ' + (n >= 1 && n <= 30 ? JUZ_NAMES[n - 1] : toAr(j));
}

let fullQuranPromise = null;
function loadFullQuran() {
  if (!fullQuranPromise) {
    fullQuranPromise = Promise.resolve({ data: { surahs: QD.meta.map((_, i) => localSurah(i + 1)) } });
  }
  return fullQuranPromise;
}

// Text operations of the core, for any value (a missing one counts as the empty string).
function coreText(fn, t, ...rest) {
  return KLVR_CORE[fn](t === undefined || t === null ? '' : String(t), ...rest);
}
function stripTashkeel(t) {
  return coreText('stripTashkeel', t);
}
function cleanAyahText(t, surahNum, idxInSurah) {
  return coreText('cleanAyahText', t, Number(surahNum) | 0, Number(idxInSurah) | 0);
}
function normAr(t) {
  return coreText('normAr', t);
}
