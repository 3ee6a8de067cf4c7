// main module: the adhkar view (the Hisn al-Muslim chapters and the morning and evening sets) and the
// reader with its per-item counters, the progress bar and the day's completion keys.
const HISN_CATS = [
  [1, 'أذكار الاستيقاظ من النوم'], [8, 'الذكر قبل الوضوء'], [9, 'الذكر بعد الفراغ من الوضوء'],
  [10, 'الذكر عند الخروج من المنزل'], [11, 'الذكر عند دخول المنزل'], [12, 'دعاء الذهاب إلى المسجد'],
  [13, 'دعاء دخول المسجد'], [14, 'دعاء الخروج من المسجد'], [15, 'أذكار الأذان'],
  [25, 'الأذكار بعد السلام من الصلاة'], [26, 'دعاء صلاة الاستخارة'], [27, 'أذكار الصباح والمساء'],
  [28, 'أذكار النوم'], [32, 'دعاء قنوت الوتر'], [34, 'دعاء الهم والحزن'], [35, 'دعاء الكرب'],
  [41, 'دعاء قضاء الدين'], [49, 'الدعاء للمريض في عيادته'], [53, 'دعاء من أصيب بمصيبة'],
  [64, 'الدعاء إذا نزل المطر'], [68, 'الدعاء عند إفطار الصائم'], [69, 'الدعاء قبل الطعام'],
  [70, 'الدعاء عند الفراغ من الطعام'], [77, 'دعاء العطاس'], [82, 'دعاء الغضب'], [85, 'كفارة المجلس'],
  [95, 'دعاء الركوب'], [96, 'دعاء السفر'], [100, 'دعاء المسافر للمقيم'], [101, 'دعاء المقيم للمسافر'],
  [107, 'فضل الصلاة على النبي ﷺ'], [115, 'كيف يلبّي المحرم في الحج أو العمرة'],
  [117, 'الدعاء بين الركن اليماني والحجر الأسود'], [118, 'دعاء الوقوف على الصفا والمروة'],
  [119, 'الدعاء يوم عرفة'], [124, 'ما يقول من أحس وجعاً في جسده'], [129, 'الاستغفار والتوبة'],
  [130, 'فضل التسبيح والتحميد والتهليل والتكبير'], [132, 'من أنواع الخير والآداب الجامعة'],
];
const HISN_ALL_COUNT = 132;
const ADHKAR_SPECIAL = [
  ['morning', '🌅', ['أذكار الصباح', 'Morning Adhkar'], ['بعد الفجر — من حصن المسلم', 'After Fajr — from Hisn al-Muslim']],
  ['evening', '🌆', ['أذكار المساء', 'Evening Adhkar'], ['بعد العصر — من حصن المسلم', 'After Asr — from Hisn al-Muslim']],
  ['postprayer', '🤲', ['تسبيح بعد الصلاة (موجَّه)', 'After-Prayer Tasbih (guided)'],
    ['٣٣ سبحان الله + ٣٣ الحمد لله + ٣٤ الله أكبر', '33 Subhan Allah + 33 Alhamdulillah + 34 Allahu Akbar']],
];

// The open set: its items, the taps counted on each (index → taps) and its completion key.
let adhkarItems = [];
let adhkarCounts = {};
let adhkarKey = '';
let adhkarFinished = false;

const hisnCats = () => (typeof KLVR_ADHKAR !== 'undefined' && KLVR_ADHKAR && KLVR_ADHKAR.cats) || {};
const dhikrRepeat = (n) => (Number.isInteger(n) && n > 0 ? n : 1);

function adhkarRow(attrs, name, { icon = '', sub = '', chip = '', nameLang = '' } = {}) {
  const lang = nameLang ? ` lang="${nameLang}"` : '';
  return `<button type="button" class="list-row" ${attrs}>` +
    (icon ? `<span class="ic" aria-hidden="true">${icon}</span>` : '') +
    `<span class="grow"><b${lang}>${esc(name)}</b>${sub ? `<br><small class="muted">${esc(sub)}</small>` : ''}</span>` +
    chip + `<span class="chev" aria-hidden="true">${chev()}</span></button>`;
}

// The "done today" chips of the morning and evening rows, from today's day record.
function markAdhkarDone() {
  const rec = days[todayKey()];
  const done = (rec && isRecord(rec.adhkar)) ? rec.adhkar : {};
  $$('#adhkar-cats [data-adhkar-special]').forEach((row) => {
    const kind = row.getAttribute('data-adhkar-special');
    if (kind !== 'morning' && kind !== 'evening') return;
    const chip = row.querySelector('.adhkar-done-chip');
    if (done[kind] === true && !chip) {
      row.querySelector('.chev').insertAdjacentHTML('beforebegin',
        `<span class="chip adhkar-done-chip">${esc(L('✓ اتعملت النهاردة', '✓ Done today'))}</span>`);
    } else if (done[kind] !== true && chip) {
      chip.remove();
    }
  });
}

function renderAdhkarCats() {
  const box = document.getElementById('adhkar-cats');
  if (!box) return;
  const n = toAr(HISN_ALL_COUNT);
  const disputed = (typeof KLVR_UPDATE_DATA !== 'undefined' && KLVR_UPDATE_DATA.disputed &&
    Array.isArray(KLVR_UPDATE_DATA.disputed.items)) ? KLVR_UPDATE_DATA.disputed.items : [];
  const search = disputed.map((c) => [c.titleAr, c.identifyingTextAr].filter(Boolean).join(' ')).join(' ');
  box.innerHTML =
    ADHKAR_SPECIAL.map(([kind, icon, name, sub]) =>
      adhkarRow(`data-adhkar-special="${kind}"`, L(...name), { icon, sub: L(...sub) })).join('') +
    `<h2 class="section-title">${esc(L(`كل أقسام حصن المسلم (${n} قسماً)`, `All Hisn al-Muslim sections (${n})`))}</h2>` +
    HISN_CATS.map(([id, title]) => adhkarRow(`data-adhkar-cat="${id}"`, title, { nameLang: 'ar' })).join('') +
    adhkarRow('data-adhkar-cat="all"', L(`تصفّح كل الأقسام الـ${n}`, `Browse all ${n} sections`)) +
    adhkarRow(`data-tool="authenticity" data-search="${esc(search)}"`, L('أذكار يسأل عن ثبوتها', 'Adhkar Authenticity Notes'), {
      icon: '🔎',
      sub: L('بطاقات قصيرة تنسب كل حكم إلى قائله، من غير إلزام ولا ترجيح من التطبيق.', 'Currently in Arabic only.'),
    });
  markAdhkarDone();
}

function renderAllHisnCats() {
  const box = document.getElementById('adhkar-cats');
  if (!box) return;
  const cats = hisnCats();
  let html = adhkarRow('data-adhkar-back', L('‹ رجوع للأقسام الرئيسية', '‹ Back to main sections'));
  for (let id = 1; id <= HISN_ALL_COUNT; id++) {
    const c = cats[String(id)];
    if (c) html += adhkarRow(`data-adhkar-cat="${id}"`, String(c.t || ''), { nameLang: 'ar' });
  }
  box.innerHTML = html;
}

function openSpecialAdhkar(kind) {
  if (kind === 'postprayer') {
    go('tasbih');
    setTasbihMode('post');
    return;
  }
  if (kind !== 'morning' && kind !== 'evening') return;
  const me = (typeof KLVR_ADHKAR !== 'undefined' && KLVR_ADHKAR && Array.isArray(KLVR_ADHKAR.me)) ? KLVR_ADHKAR.me : [];
  const want = kind === 'morning' ? 1 : 2;
  const items = me.filter((e) => e && (e.type === 0 || e.type === want))
    .sort((a, b) => (a.order || 0) - (b.order || 0))
    .map((e) => ({
      text: String(e.content || ''),
      repeat: dhikrRepeat(e.count),
      fadl: e.fadl ? String(e.fadl) : '',
      source: e.source ? String(e.source) : 'حصن المسلم',
      gradeKey: 'me:' + e.order,
    }));
  showAdhkar(items, kind === 'morning' ? L('أذكار الصباح', 'Morning Adhkar') : L('أذكار المساء', 'Evening Adhkar'), kind);
}

function openHisnCategory(id) {
  if (String(id) === 'all') {
    renderAllHisnCats();
    return;
  }
  const key = String(id);
  const cat = /^\d+$/.test(key) ? hisnCats()[key] : null;
  if (!cat || !Array.isArray(cat.items)) {
    toast(L('هذا القسم غير متاح', 'This section is unavailable'));
    return;
  }
  const items = cat.items.map((e, i) => ({
    text: String((e && e[0]) || '').replace(/\s+/g, ' ').trim(),
    repeat: dhikrRepeat(e && e[1]),
    note: (e && typeof e[2] === 'string') ? e[2].replace(/\s+/g, ' ').trim() : '',
    gradeKey: 'hisn:' + key + ':' + i,
    catTitle: String(cat.t || ''),
  }));
  showAdhkar(items, String(cat.t || ''), 'hisn' + key);
}

function counterHtml(i) {
  const item = adhkarItems[i];
  const left = Math.max(0, item.repeat - (adhkarCounts[i] || 0));
  if (left === 0) return esc(L('✓ خلّصت الذكر ده — تقبّل الله', '✓ You finished this dhikr — may Allah accept it'));
  return esc(L('العدد: ', 'Count: ')) + `<span class="dleft" data-dhikr-left="${i}">${toAr(left)}</span>` +
    esc(L(' — دوس للعدّ', ' — tap to count'));
}

// Draws the open set's cards from the current counts (a language switch redraws them as they stand).
function drawAdhkarReader() {
  const body = document.getElementById('adhkar-body');
  if (!body) return;
  body.innerHTML = adhkarItems.map((item, i) => {
    const done = (adhkarCounts[i] || 0) >= item.repeat;
    return '<div class="dhikr-card">' +
      `<div class="dtext" lang="ar" dir="rtl">${esc(item.text)}</div>` +
      // The collection's instruction (when and how often), shown apart from what is recited.
      (item.note ? `<div class="dnote" lang="ar" dir="rtl">${esc(item.note)}</div>` : '') +
      (item.fadl ? `<div class="dfadl" lang="ar" dir="rtl">${esc(item.fadl)}</div>` : '') +
      KlvrUpdate.adhkarSourceHtml(item) +
      `<button type="button" class="counter-btn${done ? ' done' : ''}" data-dhikr-count="${i}">${counterHtml(i)}</button>` +
      `<div class="btn-row dhikr-actions"><button type="button" class="small" data-dhikr-share="${i}">${esc(L('🖼 مشاركة كصورة', '🖼 Share as image'))}</button></div>` +
      '</div>';
  }).join('');
}

function showAdhkar(items, title, key) {
  adhkarItems = Array.isArray(items) ? items : [];
  adhkarCounts = {};
  adhkarKey = key || '';
  adhkarFinished = false;
  const h = document.getElementById('adhkar-reader-title');
  if (h) h.textContent = title || L('الأذكار', 'Adhkar');
  drawAdhkarReader();
  renderAdhkarProgress();
  go('adhkar-reader');
}

function renderAdhkarProgress() {
  const total = adhkarItems.length;
  const done = adhkarItems.filter((it, i) => (adhkarCounts[i] || 0) >= it.repeat).length;
  const pct = total ? (done / total) * 100 : 0;
  const bar = document.getElementById('adhkar-progress');
  if (bar) bar.style.width = pct + '%';
  const track = document.getElementById('adhkar-progress-track');
  if (track) {
    track.setAttribute('aria-valuenow', String(Math.round(pct)));
    track.setAttribute('aria-label', L('تقدم الأذكار', 'Adhkar progress'));
  }
  const text = document.getElementById('adhkar-progress-text');
  if (text) {
    text.textContent = isEn() ? `You completed ${done} of ${total} adhkar` : `خلّصت ${toAr(done)} من ${toAr(total)} ذكر`;
  }
  // Finished items take no more taps, so the set completes once per opening; a redraw of a finished
  // set (a language switch) neither writes nor toasts again.
  if (total > 0 && done === total && !adhkarFinished) {
    adhkarFinished = true;
    if (adhkarKey) {
      dayRec().adhkar[adhkarKey] = true;
      saveDays();
      markAdhkarDone();
    }
    toast(L('تقبّل الله — خلّصت القسم كله ✓', 'May Allah accept it — you finished the whole section ✓'));
  }
}

// One tap on item i: counted only while the item is not finished.
function countDhikr(i) {
  const item = adhkarItems[i];
  if (!item) return;
  const c = adhkarCounts[i] || 0;
  if (c >= item.repeat) return;
  adhkarCounts[i] = c + 1;
  vibrate(15);
  const btn = $(`#adhkar-body [data-dhikr-count="${i}"]`);
  if (btn) {
    if (c + 1 >= item.repeat) {
      btn.classList.add('done');
      btn.innerHTML = counterHtml(i);
    } else {
      const left = btn.querySelector('[data-dhikr-left]');
      if (left) left.textContent = toAr(item.repeat - c - 1);
    }
  }
  renderAdhkarProgress();
}

function shareDhikr(i) {
  const item = adhkarItems[i];
  const share = featureOp('shareImage');
  if (!item) return;
  if (!share) {
    toast(L('المشاركة كصورة لسه مش متاحة في النسخة دي', 'Sharing as an image is not available in this version yet'));
    return;
  }
  share(item.text, L('من أذكار حصن المسلم', 'From the adhkar of Hisn al-Muslim'));
}

document.addEventListener('click', (ev) => {
  const t = ev.target;
  const count = t.closest('[data-dhikr-count]');
  if (count) {
    countDhikr(parseInt(count.getAttribute('data-dhikr-count'), 10));
    return;
  }
  const share = t.closest('[data-dhikr-share]');
  if (share) {
    shareDhikr(parseInt(share.getAttribute('data-dhikr-share'), 10));
    return;
  }
  const special = t.closest('[data-adhkar-special]');
  if (special) {
    openSpecialAdhkar(special.getAttribute('data-adhkar-special'));
    return;
  }
  if (t.closest('[data-adhkar-back]')) {
    renderAdhkarCats();
    return;
  }
  const cat = t.closest('[data-adhkar-cat], [data-ruqyah-hisn]');
  if (cat) openHisnCategory(cat.getAttribute('data-adhkar-cat') || cat.getAttribute('data-ruqyah-hisn'));
});

feature({
  name: 'adhkar',
  views: {
    // The chips follow today's record when the list is shown again (a set finished, a new day).
    adhkar: { tab: 'adhkar', show: markAdhkarDone },
    'adhkar-reader': 'adhkar',
  },
  start: { at: 20, name: 'adhkar list', later: true, run: renderAdhkarCats },
  language: {
    at: 20,
    name: 'adhkar list and reader',
    run: () => {
      renderAdhkarCats();
      if (!adhkarItems.length) return;
      // The morning and evening titles are the interface's; a chapter's title is the data set's.
      const h = document.getElementById('adhkar-reader-title');
      if (h && adhkarKey === 'morning') h.textContent = L('أذكار الصباح', 'Morning Adhkar');
      if (h && adhkarKey === 'evening') h.textContent = L('أذكار المساء', 'Evening Adhkar');
      drawAdhkarReader();
      renderAdhkarProgress();
    },
  },
  strings: {
    adhkarTitle: ['الأذكار والأدعية', 'Adhkar & Duas'],
    adhkarIntro: ['أقسام «حصن المسلم» والصباح والمساء — اختار القسم وعدّ مع العدّاد. المصدر بيظهر تحت كل ذكر بحدود ما اتحقق منه، وفي الآخر قسم معرفي صغير عن أذكار يُسأل عن ثبوتها.',
      'Hisn al-Muslim sections and morning/evening adhkar — pick a section and count along. The source is shown under each dhikr with the limits of what was verified.'],
    adhkarDefault: ['الأذكار', 'Adhkar'],
  },
  a11y: { live: ['adhkar-progress-text'] },
});
