// klvr-update-data module: the one HTML escaper, for every outside or user text that goes into
// markup (the main module's `esc` is the same function). A missing value becomes the empty string.
var KLVR_ESC_MAP = { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' };
function klvrEsc(v) {
  if (v === undefined || v === null) return '';
  return String(v).replace(/[&<>"']/g, function (c) { return KLVR_ESC_MAP[c]; });
}
