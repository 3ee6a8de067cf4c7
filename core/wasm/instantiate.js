// Instantiates the core synchronously, once, as KLVR_CORE (null when the platform cannot run it).
var KLVR_CORE = (function () {
  try {
    var m = {};
    KelvaraCore(m);
    return m;
  } catch (e) {
    console.warn('[core] WebAssembly core failed to start:', e);
    return null;
  }
})();
