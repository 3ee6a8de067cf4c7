// main module: views, the tab bar, toasts, sheets, print mode and the keyboard handler.
function go(view) {
  // Every view but the home may rely on the start steps kept for later (opened while init runs,
  // those kept so far run at once and the rest in their turn).
  if (view !== 'home') runLaterSteps();
  $$('#app .view').forEach((v) => v.classList.remove('active'));
  const el = document.getElementById('view-' + view);
  if (el) el.classList.add('active');
  const tab = VIEW_TABS[view] || 'home';
  $$('#tabbar [data-nav]').forEach((b) => b.classList.toggle('active', b.getAttribute('data-nav') === tab));
  window.scrollTo(0, 0);
  // Focus moves to the new view's heading, so keyboard and screen-reader users start there.
  const heading = el && (el.querySelector('h1') || el.querySelector('h2, h3'));
  if (heading && !heading.contains(document.activeElement)) {
    if (!heading.hasAttribute('tabindex')) heading.setAttribute('tabindex', '-1');
    heading.focus({ preventScroll: true });
  }
  // The view's own start (the qibla view starts its compass), when its feature declared one.
  if (VIEW_SHOW[view]) VIEW_SHOW[view]();
}

// The last read mushaf page, clamped to 1..604 (page 1 when nothing is stored).
function lastReadPage() {
  const n = parseInt(rawStore.get(RAW_KEYS.lastPage, '1'), 10);
  return n >= 1 && n <= 604 ? n : 1;
}

let toastTimer = 0;
function toast(text) {
  const el = document.getElementById('toast');
  if (!el) return;
  el.textContent = text;
  el.classList.add('show');
  clearTimeout(toastTimer);
  toastTimer = setTimeout(() => el.classList.remove('show'), 2600);
}

function vibrate(ms) {
  try {
    if (S.vibrate && navigator.vibrate) navigator.vibrate(ms);
  } catch (e) { /* no vibration on this device */ }
}

function openSheet(id) {
  const el = document.getElementById(id);
  if (el) el.classList.add('open');
}

function closeSheet(el) {
  if (el) el.classList.remove('open');
}

function openSheetEl() {
  return $('.sheet.open, .m190-sheet.open');
}

// Print mode: hides the chrome, shows the exit button and opens the print dialog.
function enterPrintMode() {
  document.body.classList.add('print-mode');
  const exit = document.getElementById('print-exit');
  if (exit) exit.classList.remove('hidden');
  window.scrollTo(0, 0);
  setTimeout(() => {
    try {
      window.print();
    } catch (e) { /* printing unavailable */ }
  }, 350);
}

function leavePrintMode() {
  document.body.classList.remove('print-mode');
  const exit = document.getElementById('print-exit');
  if (exit) exit.classList.add('hidden');
}

document.addEventListener('click', (ev) => {
  const t = ev.target;
  if (t.closest('#print-exit')) {
    leavePrintMode();
    return;
  }
  const nav = t.closest('[data-nav]');
  if (nav) {
    const view = nav.getAttribute('data-nav');
    // The tab bar's Quran button opens the mushaf at the last read page once the page view exists.
    const openPage = view === 'quran' && nav.closest('#tabbar') ? featureOp('openPage') : null;
    if (openPage) openPage(lastReadPage());
    else go(view);
    return;
  }
  // A click on a sheet's own element (its dark backdrop, not the content box) closes it.
  if (t.classList && (t.classList.contains('sheet') || t.classList.contains('m190-sheet'))) closeSheet(t);
});

// What can take keyboard focus; the accessibility layer uses the same list.
const FOCUSABLE = 'button, [href], input, select, textarea, summary, [tabindex]:not([tabindex="-1"])';

// Keyboard: Escape closes an open sheet and Tab cycles inside it; Enter/Space activate the custom
// clickables the features declare (a11y.keys).
function sheetFocusables(sheet) {
  return $$(FOCUSABLE, sheet).filter((el) => !el.disabled && el.offsetParent !== null);
}
function keyClickable(el) {
  const sel = featureA11y().keys.join(', ');
  return !!sel && el.matches(sel);
}
document.addEventListener('keydown', (ev) => {
  const sheet = openSheetEl();
  if (sheet) {
    if (ev.key === 'Escape') {
      ev.preventDefault();
      closeSheet(sheet);
    } else if (ev.key === 'Tab') {
      const items = sheetFocusables(sheet);
      if (!items.length) return;
      const first = items[0];
      const last = items[items.length - 1];
      const inside = sheet.contains(document.activeElement);
      if (ev.shiftKey && (document.activeElement === first || !inside)) {
        ev.preventDefault();
        last.focus();
      } else if (!ev.shiftKey && (document.activeElement === last || !inside)) {
        ev.preventDefault();
        first.focus();
      }
    }
    return;
  }
  if ((ev.key === 'Enter' || ev.key === ' ') && ev.target.matches && keyClickable(ev.target)) {
    ev.preventDefault();
    // A held key is one press: its repeats would count taps the user never made (the tasbih).
    if (!ev.repeat) ev.target.click();
  }
});
