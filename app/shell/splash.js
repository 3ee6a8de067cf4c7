// splash module: hides the start screen after a moment, at once on a click, and never keeps it past 4.5 s.
(function () {
  var el = document.getElementById('klvr-splash');
  if (!el) return;
  if (document.documentElement.getAttribute('data-tallo-view') === 'widget') { el.remove(); return; }
  var hidden = false;
  function hideOnce() {
    if (hidden) return;
    hidden = true;
    el.classList.add('sp-hide');
    setTimeout(function () { el.remove(); }, 650);
  }
  el.addEventListener('click', hideOnce);
  setTimeout(hideOnce, 2100);
  setTimeout(function () { if (el.isConnected) el.remove(); }, 4500);
})();
