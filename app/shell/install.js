// main module: the install prompt (browser install offer, or the instruction sheet when there is none).
let deferredInstall = null;

function isStandalone() {
  try {
    return (window.matchMedia && window.matchMedia('(display-mode: standalone)').matches) || navigator.standalone === true;
  } catch (e) {
    return false;
  }
}

function refreshInstallCards() {
  const standalone = isStandalone();
  $$('.install-cta').forEach((el) => el.classList.toggle('hidden', standalone));
}

async function installApp() {
  if (deferredInstall) {
    try {
      const offer = deferredInstall;
      offer.prompt();
      const choice = await offer.userChoice;
      if (choice && choice.outcome === 'accepted') {
        deferredInstall = null;
        refreshInstallCards();
      }
    } catch (e) { /* the offer was withdrawn or already used */ }
    return;
  }
  openSheet('install-sheet');
}

try {
  window.addEventListener('beforeinstallprompt', (ev) => {
    ev.preventDefault();
    deferredInstall = ev;
    refreshInstallCards();
  });
  window.addEventListener('appinstalled', () => {
    deferredInstall = null;
    refreshInstallCards();
    toast(L('تم تثبيت كلفارا على جهازك 🎉', 'Kelvara was installed on your device 🎉'));
  });
  document.addEventListener('click', (ev) => {
    if (ev.target.closest('[data-install]')) installApp();
    if (ev.target.closest('#install-sheet-close')) closeSheet(document.getElementById('install-sheet'));
  });
  window.addEventListener('load', refreshInstallCards);
  refreshInstallCards();
} catch (e) { /* the install prompt is optional */ }
