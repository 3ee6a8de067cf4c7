// early-theme module (head): applies the stored theme before anything is drawn.
(function () {
  try {
    var raw = localStorage.getItem('klvr:settings');
    var rec = raw ? JSON.parse(raw) : {};
    var t = rec && rec.theme;
    var OLD = { green: 'lavender', navy: 'sky', brown: 'apricot' };
    if (t && OLD[t]) t = OLD[t];
    if (t && t !== 'auto') document.documentElement.setAttribute('data-theme', String(t));
  } catch (e) { /* unreadable storage or malformed record: the style sheet's default theme */ }
})();
