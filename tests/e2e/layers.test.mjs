// A failing module does not take the rest of the document with it: documents built with a broken
// prayer-tab layer still show the home view and run every module after it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { bundleVariant, openFile, useBrowser } from './helpers.mjs';

const env = useBrowser();

// Runs as part of the last module (klvr-a11y): what the later modules left behind.
const MARKER = `window.__lastModule = {
  core: KLVR_CORE.julianDate(2025, 3, 21),
  version: typeof KLVR_VERSION === 'string' ? KLVR_VERSION : null,
  back: typeof window.KlvrBack,
  offline: typeof KlvrOfflinePrivacy,
  a11y: typeof window.KlvrA11yEnhance,
};
`;

// The module list with a prayer-tab layer of the given body at its place, after sw-register.
function withBrokenLayer(lines) {
  const out = [];
  for (const line of lines) {
    const name = line.trim().split(/\s+/)[0];
    if (name === 'prayer-tab') continue;
    if (name === 'klvr-a11y') {
      out.push(line + ' {tmp}/marker.js');
      continue;
    }
    out.push(line);
    if (name === 'sw-register') out.push('prayer-tab  script  {tmp}/prayer-tab.js');
  }
  return out;
}

const FAILURES = [
  // name, body of the prayer-tab module, expected warning, expected uncaught error
  ['a failure inside the layer guard', "klvrLayer('prayer-tab', function () { throw new Error('boom'); });\n",
    /^\[prayer-tab\] layer failed:.*boom/, null],
  ['a failure that escapes the module', "throw new Error('escaped');\n", null, /escaped/],
];

for (const [name, body, warning, uncaught] of FAILURES) {
  test(`${name} leaves the base views and the later modules working`, async (t) => {
    const variant = bundleVariant({ edit: withBrokenLayer, files: { 'prayer-tab.js': body, 'marker.js': MARKER } });
    t.after(variant.remove);
    const { page, log } = await env.newPage();
    await openFile(page, '', variant.file);
    const state = await page.evaluate(() => ({
      last: window.__lastModule,
      active: Array.from(document.querySelectorAll('#app .view.active')).map((v) => v.id),
      markers: (() => {
        const html = document.documentElement.outerHTML;
        return [html.indexOf('<!-- module: sw-register -->'), html.indexOf('<!-- module: prayer-tab -->'),
          html.indexOf('<!-- module: sections -->')];
      })(),
    }));
    const [swReg, prayerTab, sections] = state.markers;
    assert.ok(swReg < prayerTab && prayerTab < sections, 'the broken layer stands at its place');
    assert.deepEqual(state.last, { core: 2460755.5, version: '2.1.3', back: 'function', offline: 'object', a11y: 'function' });
    assert.deepEqual(state.active, ['view-home']);
    const warned = log.appWarnings().filter((w) => w.startsWith('[prayer-tab]'));
    if (warning) {
      assert.equal(warned.length, 1, log.warnings.join('\n'));
      assert.match(warned[0].replace(/\n/g, ' '), warning);
    } else {
      assert.deepEqual(warned, []);
    }
    if (uncaught) {
      assert.equal(log.pageErrors.length, 1, log.pageErrors.join('\n'));
      assert.match(log.pageErrors[0], uncaught);
    } else {
      assert.deepEqual(log.pageErrors, []);
    }
  });
}
