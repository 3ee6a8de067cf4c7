// main module: controls that stand in the views already but whose feature is not part of this
// release yet answer a click with a short message instead of doing nothing. Each feature removes
// its row when it lands.
const PENDING_CONTROLS = [
  '#voice-test', '#voice-stop', '#voice-download-all', '[data-ppv]',
  '#set-notify', '#set-push', '#set-push-test',
  '#weekly-card', '#check-update-btn', '#btn-iqamah',
  '[data-klvr-offline]', '[data-klvr-privacy]',
  '[data-ruqyah-hisn]', '[data-open-surah]', '[data-tasbih-preset]',
].join(', ');

document.addEventListener('click', (ev) => {
  if (ev.target.closest && ev.target.closest(PENDING_CONTROLS)) {
    toast(L('الجزء ده لسه مش متاح في النسخة دي', 'This part is not available in this version yet'));
  }
});
