// Instantiates the core synchronously, once, as KLVR_CORE (null when the platform cannot run it).
var KLVR_CORE = (function () {
  try {
    var m = {};
    KelvaraCore(m);
    publishTextOperations(m);
    return m;
  } catch (e) {
    console.warn('[core] WebAssembly core failed to start:', e);
    return null;
  }

  // The text operations are bound on UTF-8 bytes (bindings.cpp); each is published under its own
  // name as a function of a string, its other arguments passed on as they are. TextEncoder writes
  // every lone surrogate as U+FFFD, which is how the core reads it, and changes nothing else; the
  // decoder keeps a leading U+FEFF, so the result is exactly what the core wrote.
  function publishTextOperations(core) {
    var encoder = new TextEncoder();
    var decoder = new TextDecoder('utf-8', { ignoreBOM: true });
    ['klvrNorm', 'normAr', 'cardNorm', 'stripTashkeel', 'cleanAyahText'].forEach(function (name) {
      var onBytes = core[name];
      core[name] = function (text) {
        if (typeof text !== 'string') throw new TypeError(name + ': the text must be a string');
        var args = Array.prototype.slice.call(arguments);
        args[0] = encoder.encode(text);
        return decoder.decode(onBytes.apply(null, args));
      };
    });
  }
})();
