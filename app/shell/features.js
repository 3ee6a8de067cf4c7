// main module: the feature registry. A feature declares once, with `feature({...})`, what it brings;
// the shell (`go`, `init`, `setLanguage`, `openTool`, the pending controls, the accessibility pass)
// reads these declarations and keeps no lists of its own. A declaration may hold:
//   name      unique name of the feature (required)
//   views     { view: tab | { tab, show } }  the tab each view lights (VIEW_TABS); `show` runs on `go`
//   start     { at, run } or a list of them  start-up steps of `init`, run in the order of `at`;
//             `later: true` marks a step that prepares only what the first screen does not show: it
//             runs once the document has loaded and the browser is idle, or before that as soon as a
//             view other than the home is opened (go, openSurah: runLaterSteps)
//   language  { at, run } or a list of them  redraws after a language switch, in the order of `at`
//   on        { event: fn }                  answers to the shell's events (FEATURE_EVENTS)
//   provides  { op: fn }                     operations others call only when present (OPTIONAL_OPS)
//   keys      { store: {name: record}, raw: {name: key} }  its storage names (see keys.js)
//   strings   { key: [Arabic, English] }     rows of the translation table I18N
//   tools     { id: { ar, en, draw } | { open } }  entries of TOOLS, opened by `openTool`
//   pending   [selector]                     controls shown already whose feature is not here yet
//   a11y      { labels, groups, live, timers, quiet, keys }  see a11y.js (timers are quiet too)
// A declaration that names an unknown field, event or operation, or claims a view, tool, string or
// storage name that another feature has, fails at once with the feature's name.

// Events the shell sends; a feature answers those it cares about.
const FEATURE_EVENTS = Object.freeze({
  home: 'the home card was drawn',
  settings: 'the settings view is being filled from S',
  setting: 'a settings-view control changed S[field] and saved it (argument: field)',
  tick: 'the 1 s tick, after the countdown',
  place: 'the place changed (city or device position)',
  theme: 'the theme changed',
  layout: 'the mushaf font size or a larger-text mode changed',
});

// Operations a feature may call only when the feature that provides them is part of the document.
const OPTIONAL_OPS = Object.freeze({
  openPage: 'mushaf page view',
  openSurah: 'surah reader',
  playAudio: 'audio player',
  stopAudio: 'audio player',
  playAyah: 'audio player',
  // (surah, { once }) the whole recitation of a surah with the reader's surah reciter; once: nothing follows
  playSurah: 'audio player',
  // (juz) the listening khatmah of a juz
  playJuz: 'audio player',
  voiceById: 'adhan voices',
  shareImage: 'share as image',
});

const FEATURE_FIELDS = ['name', 'views', 'start', 'language', 'on', 'provides', 'keys', 'strings', 'tools', 'pending', 'a11y'];
const A11Y_FIELDS = ['labels', 'groups', 'live', 'timers', 'quiet', 'keys'];

const FEATURES = [];
const VIEW_TABS = {};
const VIEW_SHOW = {};
const TOOLS = {};
const FEATURE_OPS = {};
let featureInitDone = false;
let pendingSelector = null;

function featureFail(name, what) {
  throw new Error('feature ' + name + ': ' + what);
}

function featureSteps(v) {
  if (!v) return [];
  return Array.isArray(v) ? v : [v];
}

// Adds `entries` to `table`, refusing a name that is already there.
function featureMerge(name, table, entries, kind) {
  for (const [k, v] of Object.entries(entries || {})) {
    if (Object.prototype.hasOwnProperty.call(table, k)) featureFail(name, kind + ' "' + k + '" is declared twice');
    table[k] = v;
  }
}

function checkFeature(decl) {
  const name = decl && decl.name;
  if (!name || typeof name !== 'string') featureFail(String(name), 'a feature needs a name');
  if (FEATURES.some((f) => f.name === name)) featureFail(name, 'registered twice');
  for (const k of Object.keys(decl)) if (!FEATURE_FIELDS.includes(k)) featureFail(name, 'unknown field "' + k + '"');
  for (const ev of Object.keys(decl.on || {})) if (!FEATURE_EVENTS[ev]) featureFail(name, 'unknown event "' + ev + '"');
  for (const op of Object.keys(decl.provides || {})) if (!OPTIONAL_OPS[op]) featureFail(name, 'unknown operation "' + op + '"');
  for (const k of Object.keys(decl.a11y || {})) if (!A11Y_FIELDS.includes(k)) featureFail(name, 'unknown a11y field "' + k + '"');
  for (const s of [...featureSteps(decl.start), ...featureSteps(decl.language)]) {
    if (!s || typeof s.run !== 'function' || !Number.isFinite(s.at)) featureFail(name, 'a step needs { at, run }');
  }
}

function feature(decl) {
  checkFeature(decl);
  const name = decl.name;
  for (const [view, v] of Object.entries(decl.views || {})) {
    const tab = typeof v === 'string' ? v : v.tab;
    featureMerge(name, VIEW_TABS, { [view]: tab }, 'view');
    if (v.show) VIEW_SHOW[view] = v.show;
  }
  declareKeys(name, decl.keys);
  featureMerge(name, I18N, decl.strings, 'string');
  featureMerge(name, TOOLS, decl.tools, 'tool');
  featureMerge(name, FEATURE_OPS, decl.provides, 'operation');
  FEATURES.push(decl);
  pendingSelector = null;
  // A feature of a module after the main module registers once start-up is over: it starts at once.
  if (featureInitDone) runFeatureSteps('start', featureSteps(decl.start));
  return decl;
}

// Start steps marked `later`, in the order of `at`, until runLaterSteps has run them.
const LATER_STEPS = [];
let laterStepsRun = false;

function runFeatureStep(kind, s) {
  try {
    s.run();
  } catch (e) {
    console.warn('[' + kind + '] ' + (s.name || s.run.name || 'step at ' + s.at) + ' failed:', e);
  }
}

// Runs steps in the order of `at` (registration order among equals), each under its own guard.
// Start steps marked `later` wait for runLaterSteps, unless it has run already.
function runFeatureSteps(kind, steps) {
  const sorted = steps.map((s, i) => [s, i]).sort((a, b) => a[0].at - b[0].at || a[1] - b[1]).map((x) => x[0]);
  for (const s of sorted) {
    if (kind !== 'language' && s.later && !laterStepsRun) {
      if (!LATER_STEPS.length) afterStartIdle(runLaterSteps);
      LATER_STEPS.push(s);
    } else {
      runFeatureStep(kind, s);
    }
  }
}

// The start steps kept for later, each once. Called while `init` runs (a view opened at start), it
// runs those kept so far, and the later steps still to come run in their turn, so `at` still orders.
function runLaterSteps() {
  laterStepsRun = true;
  while (LATER_STEPS.length) runFeatureStep('init', LATER_STEPS.shift());
}

function featureStepsOf(kind) {
  return FEATURES.flatMap((f) => featureSteps(f[kind]).map((s) => ({ name: f.name, ...s })));
}

// Sends an event to every feature that answers it; a failing answer stops no other.
function emit(event, ...args) {
  if (!FEATURE_EVENTS[event]) throw new Error('unknown event "' + event + '"');
  for (const f of FEATURES) {
    const fn = f.on && f.on[event];
    if (!fn) continue;
    try {
      fn(...args);
    } catch (e) {
      console.warn('[' + f.name + '] ' + event + ' failed:', e);
    }
  }
}

// An optional operation, or null when the feature that provides it is not in this document.
function featureOp(op) {
  if (!OPTIONAL_OPS[op]) throw new Error('unknown operation "' + op + '"');
  return FEATURE_OPS[op] || null;
}

// Everything the features declare for the accessibility pass, merged.
function featureA11y() {
  const out = { labels: {}, groups: {}, live: [], timers: [], quiet: [], keys: [] };
  for (const f of FEATURES) {
    const a = f.a11y;
    if (!a) continue;
    Object.assign(out.labels, a.labels);
    Object.assign(out.groups, a.groups);
    for (const k of ['live', 'timers', 'quiet', 'keys']) out[k].push(...(a[k] || []));
  }
  return out;
}

// Controls that answer "not available yet": the pending selectors of every feature, joined once.
function pendingControls() {
  if (pendingSelector === null) pendingSelector = FEATURES.flatMap((f) => f.pending || []).join(', ');
  return pendingSelector;
}

document.addEventListener('click', (ev) => {
  const sel = pendingControls();
  if (sel && ev.target.closest && ev.target.closest(sel)) {
    toast(L('الجزء ده لسه مش متاح في النسخة دي', 'This part is not available in this version yet'));
  }
});
