// main module: themes, the light/dark button, the mushaf font size and the larger-font mode.
const THEME_OLD_NAMES = { green: 'lavender', navy: 'sky', brown: 'apricot' };
const THEME_COLORS = {
  light: '#f8f6f1', lavender: '#f6f3fb', rose: '#fdf4f5', sky: '#f2f7fc', apricot: '#fdf6ee', emerald: '#eef7f1',
  olive: '#f5f6ec', sand: '#faf5ea', burgundy: '#faf1f2', midnight: '#0b1226', charcoal: '#17181a', dark: '#0e5548',
};
const QURAN_FONT_MIN = 1.1;
const QURAN_FONT_MAX = 2.6;

function mapTheme(name) {
  return THEME_OLD_NAMES[name] || name;
}

function systemPrefersDark() {
  try {
    return !!(window.matchMedia && window.matchMedia('(prefers-color-scheme: dark)').matches);
  } catch (e) {
    return false;
  }
}

function effectiveTheme() {
  const t = mapTheme(S.theme);
  if (!t || t === 'auto') return systemPrefersDark() ? 'dark' : 'light';
  return t;
}

function updateThemeButton() {
  const btn = document.getElementById('theme-toggle');
  if (btn) btn.textContent = effectiveTheme() === 'light' ? '🌙' : '☀️';
  emit('theme');
}

function setTheme(name) {
  const t = mapTheme(name);
  S.theme = t;
  saveSettings();
  const root = document.documentElement;
  if (t === 'auto') root.removeAttribute('data-theme');
  else root.setAttribute('data-theme', t);
  const meta = document.querySelector('meta[name="theme-color"]');
  if (meta && THEME_COLORS[t]) meta.setAttribute('content', THEME_COLORS[t]);
  $$('#theme-seg [data-theme-val]').forEach((b) => b.classList.toggle('active', b.getAttribute('data-theme-val') === t));
  updateThemeButton();
}

// The light/dark switch: to dark from light, to light from everything else.
function toggleLightDark() {
  const next = effectiveTheme() === 'light' ? 'dark' : 'light';
  setTheme(next);
  toast(next === 'light' ? L('الوضع النهاري ☀️', 'Light mode ☀️') : L('الوضع الليلي 🌙', 'Dark mode 🌙'));
}

function setQuranFont(size) {
  const n = Math.min(QURAN_FONT_MAX, Math.max(QURAN_FONT_MIN, Number(size) || 1.65));
  S.quranFont = n;
  document.documentElement.style.setProperty('--quran-size', n + 'rem');
  saveSettings();
  emit('layout');
}

function applyBigFont(on) {
  document.documentElement.classList.toggle('zq-bigfont', !!on);
}

document.addEventListener('click', (ev) => {
  const t = ev.target;
  if (t.closest('#theme-toggle')) toggleLightDark();
  const tv = t.closest('[data-theme-val]');
  if (tv) setTheme(tv.getAttribute('data-theme-val'));
  if (t.closest('#set-font-minus')) setQuranFont((S.quranFont || 1.65) - 0.15);
  if (t.closest('#set-font-plus')) setQuranFont((S.quranFont || 1.65) + 0.15);
});

// The larger-font class follows its stored value even before the settings card exists.
applyBigFont(rawStore.get(RAW_KEYS.bigFont, '0') === '1');
