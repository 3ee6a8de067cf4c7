// embed-mode module (head): reads the URL fragment and marks the root for widget and TV embedding.
(function () {
  try {
    var root = document.documentElement;
    var q = new URLSearchParams((location.hash || '').replace(/^#/, ''));
    if (q.get('tallo_target') === 'tv') root.setAttribute('data-tallo-target', 'tv');
    var widget = q.get('tallo_view') === 'widget';
    root.setAttribute('data-tallo-view', widget ? 'widget' : 'app');
    if (!widget) return;
    var SIZES = ['small', 'medium', 'large', 'watch', 'watch_round'];
    var size = q.get('tallo_size');
    root.setAttribute('data-tallo-widget', q.get('tallo_widget') || 'default');
    root.setAttribute('data-tallo-instance', q.get('tallo_instance') || '');
    root.setAttribute('data-tallo-size', SIZES.indexOf(size) >= 0 ? size : 'small');
    var st = document.createElement('style');
    st.textContent = 'html,body{background:transparent!important}';
    document.head.insertBefore(st, document.head.firstChild);
  } catch (e) { /* a malformed fragment leaves the normal app view */ }
})();
