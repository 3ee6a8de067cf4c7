// main module, last part: start-up.
function init() {
  const root = document.documentElement;
  if (!S.lang) S.lang = 'ar';
  applyLanguageToRoot();
  root.style.setProperty('--quran-size', (S.quranFont || 1.65) + 'rem');
  if (S.theme && S.theme !== 'auto') root.setAttribute('data-theme', mapTheme(S.theme));
  // Every feature's start-up steps, in the order of their declared `at`; each is guarded so one
  // failing feature leaves the rest of the start-up running.
  runFeatureSteps('init', featureStepsOf('start'));
  featureInitDone = true;
  performance.mark('klvr-init-done');
}

init();
