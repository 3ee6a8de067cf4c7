// klvr-update-data module: the Arabic search folding every search uses (the rules live in the core):
// marks and tatweel dropped, letter forms merged. A missing value counts as the empty string.
function klvrNorm(t) {
  return KLVR_CORE.klvrNorm(t === undefined || t === null ? '' : String(t));
}
