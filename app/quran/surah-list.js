// main module: the Quran view (view-quran) — the surah list in mushaf or revelation order, the
// whole-text search and the last-position button. Both Quran searches are answered by the core over
// folded copies of the texts, made once, at the first search.
let surahListRev = false;

function renderSurahList() {
  const list = $('#surah-list');
  if (!list) return;
  const btn = $('#btn-rev-order');
  if (btn) btn.textContent = surahListRev ? L('🔀 ترتيب المصحف', '🔀 Mushaf Order') : L('🔀 ترتيب النزول', '🔀 Revelation Order');
  loadSurahsMeta().then((meta) => {
    const rows = surahListRev ? meta.slice().sort((a, b) => REV_ORDER[a.number] - REV_ORDER[b.number]) : meta;
    const en = isEn();
    list.innerHTML = rows.map((s) => '<button type="button" class="list-row" data-open-surah="' + s.number + '">' +
      '<span class="chip num">' + toAr(s.number) + '</span><span class="grow"><span class="row-title">' +
      esc(en ? s.englishName + ' — ' + s.name : s.name) + '</span><span class="row-sub muted">' +
      revTypeLabel(s.revelationType, en) + ' · ' + L('آياتها ', 'ayahs: ') + toAr(s.numberOfAyahs) + ' · ' +
      L('ترتيب النزول ', 'revelation order: ') + toAr(REV_ORDER[String(s.number)]) + '</span></span>' +
      '<span class="chev" aria-hidden="true">' + chev() + '</span></button>').join('');
  }).catch(() => {
    list.textContent = L('حدثت مشكلة في عرض قائمة السور.', 'Something went wrong showing the surah list.');
  });
}

// The folded copies of the texts, one corpus each, built on first use and kept for the run.
const QURAN_CORPORA = {};
// Where each corpus entry stands: [surah, ayah] by index (mushaf order).
const AYAH_REFS = [];
function quranCorpus(kind) {
  if (QURAN_CORPORA[kind] === undefined) {
    if (!AYAH_REFS.length) QD.surahs.forEach((list, s) => list.forEach((_, k) => AYAH_REFS.push([s + 1, k + 1])));
    const id = KLVR_CORE.corpusCreate(kind === 'simple' ? 'card' : 'normAr');
    // The simplified text's data module stands after the main module; it is read on first use.
    const simple = window.KLVR_SIMPLE || [];
    const texts = kind === 'simple'
      ? AYAH_REFS.map(([s, k]) => (simple[s - 1] && simple[s - 1][k - 1]) || '')
      : AYAH_REFS.map(([s, k]) => QD.surahs[s - 1][k - 1][0]);
    KLVR_CORE.corpusAdd(id, texts);
    QURAN_CORPORA[kind] = id;
  }
  return QURAN_CORPORA[kind];
}

// Matches of a query, up to `limit`, as [surah, ayah] pairs in mushaf order. `kind` is 'uthmani'
// (the whole-text search: the stored text folded with normAr) or 'simple' (the card: KLVR_SIMPLE
// folded with the card's norm).
function quranSearch(kind, query, limit) {
  const q = kind === 'simple' ? KLVR_CORE.cardNorm(String(query)) : normAr(stripTashkeel(query));
  return Array.from(KLVR_CORE.corpusFind(quranCorpus(kind), q, limit), (i) => AYAH_REFS[i]);
}
const WHOLE_SEARCH_LIMIT = 60;
const WHOLE_SEARCH_SHOWN = 40;
const CARD_SEARCH_LIMIT = 40;

// Folding the 6,236 ayahs once takes about a third of a second (bench/quran.mjs): it is done when the
// browser is idle after the Quran view opens, so start-up does not pay for it and the first search
// rarely does; a search before that builds it on the spot.
function prepareQuranSearch() {
  afterStartIdle(() => quranCorpus('uthmani'));
}

function runQuranSearch() {
  const box = $('#quran-search-results');
  const q = ($('#quran-search-input').value || '').trim();
  if (!q || !box) return;
  box.innerHTML = '<div class="card muted">' + L('جارٍ البحث في القرآن كله…', 'Searching the entire Quran…') + '</div>';
  const hits = quranSearch('uthmani', q, WHOLE_SEARCH_LIMIT);
  if (!hits.length) {
    box.innerHTML = '<div class="card">' + esc(L('لا نتائج لـ«' + q + '».', 'No results for “' + q + '”.')) + simpleHintHTML(q) + '</div>';
    return;
  }
  const en = isEn();
  const rows = hits.slice(0, WHOLE_SEARCH_SHOWN).map(([s, k]) => '<div class="search-hit">' +
    '<div class="quran-text hit-text" lang="ar" dir="rtl">' + esc(QD.surahs[s - 1][k - 1][0]) + '</div><div class="hit-foot">' +
    '<span class="chip">' + esc(en ? QD.meta[s - 1][1] + ' — Ayah ' + k : QD.meta[s - 1][0] + ' — آية ' + toArAlways(k)) + '</span>' +
    '<button type="button" data-open-surah-at="' + s + ':' + k + '">' + L('افتح', 'Open') + '</button></div></div>').join('');
  box.innerHTML = '<div class="card"><h3>' + L('نتائج البحث (', 'Search results (') + toAr(hits.length) +
    (hits.length >= WHOLE_SEARCH_LIMIT ? '+' : '') + ')</h3>' + rows + '</div>';
}

// When the whole-text search finds nothing, the everyday spelling may still be in the simplified
// text: say how many ayahs it has there, with one button that runs the card's search for the words.
function simpleHintHTML(q) {
  if (!window.KLVR_SIMPLE || !$('#v200-q')) return '';
  const folded = KLVR_CORE.cardNorm(q);
  if (folded.length < 2) return '';
  const n = KLVR_CORE.corpusFind(quranCorpus('simple'), folded, surahStarts().count).length;
  if (!n) return '';
  return '<p class="simple-hint">' + L('لكن النص المبسّط فيه ' + toAr(n) + ' آية بالكلمات دي (الرسم المبسّط بيكتب الكلمة زي ما بنكتبها عادة).',
    'But the simplified text has ' + n + ' ayahs with these words (it spells words the everyday way).') +
    '</p><button type="button" class="primary" data-simple-search="' + esc(q) + '">' +
    L('🔍 ابحث في النص المبسّط', '🔍 Search the simplified text') + '</button>';
}

function openLastPos() {
  const pos = store.get(STORE_NAMES.lastPos, null);
  const s = isRecord(pos) ? Number(pos.surah) : 0;
  if (!(s >= 1 && s <= 114)) {
    toast(L('لسه مفيش موضع محفوظ — افتح أي سورة وعلّم «وصلت هنا»', 'No saved position yet — open any surah and mark “I reached here”'));
    return;
  }
  const k = Number(pos.ayah);
  openSurah(s, k >= 1 && k <= QD.meta[s - 1][3] ? k : undefined);
}

document.addEventListener('click', (ev) => {
  const b = ev.target.closest('button');
  if (!b) return;
  if (b.id === 'quran-search-btn') runQuranSearch();
  else if (b.id === 'btn-rev-order') {
    surahListRev = !surahListRev;
    renderSurahList();
  } else if (b.id === 'btn-last-pos') openLastPos();
  else if (b.hasAttribute('data-simple-search')) {
    const box = $('#v200-q');
    if (!box) return;
    box.value = b.getAttribute('data-simple-search');
    const go2 = $('#v200-search');
    if (go2) go2.click();
    box.scrollIntoView({ block: 'start' });
  }
});

feature({
  name: 'quran-view',
  views: { quran: { tab: 'quran', show: prepareQuranSearch } },
  start: { at: 80, name: 'surah list', later: true, run: renderSurahList },
  language: { at: 60, name: 'surah list', run: renderSurahList },
  pending: ['#btn-kids'],
  a11y: {
    labels: { 'quran-search-input': ['ابحث عن كلمة في القرآن كله…', 'Search the entire Quran…'] },
    live: ['quran-search-results'],
  },
});
