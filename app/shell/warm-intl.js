// early-theme module (head), second part: the platform's date formatting (ICU) reads its calendar
// and time-zone data the first time any page uses it, which costs the main thread tens of
// milliseconds at start-up. A short-lived worker uses it first, while the document is still being
// read, so the start-up's own first formatter finds the data ready.
(function () {
  try {
    if (typeof Worker !== 'function' || typeof Blob !== 'function' || !window.URL || !URL.createObjectURL) return;
    var body = 'try {' +
      ' new Intl.DateTimeFormat("en-US", { timeZone: "Africa/Cairo", hour: "2-digit" }).format(0);' +
      ' new Intl.DateTimeFormat("en", { calendar: "islamic-umalqura", month: "numeric" }).format(0);' +
      '} catch (e) {} close();';
    var url = URL.createObjectURL(new Blob([body], { type: 'text/javascript' }));
    new Worker(url);
    setTimeout(function () { URL.revokeObjectURL(url); }, 10000);
  } catch (e) { /* formatting starts its data on first use instead */ }
})();
