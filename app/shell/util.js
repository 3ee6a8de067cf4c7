// main module, part 1: query shorthands, the HTML escaper's main-module name, and the layer guard.
const $ = (sel, root) => (root || document).querySelector(sel);
const $$ = (sel, root) => Array.from((root || document).querySelectorAll(sel));

// HTML escaping for every outside or user text that goes into markup (one function, two names).
const esc = klvrEsc;

// Runs the body of a layer module; a failure is reported with the module's name and stops nothing else.
function klvrLayer(name, body) {
  try {
    body();
  } catch (e) {
    console.warn('[' + name + '] layer failed:', e);
  }
}
