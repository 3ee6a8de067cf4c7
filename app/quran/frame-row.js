// klvr-v190-logic module: the reading settings of the mushaf frame (Arabic only) — the frame style and
// the font size, made before the frame when the page view is first prepared, then kept in place every
// 4 s and after document changes.
klvrLayer('klvr-v190-logic', function () {
  var STYLES = [['none', 'بدون'], ['double', 'مملوكي'], ['groove', 'عثماني'], ['ridge', 'زمردي'], ['solid', 'عاجي']];

  function applyFrame(style) {
    var frame = document.getElementById('mushaf-frame');
    if (!frame) return;
    var ok = STYLES.some(function (s) { return s[0] === style; });
    if (!ok) return;
    frame.style.borderStyle = style;
    frame.style.borderWidth = style === 'none' ? '0' : '10px';
    frame.style.borderColor = '#0f5b4e';
    document.querySelectorAll('#m190-frame [data-f]').forEach(function (b) {
      b.setAttribute('aria-pressed', String(b.getAttribute('data-f') === style));
    });
  }

  function row() {
    var frame = document.getElementById('mushaf-frame');
    if (!frame || document.getElementById('m190-frame')) return;
    var el = document.createElement('div');
    el.id = 'm190-frame';
    el.className = 'm190-frame';
    el.setAttribute('lang', 'ar');
    el.setAttribute('dir', 'rtl');
    el.innerHTML = '<span>إطار الصفحة:</span>' + STYLES.map(function (s) {
      return '<button type="button" data-f="' + s[0] + '">' + s[1] + '</button>';
    }).join('') + '<span>حجم الخط:</span><button type="button" id="m190-font-minus">أ−</button><button type="button" id="m190-font-plus">أ+</button>';
    frame.parentNode.insertBefore(el, frame);
    var stored = rawStore.get(RAW_KEYS.frame, '');
    if (stored) applyFrame(stored);
  }

  document.addEventListener('click', function (ev) {
    var f = ev.target.closest && ev.target.closest('#m190-frame [data-f]');
    if (f) {
      rawStore.set(RAW_KEYS.frame, f.getAttribute('data-f'));
      applyFrame(f.getAttribute('data-f'));
      return;
    }
    var b = ev.target.closest && ev.target.closest('#m190-font-minus, #m190-font-plus');
    if (b) document.getElementById(b.id === 'm190-font-plus' ? 'font-plus' : 'font-minus').click();
  });

  function apply() {
    try { row(); } catch (e) { console.warn('[klvr-v190-logic] frame row failed:', e); }
  }
  feature({
    name: 'mushaf-frame',
    keys: { raw: { frame: 'klvr190:frame' } },
    // The row stands in the page view, which the first screen does not show: it is made with the
    // view's other later parts, then kept in place.
    start: { at: 30, name: 'mushaf frame row', later: true, run: () => keepApplied(apply, document.getElementById('app'), 400) },
    // The row is Arabic in both languages; so are the names of its font buttons, which begin with their text.
    a11y: { labels: { 'm190-font-minus': ['أ− تصغير خط المصحف', 'أ− تصغير خط المصحف'], 'm190-font-plus': ['أ+ تكبير خط المصحف', 'أ+ تكبير خط المصحف'] } },
  });
});
