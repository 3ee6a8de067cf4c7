// main module: the one guarded way to call the optional host bridge (KelvaraNative of the Android wrapper).
// Returns { ok, value }: ok is false when the object or method is missing or the call throws;
// callers that read a result treat a false answer as "take the browser path" too.
function nativeCall(method, ...args) {
  try {
    const host = window.KelvaraNative;
    if (!host || typeof host[method] !== 'function') return { ok: false, value: undefined };
    return { ok: true, value: host[method](...args) };
  } catch (e) {
    return { ok: false, value: undefined, error: e };
  }
}

// Whether the host offers a method (for features whose presence changes behaviour, such as the back gesture).
function nativeHas(method) {
  try {
    return !!(window.KelvaraNative && typeof window.KelvaraNative[method] === 'function');
  } catch (e) {
    return false;
  }
}

// A call whose answer decides whether the host handled it: true only for a real, truthy answer.
function nativeHandled(method, ...args) {
  const r = nativeCall(method, ...args);
  return r.ok && !!r.value;
}
