// klvr-a11y module: names every control, marks groups and live regions, manages focus in sheets,
// and keeps all of that up to date as views redraw. Attributes are written only when they change.
(function () {
  // What the features declared (labels, groups, live regions, timers, quiet regions), read per pass.
  var decl = featureA11y();
  var seq = 0;

  function pick(pair) { return L(pair[0], pair[1]); }
  function setAttr(el, name, value) {
    if (el.getAttribute(name) !== value) el.setAttribute(name, value);
  }
  function ensureId(el, prefix) {
    if (!el.id) el.id = prefix + (++seq);
    return el.id;
  }
  function hasName(el) {
    if (el.getAttribute('aria-label') || el.getAttribute('aria-labelledby')) return true;
    if (el.id && document.querySelector('label[for="' + CSS.escape(el.id) + '"]')) return true;
    return !!el.closest('label');
  }
  var CONTROL = 'input, select, textarea';

  function labels() {
    document.querySelectorAll('.flabel').forEach(function (lab) {
      if (lab.tagName === 'LABEL' && lab.htmlFor) return;
      var next = lab.nextElementSibling;
      if (!next) return;
      var ctl = null;
      if (next.matches(CONTROL)) ctl = next;
      else if (!next.querySelector('.flabel, label')) {
        var inner = next.querySelectorAll(CONTROL);
        if (inner.length === 1) ctl = inner[0];
      }
      if (!ctl || hasName(ctl)) return;
      var id = ensureId(ctl, 'klvr-ctl-');
      if (lab.tagName === 'LABEL') lab.htmlFor = id;
      else setAttr(ctl, 'aria-labelledby', ensureId(lab, 'klvr-ctl-l-'));
    });
    document.querySelectorAll('.switch-row').forEach(function (row) {
      var text = row.querySelector('.grow');
      var ctl = row.querySelector(CONTROL);
      if (!text || !ctl) return;
      setAttr(ctl, 'aria-labelledby', ensureId(text, 'klvr-switch-'));
    });
    Object.keys(decl.labels).forEach(function (id) {
      var el = document.getElementById(id);
      if (el) setAttr(el, 'aria-label', pick(decl.labels[id]));
    });
    document.querySelectorAll(CONTROL).forEach(function (ctl) {
      if (hasName(ctl) || ctl.type === 'hidden') return;
      var ph = ctl.getAttribute('placeholder');
      if (ph) setAttr(ctl, 'aria-label', ph.replace(/…\s*$/, ''));
    });
  }

  function buttons() {
    document.querySelectorAll('button').forEach(function (b) {
      if (decl.labels[b.id]) return;
      if (/[\p{L}\p{N}]/u.test(b.textContent || '')) return;
      var name = '';
      if (b.hasAttribute('data-bm-del')) name = L('حذف العلامة ', 'Delete bookmark ') + b.getAttribute('data-bm-del');
      else if (b.hasAttribute('data-ayah-reveal')) name = L('إظهار أو إخفاء الآية', 'Show or hide the ayah');
      else if (b.title) name = b.title;
      if (name) setAttr(b, 'aria-label', name);
    });
    if (isEn()) {
      var AYAH = { 'data-ayah-play': 'Listen to the ayah', 'data-ayah-repeat': 'Repeat the ayah for memorization',
        'data-ayah-share': 'Share as an image', 'data-ayah-mark': 'I reached here', 'data-pin': 'Pin this section' };
      Object.keys(AYAH).forEach(function (attr) {
        document.querySelectorAll('button[' + attr + ']').forEach(function (b) { setAttr(b, 'aria-label', AYAH[attr]); });
      });
    }
    document.querySelectorAll('[data-pin]').forEach(function (b) {
      setAttr(b, 'aria-pressed', b.classList.contains('pinned') || b.classList.contains('active') ? 'true' : 'false');
    });
  }

  function groups() {
    var app = document.getElementById('app');
    if (app) setAttr(app, 'role', 'main');
    var tabbar = document.getElementById('tabbar');
    if (tabbar) {
      setAttr(tabbar, 'aria-label', L('التنقل الرئيسي', 'Main navigation'));
      tabbar.querySelectorAll('button').forEach(function (b) {
        if (b.classList.contains('active')) setAttr(b, 'aria-current', 'page');
        else if (b.hasAttribute('aria-current')) b.removeAttribute('aria-current');
      });
      tabbar.querySelectorAll('.tic').forEach(function (i) { setAttr(i, 'aria-hidden', 'true'); });
    }
    document.querySelectorAll('.seg').forEach(function (seg) {
      setAttr(seg, 'role', 'group');
      var name = decl.groups[seg.id];
      if (name) setAttr(seg, 'aria-label', pick(name));
      else if (!seg.getAttribute('aria-label')) setAttr(seg, 'aria-label', L('اللغة', 'Language'));
      seg.querySelectorAll('button').forEach(function (b) {
        setAttr(b, 'aria-pressed', b.classList.contains('active') ? 'true' : 'false');
      });
    });
    document.querySelectorAll('#app > .view').forEach(function (v) {
      var h = v.querySelector('h1') || v.querySelector('h2, h3');
      if (h) setAttr(v, 'aria-labelledby', ensureId(h, 'klvr-view-h-'));
    });
  }

  function live() {
    var t = document.getElementById('toast');
    if (t) { setAttr(t, 'aria-live', 'polite'); setAttr(t, 'aria-atomic', 'true'); }
    decl.live.forEach(function (id) {
      var el = document.getElementById(id);
      if (el) setAttr(el, 'aria-live', 'polite');
    });
    decl.timers.forEach(function (id) {
      var el = document.getElementById(id);
      if (el) { setAttr(el, 'role', 'timer'); setAttr(el, 'aria-live', 'off'); }
    });
  }

  function sheets() {
    document.querySelectorAll('.sheet, .m190-sheet').forEach(function (s) {
      setAttr(s, 'role', 'dialog');
      setAttr(s, 'aria-modal', 'true');
      var h = s.querySelector('h1, h2, h3, h4');
      if (h) setAttr(s, 'aria-labelledby', ensureId(h, 'klvr-dialog-h-'));
    });
  }

  function images() {
    document.querySelectorAll('img:not([alt])').forEach(function (img) { img.setAttribute('alt', ''); });
  }

  function enhance() {
    decl = featureA11y();
    [labels, buttons, groups, live, sheets, images].forEach(function (step) {
      try { step(); } catch (e) { console.warn('[klvr-a11y] ' + step.name + ' failed:', e); }
    });
  }
  window.KlvrA11yEnhance = enhance;

  // Focus handling for sheets: move in on open, return to the opener on close.
  var openers = new WeakMap();
  function watchSheets(records) {
    records.forEach(function (r) {
      var s = r.target;
      if (r.attributeName !== 'class' || !s.classList || !(s.classList.contains('sheet') || s.classList.contains('m190-sheet'))) return;
      var isOpen = s.classList.contains('open');
      var wasOpen = /(^|\s)open(\s|$)/.test(r.oldValue || '');
      if (isOpen && !wasOpen && !s.contains(document.activeElement)) {
        openers.set(s, document.activeElement);
        var first = Array.prototype.find.call(s.querySelectorAll(FOCUSABLE), function (el) {
          return !el.disabled && el.offsetParent !== null;
        });
        if (first) first.focus();
      } else if (!isOpen && wasOpen) {
        var back = openers.get(s);
        openers.delete(s);
        if (s.contains(document.activeElement) || document.activeElement === document.body) {
          if (back && back.isConnected && typeof back.focus === 'function') back.focus();
        }
      }
    });
  }

  function skipped(r) {
    var n = r.target;
    // Timers change every second too, so they are quiet as well.
    var ids = decl.quiet.concat(decl.timers);
    for (var i = 0; i < ids.length; i++) {
      var el = document.getElementById(ids[i]);
      if (el && (n === el || el.contains(n))) return true;
    }
    return false;
  }

  var timer = 0;
  new MutationObserver(function (records) {
    watchSheets(records);
    if (records.every(skipped)) return;
    clearTimeout(timer);
    timer = setTimeout(enhance, 60);
  }).observe(document.documentElement, {
    subtree: true, childList: true, attributes: true, attributeFilter: ['class', 'lang', 'dir'], attributeOldValue: true,
  });
  // The first pass over the whole document waits for the loaded page to be idle: until the start
  // screen fades, what it covers is neither rendered nor in the accessibility tree.
  afterStartIdle(enhance);
})();
