// main module: the live settings record S, loaded over the defaults and saved whole after every change.
const DEFAULT_SETTINGS = {
  cityIdx: 0,
  coords: null,
  school: 0,
  highLat: 'none',
  iqamah: 20,
  voice: 'teloran',
  perPrayer: {},
  adhanOn: true,
  preAlert: true,
  hourlyDhikr: false,
  witrReminder: true,
  travel: false,
  fastingAlerts: true,
  theme: 'green',
  quranFont: 1.65,
  istighfarGoal: 1000,
  vibrate: true,
  lang: 'ar',
};

function loadSettings() {
  const stored = store.get(STORE_NAMES.settings, null);
  const rec = JSON.parse(JSON.stringify(DEFAULT_SETTINGS));
  if (isRecord(stored)) Object.assign(rec, stored);
  return rec;
}

const S = loadSettings();

function saveSettings() {
  store.set(STORE_NAMES.settings, S);
}
