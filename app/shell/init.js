// main module, last part: start-up.
function init() {
  const root = document.documentElement;
  if (!S.lang) S.lang = 'ar';
  applyLanguageToRoot();
  root.style.setProperty('--quran-size', (S.quranFont || 1.65) + 'rem');
  if (S.theme && S.theme !== 'auto') root.setAttribute('data-theme', mapTheme(S.theme));
  // Each step is guarded so one failing feature leaves the rest of the start-up running.
  const steps = [
    ['more list', () => callOpt('renderMore')],
    ['adhkar categories', () => callOpt('renderAdhkarCats')],
    ['hadith books', () => callOpt('renderHadithBooks')],
    ['settings', () => renderSettings()],
    ['tasbih', () => callOpt('renderTasbih')],
    ['prayer data', () => callOpt('loadTimings')],
    ['surah list', () => callOpt('renderSurahList')],
    ['daily content', () => callOpt('renderDailyContent')],
    ['translations', () => { applyStaticI18n(); syncLangSegs(); }],
    ['widget', () => { if (root.getAttribute('data-tallo-view') === 'widget') callOpt('loadTimings'); }],
    ['travel', () => { if (S.travel) callOpt('locateMe'); }],
  ];
  for (const [name, fn] of steps) {
    try {
      fn();
    } catch (e) {
      console.warn('[init] ' + name + ' failed:', e);
    }
  }
  performance.mark('klvr-init-done');
}

init();
