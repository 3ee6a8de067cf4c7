// klvr-v200-logic module: the simplified-text card of the Quran view (Arabic only) — a search of the
// simplified script whose every hit is shown beside the Uthmani text of the same ayah.
klvrLayer('klvr-v200-logic', function () {
  function ensureCard() {
    var list = document.getElementById('surah-list');
    if (!document.getElementById('view-quran') || !list || document.getElementById('v200-quran')) return;
    var card = document.createElement('div');
    card.id = 'v200-quran';
    card.className = 'card';
    card.setAttribute('lang', 'ar');
    card.setAttribute('dir', 'rtl');
    card.innerHTML = '<h3>📖 النص المبسط ومقارنة الآيات</h3><p class="muted">ابحث من غير تشكيل أو همزات، وشوف الآية بالرسم المبسط ' +
      'وجنبها الرسم العثماني. النص المبسط من AlQuran Cloud (quran-simple)، والعثماني من بيانات كلفارا الحالية.</p>' +
      '<input type="search" id="v200-q" placeholder="اكتب كلمة أو جزء آية…" aria-label="اكتب كلمة أو جزء آية…">' +
      '<div class="btn-row"><button type="button" id="v200-search">🔍 بحث ومقارنة</button></div>' +
      '<div id="v200-results" role="status" aria-live="polite"></div>';
    list.parentNode.insertBefore(card, list);
  }

  function search() {
    var box = document.getElementById('v200-results');
    var input = document.getElementById('v200-q');
    if (!box || !input) return;
    var q = KLVR_CORE.cardNorm(String(input.value || ''));
    if (q.length < 2) {
      box.innerHTML = '<p>اكتب كلمتين على الأقل أو كلمة واضحة.</p>';
      return;
    }
    var hits = quranSearch('simple', q, CARD_SEARCH_LIMIT);
    if (!hits.length) {
      box.innerHTML = '<p>لا نتائج.</p>';
      return;
    }
    var html = '<p class="v200-count">النتائج: ' + toArAlways(hits.length) + (hits.length >= CARD_SEARCH_LIMIT ? '+' : '') + '</p>';
    hits.forEach(function (ref) {
      var s = ref[0];
      var k = ref[1];
      var simple = (KLVR_SIMPLE[s - 1] && KLVR_SIMPLE[s - 1][k - 1]) || '';
      var uth = (QD.surahs[s - 1] && QD.surahs[s - 1][k - 1] && QD.surahs[s - 1][k - 1][0]) || '';
      var title = (QD.meta[s - 1] && QD.meta[s - 1][0]) || '';
      html += '<div class="v200-box"><span class="chip">' + esc(title) + ' — آية ' + toArAlways(k) + '</span>' +
        '<div class="v200-cols"><div><b>الرسم المبسط</b><div class="quran-text">' + esc(simple) + '</div></div>' +
        '<div><b>الرسم العثماني</b><div class="quran-text">' + esc(uth) + '</div></div></div>' +
        '<button type="button" data-open-surah-at="' + s + ':' + k + '">افتح في المصحف</button></div>';
    });
    box.innerHTML = html;
  }

  document.addEventListener('click', function (ev) {
    if (ev.target.closest && ev.target.closest('#v200-search')) search();
  });
  document.addEventListener('keydown', function (ev) {
    if (ev.key === 'Enter' && ev.target && ev.target.id === 'v200-q') search();
  });
  // The card stands in the Quran view, which the first screen does not show.
  feature({ name: 'simple-card', start: { at: 30, name: 'simplified-text card', later: true, run: ensureCard } });
});
