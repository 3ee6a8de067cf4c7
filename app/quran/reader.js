// main module: the surah reader (view-reader) — openSurah, openJuz, the four reading modes, translation,
// tashkeel, night and focus modes, the ayah action bar and tafsir, the pickers and previous/next. The
// markup builders surahBandHTML and fayahHTML and the ayah bar are shared with the page view.
const TJ_COLORS = (() => {
  const m = {};
  const put = (codes, color) => codes.split('').forEach((c) => { m[c] = color; });
  put('qmauoep', '#c0392b');
  put('nwifv', '#2471a3');
  put('dg', '#7d3c98');
  put('hl', '#888');
  put('sbrt', '#1c7c4d');
  return Object.freeze(m);
})();
const TJ_OTHER = '#b8860b';

let curSurah = null;
let readerMode = 'read';
let showTrans = false;
let noTashkeel = false;
// Every opening, mode switch or juz view takes the next number; an answer that arrives for an older
// one writes nothing.
let readerSeq = 0;

const quranApi = (path) => KLVR_CONFIG.quranApi + path;

function shortSurahName(n) {
  const row = QD.meta[n - 1];
  return row ? row[0].replace(/^سُورَةُ /, '') : '';
}
function surahLabel(n) {
  return isEn() ? 'Surah ' + QD.meta[n - 1][1] : 'سورة ' + shortSurahName(n);
}
function ayahCaption(n, k) {
  return isEn() ? 'Surah ' + QD.meta[n - 1][1] + ' — Ayah ' + k : 'سورة ' + shortSurahName(n) + ' — الآية ' + toAr(k);
}
function revTypeLabel(t, en) {
  return t === 'Meccan' ? (en ? 'Meccan' : 'مكية') : (en ? 'Medinan' : 'مدنية');
}

// The credit the Tanzil text's licence asks for wherever the text is read: the source named, with a link.
function tanzilCreditHTML() {
  return '<p class="tanzil-credit">' + L('نص المصحف من ', 'Quran text from the ') +
    '<a href="https://tanzil.net" target="_blank" rel="noopener">' + L('مشروع تنزيل (tanzil.net)', 'Tanzil Project (tanzil.net)') +
    '</a>' + L(' — رخصة المشاع الإبداعي، النسبة ٣٫٠', ' — Creative Commons Attribution 3.0') + '</p>';
}

function surahBandHTML(num) {
  const n = Number(num);
  const row = QD.meta[n - 1];
  if (!row || !Number.isInteger(n)) return '';
  const juz = QD.surahs[n - 1][0][2];
  return '<div class="surah-head" lang="ar" dir="rtl">' +
    '<span class="medal"><small>آياتها</small><b>' + toArAlways(row[3]) + '</b></span>' +
    '<span class="band-title quran-font">' + esc(row[0]) + '</span>' +
    '<span class="medal"><small>رقمها</small><b>' + toArAlways(n) + '</b></span>' +
    '<span class="band-line">' + revTypeLabel(row[2], false) + ' — ترتيب النزول ' + toArAlways(REV_ORDER[String(n)]) +
    ' — ' + esc(juzName(juz).replace(/[0-9]/g, (d) => toArAlways(d))) + '</span></div>';
}

function fayahHTML(a, surahNum, surahName, barId, txt, isHTML) {
  const nis = a.numberInSurah;
  return '<span class="fayah" role="button" tabindex="0" id="ayah-' + surahNum + '-' + nis + '" data-global="' + a.number +
    '" data-nis="' + nis + '" data-surah="' + surahNum + '" data-sname="' + esc(surahName) + '" data-bar="' + barId + '">' +
    '<span class="ftext">' + (isHTML ? txt : esc(txt)) + '</span>' +
    (a.sajda ? '<span class="sajda-mark" title="سجدة تلاوة"> ۩</span>' : '') +
    ' <span class="anum">' + toArAlways(nis) + '</span></span>';
}

function bismillahHTML() {
  const text = bismillahText();
  return text ? '<div class="bismillah quran-text" lang="ar" dir="rtl">' + esc(text) + '</div>' : '';
}

function shownAyahText(a, n) {
  const t = cleanAyahText(a.text, n, a.numberInSurah - 1);
  return noTashkeel ? stripTashkeel(t) : t;
}

// Test mode: the 2nd, 5th, 8th … token of the shown text is hidden (pause marks are tokens too).
function hiddenWordsHTML(t) {
  return t.split(' ').map((tok, i) => (i > 0 && i % 3 === 1
    ? '<span class="word-hidden" role="button" tabindex="0" data-reveal-word="' + esc(tok) + '">؟؟؟</span>'
    : esc(tok))).join(' ');
}

function surahEndHTML(n) {
  return '<div class="surah-end">' + L('صدق الله العظيم — نهاية سورة ' + shortSurahName(n),
    'Allah the Almighty has spoken the truth — end of Surah ' + QD.meta[n - 1][1]) + '</div>';
}

const ayahOps = () => ({ play: featureOp('playAyah'), share: featureOp('shareImage') });

// A long surah in reading mode is written in two steps: its first pages at once, the rest in a
// task after the first frame (or at once when something needs every ayah), so the start of
// al-Baqara shows without waiting for the text of 48 pages.
const READER_FIRST_PAGES = 2;
let readerRest = null;
function flushReaderRest() {
  const rest = readerRest;
  readerRest = null;
  if (rest && rest.seq === readerSeq) rest.write();
}

function renderReader(surah, trans, whole) {
  const n = surah.number;
  const body = $('#reader-body');
  const lines = readerMode !== 'read' || !!trans;
  const sname = shortSurahName(n);
  const basm = n !== 1 && n !== 9 ? bismillahHTML() : '';
  readerRest = null;
  let html;
  let rest = null;
  if (!lines) {
    // One paragraph per mushaf page: a long surah is not one paragraph of hundreds of ayahs to
    // shape at once, and the pages off screen are laid out only when scrolled to.
    const pages = [];
    for (const a of surah.ayahs) {
      if (pages.length && pages[pages.length - 1].page === a.page) pages[pages.length - 1].ayahs.push(a);
      else pages.push({ page: a.page, ayahs: [a] });
    }
    const pagesHTML = (list) => list.map((p) => '<p class="ptext quran-text reader-page" lang="ar" dir="rtl" data-page="' + p.page + '">' +
      p.ayahs.map((a) => fayahHTML(a, n, sname, 'reader-ayah-bar', shownAyahText(a, n))).join(' ') + '</p>').join('');
    const first = whole ? pages.length : READER_FIRST_PAGES;
    if (pages.length > first) rest = () => pagesHTML(pages.slice(first)) + surahEndHTML(n);
    html = '<div class="page-ayahs">' + surahBandHTML(n) +
      '<div class="start-chip"><span class="chip">' + L('تبدأ من صفحة ', 'Starts on page ') + toAr(surah.ayahs[0].page) + '</span></div>' +
      basm + pagesHTML(pages.slice(0, first)) + (rest ? '' : surahEndHTML(n)) + '</div>';
  } else {
    const ops = ayahOps();
    const rows = surah.ayahs.map((a, i) => {
      const t = shownAyahText(a, n);
      const k = a.numberInSurah;
      const text = readerMode === 'test' ? hiddenWordsHTML(t) : esc(t);
      const tr = trans && typeof trans[i] === 'string' ? '<div class="transl" dir="ltr" lang="en">' + esc(trans[i]) + '</div>' : '';
      return '<div class="ayah' + (readerMode === 'memorize' ? ' masked' : '') + '" id="ayah-' + k + '" data-global="' + a.number + '">' +
        '<div class="atext quran-text" lang="ar" dir="rtl"' + (readerMode === 'test' ? '' : ' role="button" tabindex="0"') + '>' + text +
        (a.sajda ? '<span class="sajda-mark" title="سجدة تلاوة"> ۩</span>' : '') + ' <span class="anum">' + toArAlways(k) + '</span></div>' +
        '<div class="ayah-btns">' +
        (ops.play ? '<button type="button" data-ayah-play="' + a.number + '" title="اسمع الآية">🔊</button>' +
          '<button type="button" data-ayah-repeat="' + a.number + '" title="كرّر الآية للحفظ">🔁</button>' : '') +
        (ops.share ? '<button type="button" data-ayah-share="' + k + '" title="مشاركة كصورة">🖼</button>' : '') +
        '<button type="button" data-ayah-pos="' + k + '" title="وصلت هنا">🔖</button>' +
        (readerMode === 'memorize' ? '<button type="button" data-ayah-reveal="' + k + '" title="أظهر الآية">👁</button>' : '') +
        '</div><div class="tafsir hidden" lang="ar" dir="rtl"></div>' + tr + '</div>';
    }).join('');
    html = surahBandHTML(n) + basm + '<div class="card ayah-list">' + rows + '</div>' + surahEndHTML(n);
  }
  body.innerHTML = html + tanzilCreditHTML();
  setReaderBadge(!lines);
  if (rest) {
    const box = body.querySelector('.page-ayahs');
    readerRest = { seq: readerSeq, write: () => box.insertAdjacentHTML('beforeend', rest()) };
    requestAnimationFrame(() => setTimeout(flushReaderRest, 0));
  }
}

function parseTajweed(text) {
  const s = String(text === undefined || text === null ? '' : text);
  let out = '';
  let pos = 0;
  for (;;) {
    const a = s.indexOf('[', pos);
    if (a < 0) return out + esc(s.slice(pos));
    out += esc(s.slice(pos, a));
    const b = s.indexOf('[', a + 1);
    if (b < 0) return out + esc(s.slice(a));
    const code = s.slice(a + 1, b).split(':')[0];
    const c = s.indexOf(']', b + 1);
    if (c < 0) return out + esc(s.slice(a));
    const color = Object.prototype.hasOwnProperty.call(TJ_COLORS, code) ? TJ_COLORS[code] : TJ_OTHER;
    out += '<span class="tj" style="color:' + color + '">' + esc(s.slice(b + 1, c)) + '</span>';
    pos = c + 1;
  }
}

const TJ_LEGEND = [['#c0392b', 'قلقلة ومدّ واجب'], ['#2471a3', 'إخفاء وغُنّة'], ['#7d3c98', 'إدغام'], ['#888', 'همزة وصل ولام شمسية (لا تُنطق)']];

async function renderTajweed(seqGiven) {
  const seq = seqGiven || ++readerSeq;
  const body = $('#reader-body');
  const n = curSurah;
  body.innerHTML = '<div class="card muted">جارٍ تحميل مصحف التجويد…</div>';
  try {
    if (!n) throw new Error('no surah');
    const res = await fetchJSON(quranApi('/v1/surah/' + n + '/quran-tajweed'), 'tajweed:' + n);
    if (seq !== readerSeq) return;
    const ayahs = res && res.data && res.data.ayahs;
    if (!Array.isArray(ayahs) || !ayahs.length) throw new Error('no ayahs');
    const sname = shortSurahName(n);
    const legend = TJ_LEGEND.map(([c, name]) => '<span class="tj-key"><i style="background:' + c + '"></i>' + name + '</span>').join(' · ');
    const text = ayahs.map((a) => fayahHTML({ number: Number(a.number) | 0, numberInSurah: Number(a.numberInSurah) | 0, sajda: false },
      n, sname, 'reader-ayah-bar', parseTajweed(a.text), true)).join(' ');
    body.innerHTML = '<div class="card tj-legend" lang="ar" dir="rtl">ألوان أحكام التجويد كما وردت مشفّرة في بيانات مصحف التجويد (AlQuran Cloud): ' +
      legend + '</div><div class="page-ayahs">' + surahBandHTML(n) + '<p class="ptext quran-text" lang="ar" dir="rtl">' + text + '</p></div>' +
      tanzilCreditHTML();
    setBadgeState('tajweed');
  } catch (e) {
    if (seq === readerSeq) body.innerHTML = '<div class="card">تعذّر تحميل مصحف التجويد.</div>';
  }
}

const BADGES = {
  read: ['📖 وضع القراءة — نص متصل (صفحة مصحف مطبوعة)', '📖 Reading mode — continuous text (printed mushaf page)'],
  tajweed: ['🎨 وضع التجويد — نص متصل ملوّن', '🎨 Tajweed mode — continuous colored text'],
  memorize: ['🧠 وضع الحفظ — كل آية في سطر', '🧠 Memorization mode — one ayah per line'],
  test: ['📝 وضع اختبار الحفظ — كل آية في سطر', '📝 Memorization test — one ayah per line'],
  trans: ['🌐 وضع الترجمة — كل آية في سطر', '🌐 Translation mode — one ayah per line'],
};
let badgeState = 'read';
function setBadgeState(state) {
  badgeState = state;
  const el = $('#reader-mode-badge-text');
  if (el) el.textContent = L(...BADGES[state]);
  const back = $('#reader-back-to-read');
  if (back) back.classList.toggle('hidden', state === 'read');
}
function setReaderBadge(forceRead) {
  if (forceRead || (readerMode === 'read' && !showTrans)) setBadgeState('read');
  else if (readerMode === 'read') setBadgeState('trans');
  else setBadgeState(readerMode);
}

// The English translation of a surah, one text per ayah (null when it cannot be had).
async function surahTranslation(n) {
  try {
    const res = await fetchJSON(quranApi('/v1/surah/' + n + '/en.sahih'), 'surah-en:' + n);
    const ayahs = res && res.data && res.data.ayahs;
    if (!Array.isArray(ayahs) || !ayahs.length) return null;
    return ayahs.map((a) => (a && typeof a.text === 'string' ? a.text : ''));
  } catch (e) {
    return null;
  }
}

function fillSurahCard(s) {
  const card = $('#surah-info-card');
  if (!card) return;
  const en = isEn();
  const chip = (k, v) => '<span class="chip">' + k + ': ' + v + '</span>';
  card.innerHTML = '<h3>' + L('بطاقة السورة', 'Surah Card') + '</h3><div class="chips">' +
    chip(L('النوع', 'Type'), revTypeLabel(s.revelationType, en)) + ' ' +
    chip(L('عدد الآيات', 'Ayahs'), toAr(s.numberOfAyahs)) + ' ' +
    chip(L('ترتيب النزول', 'Revelation order'), toAr(REV_ORDER[String(s.number)])) + ' ' +
    chip(L('رقمها في المصحف', 'Mushaf number'), toAr(s.number)) + '</div>' +
    '<p class="muted">' + L('بيانات النزول من Tanzil، والنص العثماني من AlQuran Cloud.', 'Revelation data from Tanzil; the Uthmani text from AlQuran Cloud.') + '</p>';
}

// The surah and juz pickers of the reader and the page view hold only their current choice
// until the user reaches for one (pointer, focus or key), which fills it with every choice once:
// 144 options styled and measured on each opening of the reader cost more than its first page.
const surahOptionLabel = (n) => esc(isEn() ? n + '. ' + QD.meta[n - 1][1] : 'سورة ' + shortSurahName(n));
const juzOptionLabel = (n) => (isEn() ? 'Juz ' + JUZ_NAMES_EN[n - 1] : 'الجزء ' + JUZ_NAMES[n - 1]);
const PICKERS = { 'surah-select': [() => QD.meta.length, surahOptionLabel], 'juz-select': [() => 30, juzOptionLabel] };
function pickerKind(sel) {
  const m = sel && /^(reader|page)-(surah-select|juz-select)$/.exec(sel.id);
  return m ? PICKERS[m[2]] : null;
}
function optionsHTML(label, from, to) {
  let html = '';
  for (let n = from; n <= to; n++) html += '<option value="' + n + '">' + label(n) + '</option>';
  return html;
}
// Fills a picker with every choice, keeping the chosen one.
function fillPicker(sel) {
  const kind = pickerKind(sel);
  if (!kind) return;
  const keep = sel.value;
  sel.innerHTML = optionsHTML(kind[1], 1, kind[0]());
  sel.dataset.filled = '1';
  if (keep) sel.value = keep;
}
// Shows `n` as a picker's choice: selected among all when it is filled, else as its only option.
function showPickerChoice(sel, n) {
  const kind = pickerKind(sel);
  if (!kind || !(n >= 1 && n <= kind[0]())) return;
  if (sel.dataset.filled) sel.value = String(n);
  else sel.innerHTML = optionsHTML(kind[1], n, n);
}
// After a language change: filled pickers are filled again, the others relabel their choice.
function fillPickers() {
  ['reader', 'page'].forEach((v) => ['surah-select', 'juz-select'].forEach((k) => {
    const sel = $('#' + v + '-' + k);
    if (!sel) return;
    if (sel.dataset.filled) fillPicker(sel);
    else showPickerChoice(sel, Number(sel.value) || 1);
  }));
}
function setPickers(prefix, surah, juz) {
  showPickerChoice($('#' + prefix + '-surah-select'), Number(surah));
  showPickerChoice($('#' + prefix + '-juz-select'), Number(juz));
}
['pointerdown', 'focusin', 'keydown'].forEach((type) => document.addEventListener(type, (ev) => {
  const sel = ev.target;
  if (sel && sel.tagName === 'SELECT' && !sel.dataset.filled && pickerKind(sel)) fillPicker(sel);
}, true));

function scrollToAyah(n, k, continuous) {
  flushReaderRest();
  const el = continuous ? document.getElementById('ayah-' + n + '-' + k) : document.getElementById('ayah-' + k);
  if (!el) return;
  el.scrollIntoView({ block: 'center' });
  if (continuous) selectFayah(el);
}

async function openSurah(num, ayahToScroll) {
  // The reader's own start step first: the surah is written into the view before go() shows it.
  runLaterSteps();
  const n = Number(num);
  const seq = ++readerSeq;
  curSurah = n;
  const body = $('#reader-body');
  hideAyahBar('reader-ayah-bar');
  // The text from the document is written before the view is shown, so that showing it (and
  // focusing its heading) lays the page out once, with the surah in it.
  let shown = false;
  const show = () => { if (!shown) { shown = true; go('reader'); } };
  try {
    const surah = localSurah(n);
    if (!surah) throw new Error('no surah ' + num);
    $('#reader-title').textContent = surahLabel(n);
    fillSurahCard(surah);
    if (!showTrans && readerMode !== 'tajweed') {
      renderReader(surah, null, !!Number(ayahToScroll));
      show();
    } else {
      body.innerHTML = '<div class="card muted">' + L('جارٍ تحميل السورة…', 'Loading surah…') + '</div>';
      show();
      let trans = null;
      if (showTrans) {
        trans = await surahTranslation(n);
        if (seq !== readerSeq) return;
      }
      if (readerMode === 'tajweed') await renderTajweed(seq);
      else renderReader(surah, trans);
    }
    if (seq !== readerSeq) return;
    store.set(STORE_NAMES.lastPos, { surah: n, ayah: 1 });
    setPickers('reader', n, surah.ayahs[0].juz);
    const k = Number(ayahToScroll);
    if (k) {
      const continuous = !!$('#reader-body .fayah');
      setTimeout(() => { if (seq === readerSeq) scrollToAyah(n, k, continuous); }, 80);
    }
  } catch (e) {
    if (seq === readerSeq) body.innerHTML = '<div class="card">' + L('حدثت مشكلة في عرض السورة — حاول مرة تانية.', 'Something went wrong showing the surah — please try again.') + '</div>';
    show();
  }
}

function openJuz(juz) {
  const j = Number(juz);
  ++readerSeq;
  go('reader');
  const body = $('#reader-body');
  $('#reader-title').textContent = isEn() ? 'Juz ' + j : 'الجزء ' + toArAlways(j);
  const card = $('#surah-info-card');
  if (card) {
    card.innerHTML = '<h3>' + (isEn() ? 'Juz ' + j + ' of the Mushaf' : 'الجزء ' + toArAlways(j) + ' من المصحف') + '</h3><p class="muted">' +
      L('ورد اليوم من ختمة الـ٣٠ يوماً.', "Today's wird from the 30-day khatmah.") + '</p>';
  }
  body.innerHTML = '<div class="card muted">' + L('جارٍ تحميل الجزء…', 'Loading the juz…') + '</div>';
  hideAyahBar('reader-ayah-bar');
  try {
    let html = '';
    let open = false;
    let last = 0;
    let first = 0;
    for (let s = 1; s <= QD.meta.length; s++) {
      const list = QD.surahs[s - 1];
      for (let k = 1; k <= list.length; k++) {
        if (list[k - 1][2] !== j) continue;
        if (!first) first = s;
        if (s !== last) {
          if (open) html += '</p>';
          if (k === 1) html += surahBandHTML(s) + (s !== 1 && s !== 9 ? bismillahHTML() : '');
          html += '<p class="ptext quran-text" lang="ar" dir="rtl">';
          open = true;
          last = s;
        }
        const a = ayahRecord(s, k);
        html += fayahHTML(a, s, shortSurahName(s), 'reader-ayah-bar', cleanAyahText(a.text, s, k - 1)) + ' ';
      }
    }
    if (!open) throw new Error('empty juz');
    body.innerHTML = '<div class="page-ayahs">' + html + '</p></div>' + tanzilCreditHTML();
    setReaderBadge(true);
    setPickers('reader', first, j);
  } catch (e) {
    body.innerHTML = '<div class="card">' + L('تعذّر تحميل الجزء.', 'Could not load the juz.') + '</div>';
  }
}

// The ayah action bar (one in the reader, one in the page view).
function ayahBarHTML() {
  const ops = ayahOps();
  const b = (act, ar, en) => '<button type="button" data-abar="' + act + '">' + L(ar, en) + '</button>';
  return '<div class="abar-head"><b data-abar-title></b><button type="button" data-abar="close" aria-label="' +
    L('إغلاق أزرار الآية', 'Close the ayah actions') + '">✕</button></div><div class="abar-btns">' +
    (ops.play ? b('play', '🔊 استمع', '🔊 Listen') + b('repeat', '🔁 كرّر', '🔁 Repeat') : '') +
    (ops.share ? b('share', '🖼 شارك كصورة', '🖼 Share as image') : '') +
    b('pos', '🔖 احفظ', '🔖 Save') + b('tafsir', '📖 التفسير', '📖 Tafsir') +
    '</div><div data-abar-tafsir class="abar-tafsir hidden" lang="ar" dir="rtl"></div>';
}
const ayahBarSel = {};
function drawAyahBars() {
  ['reader-ayah-bar', 'page-ayah-bar'].forEach((id) => {
    const bar = document.getElementById(id);
    if (!bar) return;
    bar.innerHTML = ayahBarHTML();
    const sel = ayahBarSel[id];
    if (sel) bar.querySelector('[data-abar-title]').textContent = ayahCaption(sel.surah, sel.nis);
  });
}
function showAyahBar(barId, info) {
  const bar = document.getElementById(barId);
  if (!bar) return;
  if (!bar.firstChild) bar.innerHTML = ayahBarHTML();
  ayahBarSel[barId] = info;
  bar.querySelector('[data-abar-title]').textContent = ayahCaption(info.surah, info.nis);
  const box = bar.querySelector('[data-abar-tafsir]');
  box.innerHTML = '';
  box.classList.add('hidden');
  bar.classList.remove('hidden');
}
function hideAyahBar(barId) {
  const bar = document.getElementById(barId);
  if (bar) bar.classList.add('hidden');
  delete ayahBarSel[barId];
  $$('.fayah.sel').forEach((f) => f.classList.remove('sel'));
}
function selectFayah(f) {
  $$('.fayah.sel').forEach((x) => x.classList.remove('sel'));
  f.classList.add('sel');
  const t = f.querySelector('.ftext');
  showAyahBar(f.getAttribute('data-bar'), {
    global: Number(f.getAttribute('data-global')),
    nis: Number(f.getAttribute('data-nis')),
    surah: Number(f.getAttribute('data-surah')),
    sname: f.getAttribute('data-sname'),
    text: t ? t.textContent.trim() : '',
  });
}

async function tafsirInto(box, g, en) {
  box.innerHTML = esc(en ? 'Loading tafsir…' : 'جارٍ تحميل التفسير…');
  try {
    const res = await fetchJSON(quranApi('/v1/ayah/' + g + '/ar.muyassar'), 'tafsir:' + g);
    const text = res && res.data && res.data.text;
    if (typeof text !== 'string' || !text) throw new Error('no tafsir');
    box.innerHTML = '<b>' + (en ? 'Simplified Tafsir (Arabic):' : 'التفسير الميسّر:') + '</b> <span lang="ar">' + esc(text) + '</span>';
  } catch (e) {
    box.textContent = en ? 'Could not load the tafsir.' : 'تعذّر تحميل التفسير.';
  }
}

function playAyahOp(g, times) {
  const play = featureOp('playAyah');
  if (!play) return;
  if (times > 1) toast(L('تكرار الآية ٣ مرات للحفظ', 'Repeating the ayah 3 times for memorization'));
  play(g, times);
}
function shareAyahOp(text, n, k) {
  const share = featureOp('shareImage');
  if (!share) return;
  share(text, ayahCaption(n, k), toArAlways(k));
}

function ayahBarAction(bar, act) {
  const sel = ayahBarSel[bar.id];
  if (act === 'close') {
    hideAyahBar(bar.id);
    return;
  }
  if (!sel) return;
  if (act === 'play') playAyahOp(sel.global, 1);
  else if (act === 'repeat') playAyahOp(sel.global, 3);
  else if (act === 'share') shareAyahOp(sel.text, sel.surah, sel.nis);
  else if (act === 'pos') {
    store.set(STORE_NAMES.lastPos, { surah: sel.surah, ayah: sel.nis });
    toast(isEn() ? 'Bookmarked: Surah ' + QD.meta[sel.surah - 1][1] + ' — Ayah ' + sel.nis
      : 'اتحفظت الآية في العلامات: سورة ' + shortSurahName(sel.surah) + ' — الآية ' + toAr(sel.nis));
  } else if (act === 'tafsir') {
    const box = bar.querySelector('[data-abar-tafsir]');
    if (!box.classList.contains('hidden')) {
      box.classList.add('hidden');
      return;
    }
    box.classList.remove('hidden');
    tafsirInto(box, sel.global, isEn());
  }
}

function reopenSurah() {
  if (curSurah) openSurah(curSurah);
}

function setReaderMode(mode) {
  readerMode = mode;
  $$('#reader-mode-seg [data-rmode]').forEach((b) => b.classList.toggle('active', b.getAttribute('data-rmode') === mode));
}

function labelReaderButtons() {
  const t = $('#toggle-tashkeel');
  if (t) t.textContent = noTashkeel ? L('بالتشكيل', 'With Tashkeel') : L('بدون تشكيل', 'Without Tashkeel');
  const o = $('#reader-options-toggle');
  if (o) {
    const open = o.getAttribute('aria-expanded') === 'true';
    o.textContent = open ? L('✕ إخفاء الخيارات', '✕ Hide Options') : L('⚙ خيارات القارئ', '⚙ Reader Options');
  }
  const night = $('#btn-night-read');
  if (night) night.textContent = effectiveTheme() === 'light' ? L('🌙 ليلي', '🌙 Dark') : L('☀️ نهاري', '☀️ Light');
  const k = $('#reader-khushu');
  if (k) k.title = L('وضع الخشوع', 'Focus mode');
  setBadgeState(badgeState);
}

function readerClick(ev) {
  const t = ev.target;
  const bar = t.closest('.ayah-bar');
  const abar = t.closest('[data-abar]');
  if (abar && bar) {
    ayahBarAction(bar, abar.getAttribute('data-abar'));
    return;
  }
  const f = t.closest('.fayah');
  if (f && !bar) {
    selectFayah(f);
    return;
  }
  const hidden = t.closest('.word-hidden');
  if (hidden) {
    hidden.replaceWith(document.createTextNode(hidden.getAttribute('data-reveal-word')));
    return;
  }
  const at = t.closest('[data-open-surah-at]');
  if (at) {
    const [s, k] = at.getAttribute('data-open-surah-at').split(':').map(Number);
    openSurah(s, k);
    return;
  }
  const os = t.closest('[data-open-surah]');
  if (os) {
    openSurah(Number(os.getAttribute('data-open-surah')));
    return;
  }
  const line = t.closest('#reader-body .ayah');
  if (line) {
    const k = Number(line.id.slice(6));
    const g = Number(line.getAttribute('data-global'));
    const btn = t.closest('button');
    if (!btn && t.closest('.atext')) {
      const box = line.querySelector('.tafsir');
      box.classList.toggle('hidden');
      if (!box.classList.contains('hidden')) tafsirInto(box, g, false);
    } else if (btn && btn.hasAttribute('data-ayah-play')) playAyahOp(g, 1);
    else if (btn && btn.hasAttribute('data-ayah-repeat')) playAyahOp(g, 3);
    else if (btn && btn.hasAttribute('data-ayah-share')) {
      const txt = line.querySelector('.atext').cloneNode(true);
      txt.querySelectorAll('.anum, .sajda-mark').forEach((x) => x.remove());
      shareAyahOp(txt.textContent.trim(), curSurah, k);
    } else if (btn && btn.hasAttribute('data-ayah-pos')) {
      store.set(STORE_NAMES.lastPos, { surah: curSurah, ayah: k });
      toast(isEn() ? 'Position marked: Surah ' + curSurah + ', Ayah ' + k
        : 'اتعلّم موضعك: سورة ' + toArAlways(curSurah) + ' آية ' + toArAlways(k));
    } else if (btn && btn.hasAttribute('data-ayah-reveal')) line.classList.toggle('masked');
    return;
  }
  const id = t.closest('button') && t.closest('button').id;
  const rm = t.closest('[data-rmode]');
  if (rm) {
    setReaderMode(rm.getAttribute('data-rmode'));
    if (readerMode === 'tajweed') renderTajweed();
    else reopenSurah();
  } else if (id === 'reader-back-to-read') {
    setReaderMode('read');
    showTrans = false;
    if (curSurah) reopenSurah();
    else setReaderBadge(true);
  } else if (id === 'play-surah-audio') {
    // The open surah's whole recitation with the chosen reciter, then the following surahs.
    const play = featureOp('playSurah');
    if (play && curSurah) play(curSurah);
  } else if (id === 'reader-options-toggle') {
    const open = $('#reader-options').classList.toggle('hidden') === false;
    t.closest('button').setAttribute('aria-expanded', String(open));
    labelReaderButtons();
  } else if (id === 'toggle-tashkeel') {
    noTashkeel = !noTashkeel;
    labelReaderButtons();
    if (readerMode !== 'tajweed') reopenSurah();
  } else if (id === 'toggle-translation') {
    showTrans = !showTrans;
    reopenSurah();
  } else if (id === 'font-minus' || id === 'font-plus') {
    setQuranFont((S.quranFont || 1.65) + (id === 'font-plus' ? 0.15 : -0.15));
  } else if (id === 'btn-night-read') {
    toggleLightDark();
  } else if (id === 'reader-khushu') {
    const on = document.body.classList.toggle('focus-mode');
    toast(on ? L('وضع الخشوع — دوس على 🧘 تاني للخروج', 'Focus mode — tap 🧘 again to exit') : L('خرجت من وضع الخشوع', 'Exited focus mode'));
  } else if (id === 'reader-prev') {
    if (curSurah > 1) openSurah(curSurah - 1);
  } else if (id === 'reader-next') {
    if (curSurah && curSurah < 114) openSurah(curSurah + 1);
  } else if (id === 'reader-mark-pos') {
    if (!curSurah) return;
    store.set(STORE_NAMES.lastPos, { surah: curSurah, ayah: 1 });
    toast(L('اتعلّم موضعك عند بداية هذه السورة', 'Your position was marked at the start of this surah'));
  }
}
document.addEventListener('click', readerClick);
document.addEventListener('change', (ev) => {
  const id = ev.target && ev.target.id;
  if (id === 'reader-surah-select') openSurah(Number(ev.target.value));
  else if (id === 'reader-juz-select') openJuz(Number(ev.target.value));
});

function readerLanguage() {
  fillPickers();
  drawAyahBars();
  labelReaderButtons();
  if ($('#view-reader').classList.contains('active') && curSurah) reopenSurah();
}

feature({
  name: 'reader',
  views: { reader: 'quran' },
  start: { at: 70, name: 'reader', later: true, run: () => { fillPickers(); drawAyahBars(); labelReaderButtons(); setReaderBadge(true); } },
  language: { at: 60, name: 'reader', run: readerLanguage },
  on: { theme: labelReaderButtons },
  provides: { openSurah },
  keys: { store: { lastPos: 'lastPos' } },
  strings: { readerTitle: ['القارئ', 'Reader'] },
  a11y: {
    labels: {
      'reader-khushu': ['وضع الخشوع', 'Focus mode'],
      'font-minus': ['أ− تصغير خط المصحف', 'A− Decrease Mushaf font'],
      'font-plus': ['أ+ تكبير خط المصحف', 'A+ Increase Mushaf font'],
      'reader-surah-select': ['اختر السورة', 'Choose a surah'],
      'reader-juz-select': ['اختر الجزء', 'Choose a juz'],
    },
    groups: { 'reader-mode-seg': ['وضع القارئ', 'Reader mode'] },
    keys: ['.fayah', '.word-hidden', '.atext[role="button"]'],
  },
});
