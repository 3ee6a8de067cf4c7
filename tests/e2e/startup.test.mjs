// What the head modules and init() write on the root element: embed mode from the URL fragment,
// the stored theme before the first style sheet, language, title and mushaf font size.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { openFile, useBrowser } from './helpers.mjs';

const env = useBrowser();

function rootState(page) {
  return page.evaluate(() => {
    const r = document.documentElement;
    const attrs = {};
    for (const a of r.attributes) if (a.name.startsWith('data-tallo-')) attrs[a.name] = a.value;
    return attrs;
  });
}

const EMBED = [
  // fragment, expected data-tallo-* attributes
  ['', { 'data-tallo-view': 'app' }],
  ['tallo_view=app&tallo_size=large', { 'data-tallo-view': 'app' }],
  ['tallo_target=tv', { 'data-tallo-view': 'app', 'data-tallo-target': 'tv' }],
  ['tallo_target=TV', { 'data-tallo-view': 'app' }],
  ['tallo_view=widget&tallo_size=huge',
    { 'data-tallo-view': 'widget', 'data-tallo-widget': 'default', 'data-tallo-instance': '', 'data-tallo-size': 'small' }],
  ['tallo_view=widget&tallo_widget=next&tallo_instance=7&tallo_size=watch_round',
    { 'data-tallo-view': 'widget', 'data-tallo-widget': 'next', 'data-tallo-instance': '7', 'data-tallo-size': 'watch_round' }],
  ['tallo_target=tv&tallo_view=widget&tallo_size=medium',
    { 'data-tallo-view': 'widget', 'data-tallo-target': 'tv', 'data-tallo-widget': 'default', 'data-tallo-instance': '', 'data-tallo-size': 'medium' }],
];

test('the URL fragment sets the embed attributes of the root', async () => {
  const { page } = await env.newPage();
  for (const [hash, expected] of EMBED) {
    await openFile(page, hash);
    // A fragment-only change does not reload; start from a blank page each time.
    assert.deepEqual(await rootState(page), expected, `#${hash}`);
    await page.goto('about:blank');
  }
});

test('widget mode with an unknown size: small widget, no splash, no tab bar, transparent background', async () => {
  const { page, log } = await env.newPage();
  await openFile(page, 'tallo_view=widget&tallo_size=huge');
  const s = await page.evaluate(() => {
    const first = document.head.firstElementChild;
    return {
      splash: document.querySelectorAll('#klvr-splash').length,
      firstInHead: first.tagName + ' ' + first.textContent,
      bodyBg: getComputedStyle(document.body).backgroundColor,
      rootBg: getComputedStyle(document.documentElement).backgroundColor,
      wTimes: getComputedStyle(document.querySelector('#w-times')).display,
      wName: getComputedStyle(document.querySelector('#w-name')).fontSize,
      wCount: getComputedStyle(document.querySelector('#w-count')).fontSize,
    };
  });
  assert.equal(s.splash, 0);
  assert.match(s.firstInHead, /^STYLE .*transparent/);
  assert.equal(s.bodyBg, 'rgba(0, 0, 0, 0)');
  assert.equal(s.rootBg, 'rgba(0, 0, 0, 0)');
  assert.equal(s.wTimes, 'none');
  assert.equal(s.wName, '24px');
  assert.equal(s.wCount, '24px');
  assert.equal(await page.locator('#widget-view').isVisible(), true);
  for (const hidden of ['#app', '#tabbar', '#audiobar', '#theme-toggle']) {
    assert.equal(await page.locator(hidden).isVisible(), false, hidden);
  }
  assert.deepEqual(log.pageErrors, []);
});

test('outside widget mode the widget is hidden and the app shows', async () => {
  const { page } = await env.newPage();
  await openFile(page, 'tallo_target=tv');
  assert.equal(await page.locator('#widget-view').isVisible(), false);
  assert.equal(await page.locator('#tabbar').isVisible(), true);
  assert.equal(await page.evaluate(() => getComputedStyle(document.body).fontSize), '22px');
  await page.goto('about:blank');
  await openFile(page);
  assert.equal(await page.evaluate(() => getComputedStyle(document.body).fontSize), '16px');
});

// Records the order in which the root's data-theme is written and the style sheets are parsed.
function recordThemeOrder() {
  window.__events = [];
  new MutationObserver((records) => {
    for (const r of records) {
      if (r.type === 'attributes' && r.attributeName === 'data-theme') {
        window.__events.push('theme=' + document.documentElement.getAttribute('data-theme'));
      }
      for (const n of r.addedNodes || []) {
        if (n.nodeName === 'STYLE' || (n.nodeName === 'LINK' && n.rel === 'stylesheet')) window.__events.push('sheet');
      }
    }
  }).observe(document, { childList: true, subtree: true, attributes: true, attributeFilter: ['data-theme'] });
}

const THEMES = [
  // stored settings text, data-theme before the first sheet, data-theme after start-up
  [JSON.stringify({ theme: 'green' }), 'lavender', 'lavender'],
  [JSON.stringify({ theme: 'navy' }), 'sky', 'sky'],
  [JSON.stringify({ theme: 'brown' }), 'apricot', 'apricot'],
  [JSON.stringify({ theme: 'midnight' }), 'midnight', 'midnight'],
  [JSON.stringify({ theme: 'auto' }), null, null],
  [JSON.stringify({ theme: '' }), null, null],
  ['{not json', null, 'lavender'],
];

test('the stored theme is on the root before the first style sheet', async () => {
  for (const [stored, early, after] of THEMES) {
    const { page, log, context } = await env.newPage({ settings: stored, init: [recordThemeOrder] });
    await openFile(page);
    const { events, theme } = await page.evaluate(() => ({
      events: window.__events,
      theme: document.documentElement.getAttribute('data-theme'),
    }));
    const firstSheet = events.indexOf('sheet');
    assert.ok(firstSheet >= 0, 'style sheets were seen');
    const before = events.slice(0, firstSheet).filter((e) => e.startsWith('theme='));
    assert.deepEqual(before, early ? ['theme=' + early] : [], `${stored}: ${events.join(' ')}`);
    assert.equal(theme, after, stored);
    assert.deepEqual(log.pageErrors, [], stored);
    await context.close();
  }
});

test('the lavender palette applies for a stored "green" theme', async () => {
  const { page } = await env.newPage({ settings: { theme: 'green' } });
  await openFile(page);
  const bg = await page.evaluate(() => getComputedStyle(document.documentElement).getPropertyValue('--bg').trim());
  assert.equal(bg, '#f6f3fb');
});

const ROOTS = [
  // stored settings, lang, dir, title, --quran-size
  [undefined, 'ar', 'rtl', 'كلفارا', '1.65rem'],
  [{ lang: '' }, 'ar', 'rtl', 'كلفارا', '1.65rem'],
  [{ lang: 'en', quranFont: 2.2 }, 'en', 'ltr', 'Kelvara', '2.2rem'],
  [{ lang: 'ar', quranFont: 0 }, 'ar', 'rtl', 'كلفارا', '1.65rem'],
];

test('init() writes language, direction, title and the mushaf font size', async () => {
  for (const [settings, lang, dir, title, size] of ROOTS) {
    const { page, context } = await env.newPage({ settings });
    await openFile(page);
    const got = await page.evaluate(() => [
      document.documentElement.lang,
      document.documentElement.dir,
      document.title,
      document.documentElement.style.getPropertyValue('--quran-size'),
    ]);
    assert.deepEqual(got, [lang, dir, title, size], JSON.stringify(settings));
    await context.close();
  }
});

// Views the home does not show are prepared after the load event, when the page is idle, or at
// once when one of them is opened first; the home's own state (the theme) is there at load.
// The later modules' parts in those views: the settings cards, the mushaf rows, the adhkar search
// box and the simplified-text card.
const LATER_PARTS = ['zq-settings-card', 'klvr-access-card', 'm190-frame', 'klvr180-readmode', 'klvr180-paper',
  'adhkar-search', 'v200-quran'];

test('start steps for other views wait for the idle page, or for their view to open', async () => {
  const state = (page) => page.evaluate((ids) => ({
    surahs: document.querySelectorAll('#surah-list [data-open-surah]').length,
    school: document.getElementById('set-school').value,
    theme: document.getElementById('theme-toggle').textContent,
    parts: ids.filter((id) => document.getElementById(id)),
    modes: ['zq-bigfont', 'klvr-senior'].filter((c) => document.documentElement.classList.contains(c)),
  }), LATER_PARTS);
  const settings = { school: 1, theme: 'dark' };
  const raw = { 'klvr:bigFont': '1', 'klvr:seniorMode': '1' };
  const { page } = await env.newPage({ settings, storage: raw });
  await openFile(page);
  const atLoad = await state(page);
  assert.equal(atLoad.surahs, 0, 'the surah list is not written before the load event');
  assert.deepEqual(atLoad.parts, [], 'the later modules\' parts of other views wait too');
  assert.equal(atLoad.theme, '☀️', 'the theme switch is set at start');
  assert.deepEqual(atLoad.modes, ['zq-bigfont', 'klvr-senior'], 'the large-text and senior modes apply at start');
  await page.clock.runFor(2500);
  assert.deepEqual(await state(page), { surahs: 114, school: '1', theme: '☀️', parts: LATER_PARTS, modes: ['zq-bigfont', 'klvr-senior'] });
  assert.deepEqual(await page.evaluate(() => [document.getElementById('zq-bigfont').checked, document.getElementById('klvr-senior-toggle').checked]),
    [true, true], 'the settings cards show the stored modes');

  const { page: opened } = await env.newPage({ settings });
  await openFile(opened);
  await opened.evaluate(() => go('settings'));
  const first = await state(opened);
  assert.equal(first.school, '1', 'opening a view runs the steps kept for later first');
  assert.deepEqual(first.parts, LATER_PARTS, 'with the later modules\' parts');
  await opened.evaluate(() => openSurah(112));
  assert.ok((await opened.locator('#reader-body .ayah, #reader-body .fayah').count()) > 0, 'openSurah writes the surah');
});
