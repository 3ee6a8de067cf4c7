// main module, part 1: query shorthands and HTML escaping shared by every view.
const $ = (sel, root) => (root || document).querySelector(sel);
const $$ = (sel, root) => Array.from((root || document).querySelectorAll(sel));

// HTML escaping for every outside or user text that goes into markup.
function esc(v) {
  if (v === undefined || v === null) return '';
  return String(v).replace(/[&<>"']/g, (c) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' })[c]);
}

// Runs the body of a layer module; a failure is reported with the module's name and stops nothing else.
function klvrLayer(name, body) {
  try {
    body();
  } catch (e) {
    console.warn('[' + name + '] layer failed:', e);
  }
}

// Calls a global operation of a feature that may not be part of this document; absent means nothing to do.
function callOpt(fnName, ...args) {
  const fn = window[fnName];
  if (typeof fn === 'function') return fn(...args);
  return undefined;
}
