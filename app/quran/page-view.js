// main module: the mushaf page view (view-page) — the 604 pages of the page-font layout, drawn line by
// line in each page's own font when it can be had and as text in the embedded Quran font until then;
// page navigation, swipe, the toolbar, night mode and the bookmarks «قراءاتي».
let curPage = 1;
window.__pageFirstSurah = 1;
const qcfFontCache = new Set();
// Each opening takes the next number; a glyph rendering that finishes for an older one writes nothing.
let pageSeq = 0;
const QCF_FONT_TIMEOUT_MS = 12000;

function clampPage(n) {
  const p = parseInt(n, 10);
  return Math.min(PAGE_COUNT, Math.max(1, Number.isFinite(p) ? p : 1));
}

// The text of a page as the offline reader first sees it: the page's ayahs in the Quran font, with
// the surah bands and basmala lines where surahs begin, set as one justified block like a printed page.
function pageTextHTML(p) {
  const [g0, g1] = pageAyahRange(p);
  let html = '';
  let open = false;
  for (let g = g0; g <= g1; g++) {
    const a = ayahByGlobal(g);
    if (a.ayah === 1) {
      if (open) html += '</p>';
      open = false;
      html += surahBandHTML(a.surah) + (a.surah !== 1 && a.surah !== 9 ? bismillahHTML() : '');
    }
    if (!open) {
      html += '<p class="ptext page-text quran-text" lang="ar" dir="rtl">';
      open = true;
    }
    const rec = ayahRecord(a.surah, a.ayah);
    html += fayahHTML(rec, a.surah, shortSurahName(a.surah), 'page-ayah-bar', cleanAyahText(a.text, a.surah, a.ayah - 1)) + ' ';
  }
  return html + (open ? '</p>' : '');
}

// What a screen reader reads on a glyph page (whose glyphs are private-use code points): the page's
// ayahs in their real text, each with its number, and the names of the surahs that begin there.
function pageSpokenHTML(p) {
  const [g0, g1] = pageAyahRange(p);
  let html = '';
  for (let g = g0; g <= g1; g++) {
    const a = ayahByGlobal(g);
    if (a.ayah === 1) html += '<p>' + esc(a.surahName) + '</p>';
    html += '<p>' + esc(a.text) + ' ﴿' + toArAlways(a.ayah) + '﴾</p>';
  }
  return '<div class="klvr-sr-only qcf-spoken" lang="ar">' + html + '</div>';
}

async function loadQcfFont(page) {
  const family = 'QCF2-P' + page;
  if (qcfFontCache.has(family)) return family;
  const face = new FontFace(family, 'url(' + KLVR_CONFIG.qcfFontBase + '/fonts/quran/hafs/v2/woff2/p' + page + '.woff2)');
  let timer = 0;
  try {
    await Promise.race([face.load(), new Promise((resolve, reject) => {
      timer = setTimeout(() => reject(new Error('font timeout')), QCF_FONT_TIMEOUT_MS);
    })]);
  } finally {
    clearTimeout(timer);
  }
  document.fonts.add(face);
  qcfFontCache.add(family);
  return family;
}

function glyphTokensHTML(glyphs) {
  return glyphs.split(' ').map((t) => '<span>' + esc(t) + '</span>').join('');
}

// Draws page `page` from its glyph lines; false when a newer opening took over meanwhile. Throws when
// the glyph data or the page's font is missing, leaving the text in place.
async function renderQcfPage(body, page, seq) {
  const entry = typeof KLVR_QCF !== 'undefined' && KLVR_QCF.pages && KLVR_QCF.pages[page - 1];
  if (!entry || !entry.length) throw new Error('no glyph data for page ' + page);
  const family = await loadQcfFont(page);
  let basmala = null;
  try {
    basmala = { family: await loadQcfFont(1), glyphs: KLVR_QCF.pages[0][0][1].split(' ').slice(0, 4).join(' ') };
  } catch (e) {
    basmala = null;
  }
  if (seq !== pageSeq) return false;
  const before = {};
  const put = (line, html) => (before[line] = before[line] || []).push(html);
  for (const [start, surah] of (KLVR_QCF.starts && KLVR_QCF.starts[String(page)]) || []) {
    const plain = surah === 1 || surah === 9;
    put(plain ? start - 1 : start - 2, surahBandHTML(surah));
    if (!plain && basmala) {
      put(start - 1, '<div class="qcf-basmala" aria-hidden="true" style="font-family:\'' + basmala.family + '\'">' +
        glyphTokensHTML(basmala.glyphs) + '</div>');
    }
  }
  const listed = new Map(entry);
  let html = Object.keys(before).filter((l) => Number(l) < 1).sort((a, b) => a - b).map((l) => before[l].join('')).join('');
  for (let l = 1; l <= 15; l++) {
    if (before[l]) html += before[l].join('');
    if (listed.has(l)) {
      html += '<div class="qcf-line" aria-hidden="true" style="font-family:\'' + family + '\'">' + glyphTokensHTML(listed.get(l)) + '</div>';
    }
  }
  if (!html) throw new Error('empty glyph page ' + page);
  body.innerHTML = '<div class="qcf-page">' + html + '</div>' + pageSpokenHTML(page);
  body.classList.add('glyphs');
  fitQcfPage();
  if (page < PAGE_COUNT) loadQcfFont(page + 1).catch(() => {});
  return true;
}

// Fits the glyph lines of the page shown to the frame: the longest line fills the width, short lines
// are centred, no line wraps.
function fitQcfPage() {
  const body = $('#page-body');
  const lines = body ? $$('.qcf-line', body) : [];
  if (!lines.length || !body.clientWidth) return;
  const cs = getComputedStyle(body);
  const W = body.clientWidth - parseFloat(cs.paddingLeft) - parseFloat(cs.paddingRight);
  body.style.setProperty('--qcf-size', '20px');
  const widths = lines.map((line) => Array.from(line.children).reduce((w, t) => w + t.getBoundingClientRect().width, 0) / 20);
  const M = Math.max(...widths);
  if (!(M > 0)) return;
  const user = (S.quranFont || 1.65) * 16 * 1.02;
  const size = Math.max(13, Math.min(user, (W / M) * 0.995));
  body.style.setProperty('--qcf-size', size.toFixed(2) + 'px');
  lines.forEach((line, i) => {
    const n = line.children.length;
    const e = widths[i];
    line.classList.toggle('center', n < 2 || (e * size < 0.86 * W && (e + 0.18 * (n - 1)) * size < 0.98 * W));
  });
}

async function openPage(n) {
  const p = clampPage(n);
  const seq = ++pageSeq;
  curPage = p;
  go('page');
  rawStore.set(RAW_KEYS.lastPage, String(p));
  $('#page-label').textContent = toAr(p);
  refreshBookmarkIndicator();
  hideAyahBar('page-ayah-bar');
  const body = $('#page-body');
  body.classList.remove('glyphs');
  body.innerHTML = '<div class="muted">' + L('جارٍ تحميل الصفحة…', 'Loading page…') + '</div>';
  try {
    await loadFullQuran();
    if (seq !== pageSeq) return;
    body.innerHTML = pageTextHTML(p);
    try {
      if (!(await renderQcfPage(body, p, seq))) return;
    } catch (e) { /* the text stays: no glyph data or no font */ }
    if (seq !== pageSeq) return;
    const first = ayahByGlobal(pageAyahRange(p)[0]);
    window.__pageFirstSurah = first.surah;
    $('#page-head-surah').textContent = first.surahName;
    store.set(STORE_NAMES.lastPos, { surah: first.surah, ayah: first.ayah });
    $('#page-juz').textContent = isEn() ? 'Juz ' + first.juz : juzName(first.juz);
    setPickers('page', first.surah, first.juz);
  } catch (e) {
    if (seq === pageSeq) body.textContent = L('تعذّر تحميل الصفحة', 'Could not load the page.');
  }
}

// Bookmarks: named pins that stay on their page until the same name is pinned again.
const BOOKMARK_LABELS = [['🌿', 'ختمة'], ['🧠', 'حفظ'], ['🔁', 'مراجعة'], ['🌙', 'قيام']];
function readBookmarks() {
  const list = store.get(STORE_NAMES.bookmarks, []);
  if (!Array.isArray(list)) return [];
  return list.filter((b) => isRecord(b) && typeof b.label === 'string' && b.label !== '' &&
    Number.isInteger(b.page) && b.page >= 1 && b.page <= PAGE_COUNT);
}
function saveBookmarks(list) {
  store.set(STORE_NAMES.bookmarks, list);
}
function refreshBookmarkIndicator() {
  const el = $('#page-bookmark-indicator');
  if (!el) return;
  const here = readBookmarks().filter((b) => b.page === curPage).map((b) => b.label);
  el.textContent = here.length ? '🔖 ' + here.join(' · ') : '';
  el.classList.toggle('hidden', !here.length);
}
function pageSurahName(p) {
  return 'سورة ' + shortSurahName(ayahByGlobal(pageAyahRange(p)[0]).surah);
}
function pinBookmark(label) {
  const name = String(label || '').trim();
  if (!name) return;
  const rec = { label: name, page: curPage, surah: pageSurahName(curPage), updated: new Date().toISOString() };
  const list = readBookmarks();
  const at = list.findIndex((b) => b.label === name);
  if (at >= 0) list[at] = rec;
  else list.push(rec);
  saveBookmarks(list);
  $('#bookmark-labels').classList.add('hidden');
  setExpanded('page-mark', false);
  renderBookmarks();
  refreshBookmarkIndicator();
  toast('🔖 اتثبّت «' + name + '» عند صفحة ' + toArAlways(curPage) + ' — تصفح براحتك، العلامة مش هتتحرك غير لما تثبّتها بنفسك');
}
function renderBookmarks() {
  const panel = $('#bookmarks-panel');
  if (!panel) return;
  const list = readBookmarks().sort((a, b) => String(b.updated).localeCompare(String(a.updated)));
  const date = (iso) => {
    try {
      return new Date(iso).toLocaleDateString('ar-EG', { day: 'numeric', month: 'long', year: 'numeric' });
    } catch (e) {
      return '';
    }
  };
  const rows = list.map((b) => '<div class="bm-row"><button type="button" class="bm-open" data-bm-page="' + b.page + '">🔖 <b>' +
    esc(b.label) + '</b><span class="muted">' + esc(b.surah) + ' · ' + esc(date(b.updated)) + '</span><span class="chip">صفحة ' +
    toArAlways(b.page) + '</span></button><button type="button" data-bm-del="' + esc(b.label) + '" aria-label="حذف علامة ' +
    esc(b.label) + '">🗑</button></div>').join('');
  panel.innerHTML = '<h3>🔖 قراءاتي</h3><p class="muted">دي أماكن وقوفك المثبتة. دوس على أي علامة تكمل من عندها، وتصفحك بعدها حر تمامًا — ' +
    'العلامة ثابتة مكانها لحد ما تثبّتها انت من جديد.</p>' + (rows || '<p>لسه ما ثبّتش أي مكان. وانت بتقرأ، دوس «المزيد ← 🔖 ثبّت مكاني هنا» ' +
    'واختار اسم زي ختمة أو حفظ، وهتلاقي علامتك هنا ترجع لها وتكمل من عندها في أي وقت.</p>');
}
function renderPinPanel() {
  const panel = $('#bookmark-labels');
  panel.innerHTML = '<h3>🔖 ثبّت مكانك في صفحة ' + toArAlways(curPage) + ' (' + esc(pageSurahName(curPage)) + ')</h3>' +
    '<p class="muted">اختار اسم للعلامة. العلامة مش هتقفل عليك التصفح: تقدر تقلّب لقدام وورا براحتك، وهي مش هتتحرك غير لما تثبّتها بنفسك من جديد.</p>' +
    '<div class="btn-row">' + BOOKMARK_LABELS.map(([icon, name]) => '<button type="button" data-bm-pin="' + name + '">' + icon + ' ' + name + '</button>').join('') +
    '<button type="button" data-bm-custom>✏️ اسم مخصص</button><button type="button" data-bm-cancel>إلغاء</button></div>';
}
function setExpanded(id, open) {
  const b = document.getElementById(id);
  if (b) b.setAttribute('aria-expanded', String(!!open));
}

function applyMushafNight(on) {
  $('#mushaf-frame').classList.toggle('night', on);
  $('#mt-night').classList.toggle('on', on);
  $('#mt-night').setAttribute('aria-pressed', String(on));
}

function pageClick(ev) {
  const t = ev.target;
  const b = t.closest('button');
  if (!b) return;
  const id = b.id;
  if (id === 'page-prev') openPage(curPage - 1);
  else if (id === 'page-next') openPage(curPage + 1);
  else if (id === 'page-go') openPage($('#page-num').value || 1);
  else if (id === 'btn-page-mode') openPage(lastReadPage());
  else if (id === 'mt-listen') {
    // The whole recitation of the page's first surah, once, with the reader's surah reciter.
    const play = featureOp('playSurah');
    if (play) play(window.__pageFirstSurah, { once: true });
  } else if (id === 'mt-tafsir') {
    const f = $('#page-body .fayah');
    if (!f) {
      toast('افتح صفحة الأول');
      return;
    }
    f.click();
    setTimeout(() => {
      const tb = $('#page-ayah-bar [data-abar="tafsir"]');
      if (tb) tb.click();
    }, 60);
  } else if (id === 'mt-night') {
    const on = !$('#mushaf-frame').classList.contains('night');
    applyMushafNight(on);
    rawStore.set(RAW_KEYS.mushafNight, on ? '1' : '0');
  } else if (id === 'mt-search') {
    go('quran');
    setTimeout(() => { const i = $('#quran-search-input'); if (i) i.focus(); }, 80);
  } else if (id === 'mt-more') {
    const open = $('#mushaf-more').classList.toggle('hidden') === false;
    setExpanded('mt-more', open);
  } else if (id === 'mt-font-minus' || id === 'mt-font-plus') {
    setQuranFont((S.quranFont || 1.65) + (id === 'mt-font-plus' ? 0.15 : -0.15));
  } else if (id === 'page-mark') {
    $('#bookmarks-panel').classList.add('hidden');
    setExpanded('btn-bookmarks', false);
    renderPinPanel();
    const open = $('#bookmark-labels').classList.toggle('hidden') === false;
    setExpanded('page-mark', open);
  } else if (id === 'btn-bookmarks') {
    $('#bookmark-labels').classList.add('hidden');
    setExpanded('page-mark', false);
    renderBookmarks();
    const open = $('#bookmarks-panel').classList.toggle('hidden') === false;
    setExpanded('btn-bookmarks', open);
  } else if (b.hasAttribute('data-bm-pin')) pinBookmark(b.getAttribute('data-bm-pin'));
  else if (b.hasAttribute('data-bm-custom')) {
    const name = window.prompt('اكتب اسم العلامة:', '');
    if (name === null) return;
    if (!name.trim()) toast('اكتب اسم للعلامة الأول');
    else pinBookmark(name);
  } else if (b.hasAttribute('data-bm-cancel')) {
    $('#bookmark-labels').classList.add('hidden');
    setExpanded('page-mark', false);
  } else if (b.hasAttribute('data-bm-page')) {
    $('#bookmarks-panel').classList.add('hidden');
    setExpanded('btn-bookmarks', false);
    openPage(Number(b.getAttribute('data-bm-page')));
  } else if (b.hasAttribute('data-bm-del')) {
    const label = b.getAttribute('data-bm-del');
    if (!window.confirm('تحذف علامة «' + label + '»؟')) return;
    saveBookmarks(readBookmarks().filter((x) => x.label !== label));
    renderBookmarks();
    refreshBookmarkIndicator();
    toast('اتحذفت علامة «' + label + '»');
  }
}
document.addEventListener('click', pageClick);
document.addEventListener('change', (ev) => {
  const id = ev.target && ev.target.id;
  if (id === 'page-surah-select') openPage(SURAH_FIRST_PAGE[ev.target.value] || 1);
  else if (id === 'page-juz-select') openPage(JUZ_FIRST_PAGE[ev.target.value] || 1);
});

// Swipe on the frame: a mostly horizontal travel of more than 70 px turns the page (right: next).
function watchSwipe() {
  const frame = $('#mushaf-frame');
  if (!frame) return;
  let x0 = null;
  let y0 = 0;
  frame.addEventListener('touchstart', (ev) => {
    const t = ev.touches[0];
    x0 = t.clientX;
    y0 = t.clientY;
  }, { passive: true });
  frame.addEventListener('touchend', (ev) => {
    if (x0 === null) return;
    const t = ev.changedTouches[0];
    const dx = t.clientX - x0;
    const dy = t.clientY - y0;
    x0 = null;
    if (Math.abs(dx) > 70 && Math.abs(dx) > 1.6 * Math.abs(dy)) openPage(curPage + (dx > 0 ? 1 : -1));
  }, { passive: true });
}

let fitTimer = 0;
function pageViewStart() {
  applyMushafNight(rawStore.get(RAW_KEYS.mushafNight, '0') === '1');
  // Listening needs the audio player; without it the button is not offered.
  $('#mt-listen').classList.toggle('hidden', !featureOp('playSurah'));
  watchSwipe();
  window.addEventListener('resize', () => {
    clearTimeout(fitTimer);
    fitTimer = setTimeout(fitQcfPage, 120);
  });
  window.addEventListener('orientationchange', () => setTimeout(fitQcfPage, 250));
}

feature({
  name: 'page-view',
  views: { page: 'quran' },
  start: { at: 75, name: 'page view', later: true, run: pageViewStart },
  language: {
    at: 60,
    name: 'page view',
    run: () => { if ($('#view-page').classList.contains('active')) openPage(curPage); },
  },
  on: { layout: fitQcfPage },
  provides: { openPage },
  keys: { store: { bookmarks: 'bookmarks' }, raw: { mushafNight: 'klvr:mushafNight' } },
  a11y: {
    labels: {
      'page-surah-select': ['اختر السورة', 'Choose a surah'],
      'page-juz-select': ['اختر الجزء', 'Choose a juz'],
      'page-num': ['رقم الصفحة (١ – ٦٠٤)', 'Page number (1 – 604)'],
    },
  },
});
