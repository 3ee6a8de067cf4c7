// sw-register module: registers the service worker beside the document once the window has loaded.
(function () {
  if (!('serviceWorker' in navigator)) return;
  window.addEventListener('load', function () {
    try {
      navigator.serviceWorker.register('./sw').catch(function () { /* no worker: offline core not cached by it */ });
    } catch (e) { /* a file: URL or a blocked worker */ }
  });
})();
