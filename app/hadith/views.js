// main module: the hadith views — the books list with what is on the device, the six-book search,
// and the reader (chapter filter, pages of 15, in-book search, share as image) — and the feature's
// declaration.

// Reader state: the open book, the list being paged (whole book, one chapter or search results),
// the page index, and what the body shows when it is not a page (drawn again on a language switch).
let curBook = null;
let curBookList = [];
let curPageHadith = 0;
let readerShows = 'page';
// Every open, filter and in-book search takes a turn; an answer that arrives after a later turn is
// not drawn. The six-book search has its own.
let readerTurn = 0;
let sixTurn = 0;
let sixShows = null;

const HADITH_TEXTS = {
  sub: ['يُحمّل عند أول فتح ويُحفظ في جهازك', 'Downloads on first open and is saved on your device'],
  cached: ['✓ محفوظ في جهازك', '✓ Saved on your device'],
  downloading: ['جارٍ التحميل…', 'Downloading…'],
  loadFailed: ['تعذّر تحميل الكتاب — حاول مرة تانية بعد لحظات.', 'Could not load the book — please try again shortly.'],
  searching: ['جارٍ البحث…', 'Searching…'],
  searchFailed: ['تعذّر البحث.', 'Search failed.'],
  noneInBook: ['لا نتائج داخل هذا الكتاب.', 'No results in this book.'],
  sixSearching: ['جارٍ البحث في الكتب الستة… (بيحمّل الكتب أول مرة)', 'Searching the six books… (books download on first search)'],
  share: ['🖼 مشاركة كصورة', '🖼 Share as image'],
  openBook: ['افتح الكتاب', 'Open the book'],
};

function hadithSay(key) {
  const t = HADITH_TEXTS[key];
  return L(t[0], t[1]);
}

function hadithStatus(text) {
  return '<div class="card hadith-status">' + esc(text) + '</div>';
}

// Books list: one row per book, with its download state.
function renderBooks() {
  const list = $('#books-list');
  if (!list) return;
  list.innerHTML = BOOKS.map((b) => {
    const title = isEn() ? esc(b.en) + ' — <span lang="ar">' + esc(b.ar) + '</span>' : esc(b.ar);
    const state = bookState[b.id];
    return '<button type="button" class="list-row" data-open-book="' + esc(b.id) + '">' +
      '<span class="lr-icon" aria-hidden="true">📕</span>' +
      '<span class="lr-main"><b>' + title + '</b><span class="muted">' + esc(hadithSay('sub')) + '</span>' +
      (state ? '<span class="book-state ' + state + '">' + esc(hadithSay(state)) + '</span>' : '') + '</span>' +
      '<span class="chev" aria-hidden="true">' + chev() + '</span></button>';
  }).join('');
}

function hadithCard(b, h, extra, cut) {
  let text = hadithText(h);
  if (cut) {
    const chars = Array.from(text);
    if (chars.length > cut) text = chars.slice(0, cut).join('') + '…';
  }
  return '<div class="dhikr-card"><div class="dtext" lang="ar" dir="rtl">' + esc(text) + '</div>' +
    '<div class="dsrc">' + KlvrUpdate.hadithHtml(b, h || {}) + '</div>' + extra + '</div>';
}

function setPager(label, first, last) {
  $('#hadith-page-label').textContent = label;
  $('#hadith-prev').disabled = first;
  $('#hadith-next').disabled = last;
}

// The reader's body when it shows a message instead of a page; the pager is cleared.
function readerMessage(kind) {
  readerShows = kind;
  const b = bookRow(curBook);
  const text = kind === 'loading'
    ? L('جارٍ تحميل ' + b.ar + '… (الملف كبير، أول مرة بس)', 'Loading ' + b.en + '… (large file, first time only)')
    : hadithSay(kind);
  $('#hadith-body').innerHTML = hadithStatus(text);
  setPager('', true, true);
}

function renderHadithPage() {
  readerShows = 'page';
  const b = bookRow(curBook);
  if (!b) return;
  const total = Math.ceil(curBookList.length / HADITH_PER_PAGE);
  const start = curPageHadith * HADITH_PER_PAGE;
  const share = !!featureOp('shareImage');
  $('#hadith-body').innerHTML = curBookList.slice(start, start + HADITH_PER_PAGE).map((h, i) => hadithCard(b, h,
    share ? '<button type="button" class="share-btn" data-hadith-share="' + (start + i) + '">' + esc(hadithSay('share')) + '</button>' : '')).join('');
  const p = curPageHadith + 1;
  setPager(L('صفحة ' + toAr(p) + ' من ' + toAr(total), 'Page ' + p + ' of ' + total), curPageHadith <= 0, curPageHadith >= total - 1);
}

function renderSections(data) {
  const sections = isRecord(data.metadata) && isRecord(data.metadata.sections) ? data.metadata.sections : {};
  const n = data.hadiths.length;
  const keys = Object.keys(sections).filter((k) => sections[k] !== '' && sections[k] !== null && sections[k] !== undefined)
    .sort((a, c) => Number(a) - Number(c) || (a < c ? -1 : a > c ? 1 : 0));
  const sel = $('#book-section');
  const keep = sel.value;
  sel.innerHTML = '<option value="">' + esc(L('كل الأبواب (' + toAr(n) + ' حديثاً)', 'All chapters (' + n + ' hadiths)')) + '</option>' +
    keys.map((k) => '<option value="' + esc(k) + '">' + esc(sections[k]) + '</option>').join('');
  if (keys.includes(keep)) sel.value = keep;
}

async function openBook(id, page) {
  const b = bookRow(id);
  if (!b) return;
  const turn = ++readerTurn;
  curBook = id;
  curBookList = [];
  curPageHadith = 0;
  go('hadith-reader');
  $('#hadith-reader-title').textContent = bookTitle(b);
  $('#book-section').innerHTML = '';
  readerMessage('loading');
  let data;
  try {
    data = await loadBook(id);
  } catch (e) {
    if (turn === readerTurn) readerMessage('loadFailed');
    return;
  }
  if (turn !== readerTurn) return;
  renderSections(data);
  curBookList = data.hadiths;
  const pages = Math.ceil(curBookList.length / HADITH_PER_PAGE);
  curPageHadith = Math.max(0, Math.min(Number(page) | 0, pages - 1));
  renderHadithPage();
}

function filterChapter() {
  const data = bookCache.get(curBook);
  if (!data) return;
  readerTurn++;
  const key = $('#book-section').value;
  curBookList = key ? data.hadiths.filter((h) => h && isRecord(h.reference) && String(h.reference.book) === key) : data.hadiths;
  curPageHadith = 0;
  renderHadithPage();
}

async function bookSearch() {
  const q = $('#book-search-input').value.trim();
  if (!q || !curBook) return;
  const turn = ++readerTurn;
  const id = curBook;
  readerMessage('searching');
  let found;
  try {
    found = await searchInBook(id, q);
  } catch (e) {
    if (turn === readerTurn) readerMessage('searchFailed');
    return;
  }
  if (turn !== readerTurn) return;
  if (!found.length) return readerMessage('noneInBook');
  curBookList = found.map((r) => r.h);
  curPageHadith = 0;
  renderHadithPage();
}

function turnPage(by) {
  const total = Math.ceil(curBookList.length / HADITH_PER_PAGE);
  const to = curPageHadith + by;
  if (readerShows !== 'page' || to < 0 || to >= total) return;
  curPageHadith = to;
  renderHadithPage();
  window.scrollTo(0, 0);
}

function shareHadith(i) {
  const share = featureOp('shareImage');
  const h = curBookList[i];
  const b = bookRow(curBook);
  if (!share || !b || !h) return;
  share(hadithText(h), bookTitle(b) + L(' — حديث رقم ', ' — Hadith no. ') + String(h.hadithnumber));
}

// Six-book search: the books in table order, one after the other; any book that cannot be loaded
// fails the whole search.
function drawSix() {
  const out = $('#hadith-search-results');
  const s = sixShows;
  if (!s) {
    out.innerHTML = '';
  } else if (s.kind !== 'done') {
    out.innerHTML = hadithStatus(hadithSay(s.kind));
  } else if (!s.found.length) {
    out.innerHTML = hadithStatus(L('لا نتائج لـ«' + s.q + '» في الكتب الستة.', 'No results for “' + s.q + '” in the six books.'));
  } else {
    const open = (id) => '<button type="button" class="open-book-btn" data-open-book="' + esc(id) + '">' + esc(hadithSay('openBook')) + '</button>';
    out.innerHTML = '<div class="card hadith-results"><h2>' +
      esc(L('نتائج البحث (' + toAr(s.found.length) + ')', 'Search results (' + s.found.length + ')')) + '</h2>' +
      s.found.slice(0, 30).map((r) => hadithCard(bookRow(r.book), r.h, open(r.book), 400)).join('') + '</div>';
  }
}

async function sixSearch() {
  const q = $('#hadith-search-input').value.trim();
  if (!q) return;
  const turn = ++sixTurn;
  sixShows = { kind: 'sixSearching' };
  drawSix();
  const found = [];
  try {
    for (const b of BOOKS) {
      found.push(...await searchInBook(b.id, q));
      if (turn !== sixTurn) return;
    }
    sixShows = { kind: 'done', q, found };
  } catch (e) {
    if (turn !== sixTurn) return;
    sixShows = { kind: 'searchFailed' };
  }
  drawSix();
}

function redrawHadith() {
  renderBooks();
  drawSix();
  const b = bookRow(curBook);
  if (!b) return;
  $('#hadith-reader-title').textContent = bookTitle(b);
  const data = bookCache.get(curBook);
  if (data) renderSections(data);
  if (readerShows === 'page') renderHadithPage();
  else readerMessage(readerShows);
}

document.addEventListener('click', (ev) => {
  const t = ev.target.closest('[data-open-book], [data-hadith-share], #hadith-prev, #hadith-next, #book-search-btn, #hadith-search-btn');
  if (!t) return;
  if (t.hasAttribute('data-open-book')) openBook(t.getAttribute('data-open-book'), 0);
  else if (t.hasAttribute('data-hadith-share')) shareHadith(Number(t.getAttribute('data-hadith-share')));
  else if (t.id === 'hadith-prev') turnPage(-1);
  else if (t.id === 'hadith-next') turnPage(1);
  else if (t.id === 'book-search-btn') bookSearch();
  else sixSearch();
});
document.addEventListener('change', (ev) => {
  if (ev.target.id === 'book-section') filterChapter();
});
// Enter in a search field searches, as its button does.
document.addEventListener('keydown', (ev) => {
  if (ev.key !== 'Enter' || ev.isComposing) return;
  if (ev.target.id === 'book-search-input') bookSearch();
  else if (ev.target.id === 'hadith-search-input') sixSearch();
});

feature({
  name: 'hadith',
  views: { hadith: 'more', 'hadith-reader': 'more' },
  start: {
    at: 30,
    name: 'hadith books',
    later: true,
    run: () => {
      onBookState = renderBooks;
      renderBooks();
      refreshBookStates();
    },
  },
  language: { at: 30, name: 'hadith views', run: redrawHadith },
  a11y: {
    labels: { 'book-section': ['اختر الباب', 'Choose a chapter'] },
    live: ['hadith-search-results'],
  },
});
