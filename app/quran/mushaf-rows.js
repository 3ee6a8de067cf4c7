// klvr-v180-logic module: the reading-mode chooser of the Quran view and the paper tints of the mushaf
// frame (Arabic only), each made when its view is first prepared, then kept in place every 4 s and
// after document changes.
klvrLayer('klvr-v180-logic', function () {
  var TINTS = [['كريمي', '#fffdf4', '#fdfaf0'], ['أبيض', '#ffffff', '#ffffff'], ['نعناعي', '#eef7f1', '#e3efeb'], ['ليلي', '#14201c', '#1b2b25']];

  function chooser() {
    var input = document.getElementById('quran-search-input');
    if (!input || document.getElementById('klvr180-readmode')) return;
    var row = document.createElement('div');
    row.id = 'klvr180-readmode';
    row.className = 'klvr180-readmode';
    row.setAttribute('lang', 'ar');
    row.setAttribute('dir', 'rtl');
    row.innerHTML = [['page', '📄', 'المصحف', 'صفحات كالمطبوع'], ['ayah', '☰', 'الآيات', 'قائمة السور والآيات'], ['last', '🔖', 'آخر موضع', 'كمّل من حيث وقفت']]
      .map(function (b) {
        return '<button type="button" data-rm="' + b[0] + '"' + (b[0] === 'ayah' ? ' class="on"' : '') + '><span class="rm-ic" aria-hidden="true">' +
          b[1] + '</span><b>' + b[2] + '</b><small>' + b[3] + '</small></button>';
      }).join('');
    input.parentNode.insertBefore(row, input);
  }

  function applyTint(i) {
    var frame = document.getElementById('mushaf-frame');
    var t = TINTS[i] || TINTS[0];
    if (!frame) return;
    frame.style.setProperty('--paper', t[1]);
    frame.style.setProperty('--paper-inner', t[2]);
    if (i === 3) frame.style.setProperty('--paper-ink', '#e8f2ec');
    else frame.style.removeProperty('--paper-ink');
    document.querySelectorAll('#klvr180-paper .pp').forEach(function (b, k) {
      b.classList.toggle('on', k === i);
      b.setAttribute('aria-pressed', String(k === i));
    });
  }

  function storedTint() {
    var i = parseInt(rawStore.get(RAW_KEYS.paper, '0'), 10);
    return i >= 0 && i < TINTS.length ? i : 0;
  }

  function tints() {
    var frame = document.getElementById('mushaf-frame');
    if (!frame || document.getElementById('klvr180-paper')) return;
    var row = document.createElement('div');
    row.id = 'klvr180-paper';
    row.className = 'klvr180-paper';
    row.setAttribute('lang', 'ar');
    row.setAttribute('dir', 'rtl');
    row.innerHTML = '<span>لون الورق:</span>' + TINTS.map(function (t, i) {
      return '<button type="button" class="pp" data-pp="' + i + '" title="' + t[0] + '" aria-label="لون الورق ' + t[0] + '" style="background:' + t[1] + '"></button>';
    }).join('');
    frame.parentNode.insertBefore(row, frame);
    applyTint(storedTint());
  }

  document.addEventListener('click', function (ev) {
    var rm = ev.target.closest && ev.target.closest('[data-rm]');
    if (rm) {
      document.querySelectorAll('#klvr180-readmode [data-rm]').forEach(function (b) { b.classList.toggle('on', b === rm); });
      var kind = rm.getAttribute('data-rm');
      if (kind === 'page') document.getElementById('btn-page-mode').click();
      else if (kind === 'last') document.getElementById('btn-last-pos').click();
      else {
        var list = document.getElementById('surah-list');
        if (list) list.scrollIntoView({ behavior: 'smooth', block: 'start' });
      }
      return;
    }
    var pp = ev.target.closest && ev.target.closest('[data-pp]');
    if (pp) {
      var i = Number(pp.getAttribute('data-pp'));
      rawStore.set(RAW_KEYS.paper, String(i));
      applyTint(i);
    }
  });

  function apply() {
    try { chooser(); tints(); } catch (e) { console.warn('[klvr-v180-logic] mushaf rows failed:', e); }
  }
  feature({
    name: 'mushaf-paper',
    keys: { raw: { paper: 'klvr180:paper' } },
    // Both rows stand in views the first screen does not show: they are made with those views'
    // other later parts, then kept in place.
    start: { at: 30, name: 'reading-mode and paper rows', later: true, run: () => keepApplied(apply, document.getElementById('app'), 300) },
  });
});
