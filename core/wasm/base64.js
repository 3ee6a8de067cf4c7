// The wasm binary is stored inline as base64 (one self-contained script). The platform's own
// decoder reads it in a fraction of the time of the glue's character loop, which runs cold at
// start-up; this declaration takes the glue's place where that decoder exists.
function intArrayFromBase64(s) {
  if (typeof Uint8Array.fromBase64 === 'function') return Uint8Array.fromBase64(s);
  var decoded = atob(s);
  var bytes = new Uint8Array(decoded.length);
  for (var i = 0; i < decoded.length; ++i) bytes[i] = decoded.charCodeAt(i);
  return bytes;
}
