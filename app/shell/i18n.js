// main module: interface language helpers (Arabic first, English alternative).
const AR_NUMS = ['٠', '١', '٢', '٣', '٤', '٥', '٦', '٧', '٨', '٩'];

// Whether the interface is English; false also before the settings exist (S is declared earlier in
// this module, so reading it before its initialisation throws).
function isEn() {
  try {
    return !!S && S.lang === 'en';
  } catch (e) {
    return false;
  }
}

function L(ar, en) {
  return isEn() ? en : ar;
}

function toArAlways(v) {
  return String(v === undefined || v === null ? '' : v).replace(/[0-9]/g, (d) => AR_NUMS[+d]);
}

function toAr(v) {
  return isEn() ? String(v === undefined || v === null ? '' : v) : toArAlways(v);
}

// Fills every element that carries a translation key; an unknown key keeps the markup text.
function applyStaticI18n() {
  const en = isEn() ? 1 : 0;
  $$('[data-i18n]').forEach((el) => {
    const row = I18N[el.getAttribute('data-i18n')];
    if (row && el.textContent !== row[en]) el.textContent = row[en];
  });
  $$('[data-i18n-ph]').forEach((el) => {
    const row = I18N[el.getAttribute('data-i18n-ph')];
    if (row) el.setAttribute('placeholder', row[en]);
  });
  $$('[data-i18n-html]').forEach((el) => {
    const row = I18N[el.getAttribute('data-i18n-html')];
    if (row && el.innerHTML !== row[en]) el.innerHTML = row[en];
  });
  const n = document.getElementById('compass-n');
  if (n) n.textContent = en ? 'N' : 'ش';
}

function syncLangSegs() {
  const lang = S.lang || 'ar';
  $$('[data-lang]').forEach((el) => el.classList.toggle('active', el.getAttribute('data-lang') === lang));
}

// The chevron that points the reading way in lists.
function chev() {
  return isEn() ? '›' : '‹';
}

function applyLanguageToRoot() {
  const root = document.documentElement;
  root.setAttribute('lang', S.lang);
  root.setAttribute('dir', S.lang === 'en' ? 'ltr' : 'rtl');
  document.title = S.lang === 'en' ? 'Kelvara' : 'كلفارا';
}

function setLanguage(lang, redraw = true) {
  S.lang = lang === 'en' ? 'en' : 'ar';
  saveSettings();
  applyLanguageToRoot();
  applyStaticI18n();
  syncLangSegs();
  if (!redraw) return;
  // What each feature redraws, in the order of its declared `at`, each under its own guard.
  runFeatureSteps('language', featureStepsOf('language'));
  toast(isEn() ? 'Language: English' : 'اللغة: العربية');
}

document.addEventListener('click', (ev) => {
  const b = ev.target.closest('[data-lang]');
  if (b) setLanguage(b.getAttribute('data-lang'));
});
