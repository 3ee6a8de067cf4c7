// klvr-update-check module: the in-app back stack, the back request of the host or the browser,
// and the history guard used when there is no native host.
(function () {
  var MAX = 30;
  var SWALLOW_MS = 350;
  var stack = [];
  var current = 'home';
  var applying = false;
  var lastBack = -Infinity;

  function activeView() {
    var v = document.querySelector('#app .view.active');
    return v && v.id ? v.id.replace(/^view-/, '') : '';
  }

  function modalOpen() {
    return !!document.querySelector('.sheet.open, .m190-sheet.open') || !!updateBanner();
  }

  function updateBanner() {
    var b = document.getElementById('klvr-upd');
    return b && b.isConnected && !b.classList.contains('hidden') && b.style.display !== 'none' ? b : null;
  }

  function report() {
    nativeCall('reportNavState', current, modalOpen(), stack.join(','));
  }

  function noteView() {
    var v = activeView();
    if (v && v !== current && !applying) {
      if (stack[stack.length - 1] !== current) stack.push(current);
      while (stack.length > MAX) stack.shift();
      current = v;
    } else if (v) {
      current = v;
    }
    report();
  }

  function goView(view) {
    applying = true;
    current = view;
    go(view);
    setTimeout(function () { applying = false; noteView(); }, 50);
    report();
  }

  function closeModal() {
    document.querySelectorAll('.sheet.open, .m190-sheet.open').forEach(function (s) { s.classList.remove('open'); });
    var b = updateBanner();
    if (b) b.remove();
  }

  function back() {
    var now = Date.now();
    if (now - lastBack < SWALLOW_MS) return true;
    lastBack = now;
    if (modalOpen()) {
      closeModal();
      return true;
    }
    var v = activeView() || current || 'home';
    if (v !== 'home') {
      var target = '';
      while (stack.length) {
        var n = stack.pop();
        if (n && n !== v) { target = n; break; }
      }
      goView(target || 'home');
      return true;
    }
    report();
    return false;
  }

  window.KlvrGoView = goView;
  window.KlvrBack = back;
  window.KlvrCloseModal = closeModal;
  window.KlvrNavStack = function () { return stack.join(','); };

  // Upkeep: at load, shortly after, after every click and after class changes in the body.
  noteView();
  setTimeout(noteView, 300);
  setTimeout(noteView, 1200);
  document.addEventListener('click', function () { setTimeout(noteView, 80); }, true);
  window.__klvrNoteT = 0;
  new MutationObserver(function () {
    clearTimeout(window.__klvrNoteT);
    window.__klvrNoteT = setTimeout(noteView, 20);
  }).observe(document.body, { attributes: true, attributeFilter: ['class'], subtree: true });

  // History guard for a plain browser window; a native host handles the back gesture itself.
  var hosted = nativeHas('reportNavState');
  if (!hosted && window.history && history.pushState) {
    try {
      history.pushState({ klvr: 1 }, '', location.href);
      window.addEventListener('popstate', function () {
        if (back()) history.pushState({ klvr: 1 }, '', location.href);
      });
    } catch (e) { /* history unavailable (sandboxed frame) */ }
  }
})();
