// main module: the registry of every storage name the application uses. Modules take names from here.
// STORE_NAMES are record names kept through `store` (stored as "klvr:" + name, JSON text);
// RAW_KEYS are localStorage keys read and written directly with plain string values.
const STORE_PREFIX = 'klvr:';
const STORE_NAMES = Object.freeze({
  settings: 'settings',
  days: 'days',
  khatmahStart: 'khatmahStart',
  lastPos: 'lastPos',
  tasbihTotals: 'tasbihTotals',
  bookmarks: 'bookmarks',
  dailySunnahs: 'dailySunnahs',
  pinnedSections: 'pinnedSections',
  zakatLedger: 'zakatV1',
  fastingQada: 'fastingQadaV1',
  umrah: 'umrahV1',
  hifz: 'hifzV1',
  // The five-tools module's records, kept through `store` so that a backup carries them.
  prayerQada: 'prayerQadaV1',
  fastingTrack: 'fastingTrackV1',
  wirdPlan: 'wirdPlanV1',
  ramadanPrep: 'ramadanPrepV1',
  tadabbur: 'tadabburV1',
});
const RAW_KEYS = Object.freeze({
  lastPage: 'klvr:lastPage',
  mushafNight: 'klvr:mushafNight',
  pushEndpoint: 'klvr:pushEndpoint',
  pushOptOut: 'klvr:pushOptOut',
  notifyAsked: 'klvr:notifyAsked',
  bigFont: 'klvr:bigFont',
  fajrPre: 'klvr:fajrPre',
  fajrPreSent: 'klvr:fajrPreSent',
  hijriAdj: 'klvr:hijriAdj',
  ramadanChecksPrefix: 'klvr:ramadanChecks:',
  ramadanAlerts: 'klvr:ramadanAlerts',
  seniorMode: 'klvr:seniorMode',
  muhasaba: 'klvr180:muhasaba',
  paper: 'klvr180:paper',
  frame: 'klvr190:frame',
  updDismissed: 'klvrUpdDismissed',
  updNotified: 'klvrUpdNotified',
});
const IDB_CACHE = Object.freeze({ name: 'klvr-cache', version: 1, store: 'files' });
const IDB_AUDIO = Object.freeze({ name: 'klvr-audio', version: 1, store: 'files' });
const SW_CACHE_NAME = 'klvr-v213';
const VOICE_CACHE = 'klvr-voices-v1';

// Direct localStorage access with the same guarantees as `store`: reads fall back, writes never throw.
const rawStore = {
  get(key, def) {
    try {
      const v = localStorage.getItem(key);
      return v === null ? def : v;
    } catch (e) {
      return def;
    }
  },
  set(key, value) {
    try {
      localStorage.setItem(key, String(value));
    } catch (e) { /* full or blocked storage */ }
  },
  del(key) {
    try {
      localStorage.removeItem(key);
    } catch (e) { /* blocked storage */ }
  },
};
