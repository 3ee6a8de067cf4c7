// The adhan in a browser that refuses sound before a gesture, as Chromium does for a user: the
// refused adhan is held and played at the first gesture that lets sound start within 30 minutes,
// never after. Voice storage: a stored voice plays with the network cut; a recording that is short,
// cut off, an error page, missing or never-ending is never stored; the voice controls of the
// settings view in both languages.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { FIXTURE_ORIGIN } from '../fixtures/server.mjs';
import { GESTURE_AUDIO, openFile, pastSplash, startStatic, useBrowser, withoutGesture } from './helpers.mjs';

const env = useBrowser({ args: GESTURE_AUDIO });
let site;
before(async () => {
  site = await startStatic();
});
after(() => site && site.close());

// Cairo, 21 March 2025 (UTC+2): Maghrib 18:07.
const cairo = (hhmm) => Date.parse(`2025-03-21T${hhmm}:00+02:00`);
const MINUTE = 60_000;

// Every call of playVoice with its outcome, and every recording that really started, in the page.
const WATCH = () => {
  window.__calls = [];
  window.__playing = [];
  addEventListener('DOMContentLoaded', () => {
    const orig = window.playVoice;
    window.playVoice = (url, title, sub, skip) => {
      const call = { title, outcome: 'pending' };
      window.__calls.push(call);
      const r = orig(url, title, sub, skip);
      r.then(() => { call.outcome = 'played'; }, (e) => { call.outcome = e && e.name; });
      return r;
    };
    player.audio.addEventListener('playing', () => window.__playing.push([
      document.getElementById('ab-title').textContent, player.audio.currentSrc.split(':')[0]]));
  });
};

// Polls a condition of the page without a gesture (the page's own work is real I/O: IndexedDB, the
// cache, the media element).
async function until(quiet, expr, what) {
  for (let i = 0; i < 500; i++) {
    const v = await quiet.evaluate(expr);
    if (v) return v;
    await new Promise((r) => setTimeout(r, 10));
  }
  throw new Error('timed out waiting for ' + what);
}

const refusals = (n) => `window.__calls.filter((c) => c.outcome === 'NotAllowedError').length >= ${n}`;

// What ends the wait after the refused adhan: a gesture, given by the test.
const GESTURES = {
  click: (page) => page.mouse.click(200, 300),
  // A finger that stays down until the replay its touch started has been refused, then lifts: a
  // touch lets sound start only at the lift.
  touch: async (page, quiet) => {
    const at = { x: 200, y: 300 };
    await quiet.cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [at] });
    await until(quiet, refusals(2), 'the replay at the touch to be refused');
    await quiet.cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  },
  // Escape never lets sound start; the click after it does.
  'escape, then a click': async (page, quiet) => {
    await page.keyboard.press('Escape');
    await until(quiet, refusals(2), 'the replay at Escape to be refused');
    await page.mouse.click(200, 300);
  },
};

for (const [gesture, minutes, played] of [
  ['click', 10, true],
  ['touch', 12, true],
  ['escape, then a click', 29, true],
  ['click', 31, false],
]) {
  test(`a refused adhan, then ${gesture} ${minutes} minutes after the prayer: ${played ? 'it plays once' : 'dropped'}`, async () => {
    const { page, log } = await env.newPage({
      clock: cairo('18:07') - 4500, settings: { lang: 'ar' }, init: [WATCH], contextOptions: { hasTouch: true },
    });
    await openFile(page);
    const quiet = await withoutGesture(page);
    await quiet.runFor(4500 + MINUTE);
    // The browser refused it (no gesture has happened), said so, and the adhan is held.
    await until(quiet, refusals(1), 'the adhan to be refused');
    assert.deepEqual(await quiet.evaluate(() => [navigator.userActivation.hasBeenActive, pendingAdhan && pendingAdhan.title,
      document.getElementById('toast').textContent]), [false, 'أذان المغرب', 'تعذّر تشغيل الصوت']);
    await quiet.runFor(minutes * MINUTE - MINUTE);
    await GESTURES[gesture](page, quiet);
    if (played) {
      await until(quiet, 'window.__playing.length > 0', 'the adhan to play');
      assert.deepEqual(await quiet.evaluate(() => window.__playing), [['أذان المغرب', 'blob']]);
    } else {
      assert.deepEqual(await quiet.evaluate(() => [pendingAdhan, replaying, window.__calls.length]), [null, false, 1]);
    }
    // Later gestures and ticks do not sound it again.
    await page.mouse.click(200, 300);
    await page.clock.runFor(MINUTE);
    assert.deepEqual(await page.evaluate(() => [window.__calls.length, pendingAdhan]),
      [played ? (gesture === 'click' ? 2 : 3) : 1, null]);
    assert.deepEqual(log.pageErrors, []);
  });
}

const VOICE_CACHE = 'klvr-voices-v1';
const TELORAN = FIXTURE_ORIGIN + '/audio/voices/teloran.mp3';
const cached = (page, url) => page.evaluate(async ([name, u]) => !!(await (await caches.open(name)).match(u)), [VOICE_CACHE, url]);

// Opens the served document and waits until its worker controls it.
async function openServed(opts) {
  const made = await env.newPage(opts);
  await made.page.goto(site.url + 'index.html', { waitUntil: 'load' });
  await pastSplash(made.page);
  await made.page.evaluate(() => navigator.serviceWorker.ready);
  if (!(await made.page.evaluate(() => !!navigator.serviceWorker.controller))) {
    await made.page.reload({ waitUntil: 'load' });
    await pastSplash(made.page);
  }
  return made;
}

// Runs the page clock in steps of a second until the expression answers something other than
// null; the downloads themselves are real and come and go between the steps.
async function runUntil(page, expr) {
  for (let i = 0; i < 600; i++) {
    const v = await page.evaluate(expr);
    if (v !== null) return v;
    await page.clock.runFor(1000);
  }
  throw new Error('the page clock ran 600 s without an answer');
}

// Real playback of a real recording: on a loaded two-core machine it can take long to start. A wait
// that runs out says how far the page had got.
async function untilPlaying(page) {
  try {
    await page.waitForFunction(() => window.__playing.length > 0 && player.audio.currentTime > 0, null, { timeout: 120_000 });
  } catch (e) {
    const state = await page.evaluate(() => ({
      now: new Date().toISOString(), calls: window.__calls, playing: window.__playing, pending: !!pendingAdhan,
      src: player.audio.currentSrc.split(':')[0], time: player.audio.currentTime, paused: player.audio.paused,
      error: player.audio.error && player.audio.error.code, ready: player.audio.readyState, toast: (document.getElementById('toast') || {}).textContent,
    }));
    throw new Error(`the adhan did not play: ${JSON.stringify(state)}`, { cause: e });
  }
}

for (const [route, cutPageRead] of [['the service worker', true], ['the page\'s own read of the cache', false]]) {
  test(`a voice stored once plays with the network cut, through ${route}`, async () => {
    // Storing runs the page clock a second per step while the real downloads come: it starts well
    // before Maghrib (18:07), and the reloaded page is moved to 18:06 however long that took.
    const { page, context, log } = await openServed({ clock: cairo('17:00'), settings: { lang: 'ar' }, init: [WATCH] });
    await page.evaluate(() => {
      window.__stored = null;
      ensureSelectedVoices(true).then((r) => { window.__stored = r; });
    });
    assert.equal(await runUntil(page, 'window.__stored'), true);
    assert.equal(await page.textContent('#voice-cache-status'), '✅ الصوت متخزن على الجهاز وهيبدأ على طول وقت الأذان');
    await context.setOffline(true);
    if (cutPageRead) {
      // The page finds nothing in its caches: only the worker can answer the recording.
      await context.addInitScript(() => { Cache.prototype.match = async () => undefined; });
    }
    await page.reload({ waitUntil: 'load' });
    await page.clock.pauseAt(cairo('18:06'));
    await page.clock.runFor(2 * MINUTE); // through 18:07
    await untilPlaying(page);
    assert.deepEqual(await page.evaluate(() => window.__playing), [['أذان المغرب', cutPageRead ? 'http' : 'blob']]);
    assert.notEqual(await page.textContent('#toast'), 'تعذّر تحميل ملف الصوت');
    assert.deepEqual(log.pageErrors, []);
  });
}

const PINVALE = '/audio/voices/pinvale.mp3';
const NOT_STORED = '⚠️ Could not store the voice on this device — check your connection and try again. The adhan will stream until it is stored (0/1)';
test('a recording is stored only when it is whole: three attempts each, the status line says how it ended', async (t) => {
  const { page } = await openServed({ settings: { lang: 'en' } });
  for (const [kind, what, stored, status] of [
    ['tone', 'a recording of six seconds', true, 'Voice stored on this device and will start immediately at adhan time'],
    ['short', 'a recording under 50,000 bytes', false, NOT_STORED],
    ['truncated', 'a download cut off half way', false, NOT_STORED],
    ['html', 'an error page of text, large enough', false, NOT_STORED],
    [404, 'a missing file', false, NOT_STORED],
    ['slow', 'a download that never ends', false, NOT_STORED],
  ]) {
    await t.test(what, async () => {
      env.fixtures.audio.set(PINVALE, kind);
      env.fixtures.clear();
      try {
        await page.evaluate(async (name) => { await caches.delete(name); }, VOICE_CACHE);
        // The first status line the download writes, kept as it is written (a whole recording from
        // this machine can be stored before another round trip to the page).
        await page.evaluate(() => {
          window.__stored = null;
          window.__firstStatus = null;
          const el = document.getElementById('voice-cache-status');
          const seen = new MutationObserver(() => {
            if (window.__firstStatus === null) window.__firstStatus = el.textContent;
            seen.disconnect();
          });
          seen.observe(el, { childList: true, characterData: true, subtree: true });
          ensureVoices([KLVR_CONFIG.voicePinvale], true, false).then((r) => { window.__stored = r; });
        });
        await page.waitForFunction(() => window.__firstStatus !== null);
        assert.equal(await page.evaluate(() => window.__firstStatus), 'Downloading the voice to this device… 0/1');
        assert.equal(await runUntil(page, 'window.__stored'), stored);
        assert.equal(await page.textContent('#voice-cache-status'), stored ? '✅ ' + status : status);
        assert.equal(await cached(page, FIXTURE_ORIGIN + PINVALE), stored);
        // One download when it is whole, else three attempts (1.5 s and 3 s apart).
        assert.equal(env.fixtures.received(PINVALE).length, stored ? 1 : 3);
      } finally {
        env.fixtures.audio.delete(PINVALE);
      }
    });
  }
});

// The voice controls, in each language.
const VOICE_TEXTS = {
  ar: {
    test: '▶ جرّب الصوت', stop: '⏹ إيقاف', same: 'نفس الصوت الأساسي', first: 'مشاري راشد العفاسي (الأساسي)',
    title: 'تجربة صوت المؤذن', stored: '✅ الصوت متخزن على الجهاز وهيبدأ على طول وقت الأذان', all: ' (١٥/١٥)',
    prayers: ['الفجر', 'الظهر', 'العصر', 'المغرب', 'العشاء'],
  },
  en: {
    test: '▶ Test Voice', stop: '⏹ Stop', same: 'Same as main voice', first: 'Mishary Rashid Alafasy (default)',
    title: 'Muezzin voice test', stored: '✅ Voice stored on this device and will start immediately at adhan time', all: ' (15/15)',
    prayers: ['Fajr', 'Dhuhr', 'Asr', 'Maghrib', 'Isha'],
  },
};

for (const [lang, x] of Object.entries(VOICE_TEXTS)) {
  test(`${lang}: the voice controls test, stop, choose per prayer and store every voice`, async () => {
    const { page, log } = await env.newPage({ settings: { lang } });
    await openFile(page);
    await pastSplash(page);
    await page.evaluate(() => go('settings'));
    const controls = await page.evaluate(() => ({
      test: document.getElementById('voice-test').textContent,
      stop: document.getElementById('voice-stop').textContent,
      main: [...document.querySelectorAll('#set-voice option')].map((o) => o.textContent),
      labels: [...document.querySelectorAll('#per-prayer-voices label')].map((l) => l.textContent),
      ppv: [...document.querySelectorAll('#per-prayer-voices [data-ppv]')].map((s) => [s.dataset.ppv, s.value, s.options.length, s.options[0].textContent]),
    }));
    assert.deepEqual([controls.test, controls.stop, controls.main.length, controls.main[0], controls.labels], [x.test, x.stop, 14, x.first, x.prayers]);
    assert.deepEqual(controls.ppv, ['Fajr', 'Dhuhr', 'Asr', 'Maghrib', 'Isha'].map((k) => [k, '', 15, x.same]));

    // Test: the main voice's regular recording, with its label under the title; then it is stored.
    await page.click('#voice-test');
    await page.waitForFunction(() => !player.audio.paused && player.audio.currentTime > 0);
    assert.deepEqual(await page.evaluate(() => [document.getElementById('ab-title').textContent,
      document.getElementById('ab-sub').textContent, player.adhan]), [x.title, x.first, true]);
    await page.waitForFunction((t) => document.getElementById('voice-cache-status').textContent === t, x.stored);
    assert.ok(await cached(page, TELORAN));
    await page.click('#voice-stop');
    assert.deepEqual(await page.evaluate(() => [player.audio.paused, document.getElementById('audiobar').classList.contains('show')]), [true, false]);

    // A voice for Fajr: saved, and its two recordings join the stored set; "same as main" takes it out.
    await page.selectOption('[data-ppv="Fajr"]', 'makkah');
    await page.waitForFunction((t) => document.getElementById('voice-cache-status').textContent === t, x.stored);
    const saved = () => page.evaluate(() => JSON.parse(localStorage.getItem('klvr:settings')).perPrayer);
    const files = () => page.evaluate(() => adhanAudioUrls().map((u) => new URL(u).pathname));
    assert.deepEqual([await saved(), await files()], [{ Fajr: 'makkah' },
      ['/audio/voices/teloran.mp3', '/audio/voices/makkah.mp3', '/audio/voices/makkahfajr.mp3']]);
    await page.selectOption('[data-ppv="Fajr"]', '');
    assert.deepEqual([await saved(), await files()], [{}, ['/audio/voices/teloran.mp3']]);
    await page.selectOption('#set-voice', 'madinah');
    assert.equal(await page.evaluate(() => JSON.parse(localStorage.getItem('klvr:settings')).voice), 'madinah');

    // Download all: the button is off while its run lasts, then every recording is stored.
    await page.click('#voice-download-all');
    assert.equal(await page.isDisabled('#voice-download-all'), true);
    await page.waitForFunction((t) => document.getElementById('voice-cache-status').textContent === t, x.stored + x.all, { timeout: 20_000 });
    assert.equal(await page.isDisabled('#voice-download-all'), false);
    assert.equal(await page.evaluate(async () => (await (await caches.open('klvr-voices-v1')).keys()).length), 15);
    assert.deepEqual([log.pageErrors, log.appErrors()], [[], []]);
  });
}

test('a corrupt stored per-prayer choice shows the main voice and stores only the good choices', async () => {
  for (const [perPrayer, pickers, files] of [
    ['garbage', ['', '', '', '', ''], ['teloran']],
    [{ Fajr: 42, Asr: '', Isha: 'madinah' }, ['', '', '', '', 'madinah'], ['teloran', 'madinah']],
  ]) {
    const { page, log } = await env.newPage({ settings: { lang: 'en', perPrayer } });
    await openFile(page);
    await pastSplash(page);
    assert.deepEqual(await page.evaluate(() => [...document.querySelectorAll('[data-ppv]')].map((s) => s.value)), pickers);
    assert.deepEqual(await page.evaluate(() => adhanAudioUrls().map((u) => new URL(u).pathname.split('/').pop().replace('.mp3', ''))),
      files);
    assert.deepEqual(log.pageErrors, []);
  }
});
