// main module: the settings view; fills its controls from S and writes S back on every change.
// Features fill their own controls on the `settings` event and react to a change on `setting`.
const SETTING_SWITCHES = [
  ['set-adhan-on', 'adhanOn'],
  ['set-prealert', 'preAlert'],
  ['set-hourly', 'hourlyDhikr'],
  ['set-witr', 'witrReminder'],
  ['set-travel', 'travel'],
  ['set-fasting', 'fastingAlerts'],
];
// Settings chosen from a list: control id, field, the values it accepts, how a value is read.
const SETTING_CHOICES = [
  ['set-school', 'school', [0, 1], (v) => parseInt(v, 10)],
  ['set-highlat', 'highLat', HIGH_LAT_RULES, (v) => v],
  ['set-iqamah', 'iqamah', [10, 15, 20, 25, 30], (v) => parseInt(v, 10)],
];

function renderSettings() {
  setTheme(S.theme || 'auto');
  fillSettingsControls();
}

// The settings view's controls from S, and every feature's own part of the view.
function fillSettingsControls() {
  for (const [id, field, allowed] of SETTING_CHOICES) {
    const el = document.getElementById(id);
    if (el) el.value = String(allowed.includes(S[field]) ? S[field] : DEFAULT_SETTINGS[field]);
  }
  for (const [id, field] of SETTING_SWITCHES) {
    const el = document.getElementById(id);
    if (el) el.checked = field === 'fastingAlerts' ? S.fastingAlerts !== false : !!S[field];
  }
  emit('settings');
}

document.addEventListener('change', (ev) => {
  const t = ev.target;
  if (!t || !t.id) return;
  const choice = SETTING_CHOICES.find(([id]) => id === t.id);
  if (choice) {
    const [, field, allowed, read] = choice;
    const v = read(t.value);
    if (!allowed.includes(v)) return;
    S[field] = v;
    saveSettings();
    emit('setting', field);
    return;
  }
  const sw = SETTING_SWITCHES.find(([id]) => id === t.id);
  if (!sw) return;
  S[sw[1]] = !!t.checked;
  saveSettings();
  emit('setting', sw[1]);
});

feature({
  name: 'settings',
  tools: { settings: { open: () => go('settings') } },
  // The theme (root attribute, browser colour, the home's switch) at once; the view itself later.
  start: [
    { at: 40, name: 'theme', run: () => setTheme(S.theme || 'auto') },
    { at: 40, name: 'settings', later: true, run: fillSettingsControls },
  ],
  language: { at: 50, name: 'settings', run: renderSettings },
});
