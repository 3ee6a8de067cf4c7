// main module, part 1: query shorthands, the HTML escaper's main-module name, the record check and
// the layer guard.
const $ = (sel, root) => (root || document).querySelector(sel);
const $$ = (sel, root) => Array.from((root || document).querySelectorAll(sel));

// HTML escaping for every outside or user text that goes into markup (one function, two names).
const esc = klvrEsc;

// Whether a stored or read value is a record (a plain object, not an array, null or a scalar).
const isRecord = (v) => !!v && typeof v === 'object' && !Array.isArray(v);

// Offers `url` (an object or data URL) as a download named `name`, through a temporary link.
function downloadUrl(url, name) {
  const a = document.createElement('a');
  a.href = url;
  a.download = name;
  document.body.appendChild(a);
  a.click();
  a.remove();
}

// Runs the body of a layer module; a failure is reported with the module's name and stops nothing else.
function klvrLayer(name, body) {
  try {
    body();
  } catch (e) {
    console.warn('[' + name + '] layer failed:', e);
  }
}

// Runs `apply` now, then every 4 s and `delay` ms after the last change under `target` (childList
// unless `observe` says more): how a later module keeps the parts it adds in place while the views
// it decorates are redrawn. Without `target` only the 4 s repeat runs.
function keepApplied(apply, target, delay, observe) {
  apply();
  setInterval(apply, 4000);
  if (!target) return;
  let t = 0;
  new MutationObserver(() => { clearTimeout(t); t = setTimeout(apply, delay); }).observe(target, observe || { childList: true });
}

// Runs `fn` once the document has loaded and the browser is idle, for work the first screen does
// not need (the 2 s timeout keeps a busy page from putting it off forever).
function afterStartIdle(fn) {
  const idle = () => (window.requestIdleCallback ? window.requestIdleCallback(() => fn(), { timeout: 2000 }) : setTimeout(fn, 200));
  if (document.readyState === 'complete') idle();
  else window.addEventListener('load', idle, { once: true });
}

// Reads a data set ("VAR" or "VAR.member") ahead of its first use: a compressed one is inflated
// off the main thread (KLVR_WARM); one stored as JSON text is parsed at once (a few milliseconds).
function warmData(key) {
  const warm = window.KLVR_WARM && window.KLVR_WARM[key];
  if (warm) return warm();
  try {
    const [name, member] = key.split('.');
    const value = window[name];
    if (member && value) void value[member];
  } catch (e) { /* left to its first use, which reports it */ }
  return Promise.resolve();
}
