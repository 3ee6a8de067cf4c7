// main module: the settings view; fills its controls from S and writes S back on every change.
const SETTING_SWITCHES = [
  ['set-adhan-on', 'adhanOn'],
  ['set-prealert', 'preAlert'],
  ['set-hourly', 'hourlyDhikr'],
  ['set-witr', 'witrReminder'],
  ['set-travel', 'travel'],
  ['set-fasting', 'fastingAlerts'],
];

function renderSettings() {
  callOpt('renderCitySelect');
  const school = document.getElementById('set-school');
  if (school) school.value = String(S.school === 1 ? 1 : 0);
  const iq = document.getElementById('set-iqamah');
  if (iq) iq.value = String(S.iqamah);
  callOpt('renderVoiceSelects');
  for (const [id, field] of SETTING_SWITCHES) {
    const el = document.getElementById(id);
    if (el) el.checked = field === 'fastingAlerts' ? S.fastingAlerts !== false : !!S[field];
  }
  callOpt('renderTravelCard');
  setTheme(S.theme || 'auto');
  callOpt('syncNotifyState');
}

document.addEventListener('change', (ev) => {
  const t = ev.target;
  if (!t || !t.id) return;
  if (t.id === 'set-school') {
    S.school = t.value === '1' ? 1 : 0;
    saveSettings();
    callOpt('loadTimings');
    toast(L('اتغيّر مذهب حساب العصر', 'The Asr calculation school was changed'));
    return;
  }
  if (t.id === 'set-iqamah') {
    const n = parseInt(t.value, 10);
    if ([10, 15, 20, 25, 30].includes(n)) {
      S.iqamah = n;
      saveSettings();
    }
    return;
  }
  const sw = SETTING_SWITCHES.find(([id]) => id === t.id);
  if (!sw) return;
  S[sw[1]] = !!t.checked;
  saveSettings();
  if (sw[1] === 'travel') callOpt('onTravelChanged', S.travel);
  if (sw[1] === 'fastingAlerts') {
    callOpt('renderHomeAlerts');
    toast(S.fastingAlerts
      ? L('تنبيهات الصيام والمناسبات مفعّلة', 'Fasting & occasion alerts on')
      : L('تنبيهات الصيام والمناسبات متوقفة', 'Fasting & occasion alerts off'));
  }
});
