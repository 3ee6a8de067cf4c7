// klvr-v180-logic module: the hero's all-times strip and the rak'at chips on the prayer rows,
// kept in place every 4 s and after document changes, and written only when their content changed.
klvrLayer('klvr-v180-logic', function () {
  var RAK = { 'الفجر': 'ركعتان', 'الظهر': '٤ ركعات', 'العصر': '٤ ركعات', 'المغرب': '٣ ركعات', 'العشاء': '٤ ركعات' };

  function rowName(row) {
    var n = row.querySelector('.pname');
    return n ? n.firstChild && n.firstChild.nodeType === 3 ? n.firstChild.textContent.trim() : n.textContent.trim() : '';
  }

  function strip() {
    var hero = document.querySelector('#view-home .hero');
    var rows = document.querySelectorAll('#prayer-list .prayer-row');
    if (!hero || !rows.length) return;
    var el = document.getElementById('klvr180-strip');
    if (!el) {
      el = document.createElement('div');
      el.id = 'klvr180-strip';
      el.className = 'klvr180-strip';
      hero.appendChild(el);
    }
    var html = '';
    rows.forEach(function (row) {
      var t = row.querySelector('.ptime');
      html += '<span class="st' + (row.classList.contains('next') ? ' on' : '') + '">' + esc(rowName(row)) +
        ' <b>' + esc(t ? t.textContent : '') + '</b></span>';
    });
    if (el.innerHTML !== html) el.innerHTML = html;
  }

  function chips() {
    document.querySelectorAll('#prayer-list .prayer-row .pname').forEach(function (n) {
      var name = n.textContent.trim();
      if (!RAK[name] || n.querySelector('.klvr180-rak')) return;
      var c = document.createElement('span');
      c.className = 'klvr180-rak';
      c.textContent = RAK[name];
      n.appendChild(document.createTextNode(' '));
      n.appendChild(c);
    });
  }

  function apply() {
    try { chips(); strip(); } catch (e) { console.warn('[klvr-v180-logic] failed:', e); }
  }
  keepApplied(apply, document.getElementById('prayer-list'), 300, { childList: true, subtree: true });
});
