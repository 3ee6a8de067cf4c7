// main module: prayer-time engine wrappers; the computation itself lives in the WebAssembly core.
const PT = {
  // Julian date at 0h UT of a Gregorian day.
  julianDate(y, m, d) {
    return KLVR_CORE.julianDate(y, m, d);
  },
};
