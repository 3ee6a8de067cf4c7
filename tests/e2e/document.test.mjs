// The built document as shipped: head order, the module markers, the synchronous WebAssembly core, the
// web-font fallback, and a start-up that stays on this machine and logs nothing.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { ROOT, TEST_DIST, TEST_DOC, openFile, useBrowser } from './helpers.mjs';

const env = useBrowser();

function docText() {
  return fs.readFileSync(TEST_DOC, 'utf8');
}

// Module list entries: name and kind, in list order.
function listedModules() {
  return fs.readFileSync(path.join(ROOT, 'app/modules.txt'), 'utf8')
    .split('\n')
    .map((l) => l.trim())
    .filter((l) => l && !l.startsWith('#'))
    .map((l) => {
      const [name, kind, ...rest] = l.split(/\s+/);
      return {
        name, kind, ownStyle: rest.some((t) => t.startsWith('style=')),
        fonts: rest.some((t) => t.startsWith('fonts=')), deflate: rest.includes('encoding=deflate'),
      };
    });
}

test('the head holds its elements in the fixed order', async () => {
  const { page } = await env.newPage({ clock: false });
  await page.goto('about:blank');
  // Parsed as shipped: scripts do not run, so nothing has been rewritten yet.
  const head = await page.evaluate((html) => {
    const doc = new DOMParser().parseFromString(html, 'text/html');
    return Array.from(doc.head.children).map((el) => el.outerHTML.slice(0, 400));
  }, docText());
  const expected = [
    /^<meta charset="utf-8">$/,
    /^<script>[\s\S]*localStorage\.getItem\('klvr:settings'\)/,
    /^<script id="tallo-space-target">/,
    /^<meta name="viewport" content="width=device-width, initial-scale=1, viewport-fit=cover">$/,
    /^<meta name="color-scheme" content="light dark">$/,
    /^<meta name="google" content="notranslate">$/,
    /^<meta name="theme-color" content="#0e5548">$/,
    /^<meta name="mobile-web-app-capable" content="yes">$/,
    /^<meta name="apple-mobile-web-app-capable" content="yes">$/,
    /^<meta name="apple-mobile-web-app-status-bar-style" content="black-translucent">$/,
    /^<meta name="apple-mobile-web-app-title" content="كلفارا">$/,
    /^<meta name="description" content="كلفارا: القرآن الكريم[^"]+Kelvara: the Quran[^"]+">$/,
    /^<link rel="icon" href="\.\/icon-192\.png">$/,
    /^<link rel="apple-touch-icon" href="\.\/icon-192\.png">$/,
    /^<link rel="manifest" href="\.\/manifest\.webmanifest">$/,
    /^<title>كلفارا<\/title>$/,
    /^<link rel="preconnect" href="http:\/\/127\.0\.0\.1:47613">$/,
    /^<link rel="preconnect" href="http:\/\/127\.0\.0\.1:47613" crossorigin="">$/,
    // Applied once loaded: it never holds up the first paint.
    /^<link rel="stylesheet" href="http:\/\/127\.0\.0\.1:47613\/fonts\/css2\?[^"]+" media="print" onload="this\.media='all'">$/,
    // The embedded fonts, registered from their bytes before the first style sheet.
    /^<script>\n\(function \(\) \{\n  var faces = \[\n  \["Kelvara Amiri Quran"/,
    /^<style>/,
    /^<style>/,
    /^<style id="klvr-v173-contrast">/,
  ];
  assert.equal(head.length, expected.length, 'head elements:\n' + head.map((h) => h.slice(0, 80)).join('\n'));
  expected.forEach((re, i) => assert.match(head[i], re, `head element ${i + 1}`));
  // The charset must fall within the first 1024 bytes for the browser to honour it.
  assert.ok(Buffer.from(docText()).indexOf('<meta charset="utf-8">') < 1024);
});

test('the manifest names the app with a stable id', () => {
  const manifest = JSON.parse(fs.readFileSync(path.join(TEST_DIST, 'manifest.webmanifest'), 'utf8'));
  assert.equal(manifest.id, './');
  assert.equal(manifest.start_url, './');
});

test('the web-font style sheet asks for both families, four weights, swap display', () => {
  const href = docText().match(/<link rel="stylesheet" href="([^"]+)"/)[1].replaceAll('&amp;', '&');
  const q = new URL(href).searchParams;
  assert.deepEqual(q.getAll('family'), ['Amiri Quran', 'Tajawal:wght@400;500;700;800']);
  assert.equal(q.get('display'), 'swap');
});

test('module markers follow the module list, each before the element its kind makes', () => {
  const text = docText();
  const markers = [...text.matchAll(/<!-- module: ([a-z0-9-]+) -->\n(<[a-z]+[^>]*>)/g)].map((m) => ({
    name: m[1],
    next: m[2],
  }));
  const listed = listedModules();
  assert.deepEqual(markers.map((m) => m.name), listed.map((m) => m.name));

  // What stands right after each marker follows from the module's kind.
  const START = {
    script: /^<script[ >]/,
    style: /^<style[ >]/,
    data: /^<script type="application\/json" id="klvr-json-/,
    jsdata: /^<script src="data:text\/javascript;base64,/,
  };
  listed.forEach((m, i) => {
    let expected = m.ownStyle ? /^<style>/ : START[m.kind];
    if (m.deflate) expected = /^<script type="text\/x-deflate-base64" id="klvr-json-[a-z0-9-]+" data-size="\d+">/;
    if (m.fonts) expected = /^<script>/;
    assert.match(markers[i].next, expected, `element after the marker of ${m.name}`);
  });

  // Slots: head scripts before the first meta after the charset, styles after the web-font link,
  // the splash first in the body, the rest after the last sheet.
  const at = (s) => text.indexOf(s);
  const marker = (n) => at(`<!-- module: ${n} -->`);
  assert.ok(marker('early-theme') > at('<meta charset') && marker('embed-mode') < at('<meta name="viewport"'));
  assert.ok(marker('style-main') > at('<link rel="stylesheet"') && marker('style-contrast') < at('</head>'));
  assert.equal(text.slice(at('<body>') + '<body>'.length).trimStart().indexOf('<!-- module: splash -->'), 0);
  assert.ok(marker('data-quran') > at('id="notify-help-sheet"') && marker('klvr-a11y') < at('</body>'));
});

test('the WebAssembly core is ready before the main module runs, from a file: URL', async () => {
  // Records, as each module's script element is parsed (before it runs), whether the core exists.
  const { page, log } = await env.newPage({
    init: [() => {
      window.__coreAt = {};
      new MutationObserver((records) => {
        for (const r of records) {
          for (const n of r.addedNodes) {
            if (n.nodeName !== 'SCRIPT') continue;
            let c = n.previousSibling;
            while (c && c.nodeType !== Node.COMMENT_NODE) c = c.previousSibling;
            const m = c && /module: ([a-z0-9-]+)/.exec(c.data);
            // eslint-disable-next-line no-undef
            if (m) window.__coreAt[m[1]] = typeof KLVR_CORE !== 'undefined' && KLVR_CORE !== null;
          }
        }
      }).observe(document, { childList: true, subtree: true });
    }],
  });
  await openFile(page);
  assert.ok(page.url().startsWith('file:'));
  const coreAt = await page.evaluate(() => window.__coreAt);
  assert.equal(coreAt.splash, false);
  assert.equal(coreAt.core, false);
  assert.equal(coreAt.main, true);
  assert.equal(await page.evaluate(() => PT.julianDate(2025, 3, 21)), 2460755.5);
  assert.deepEqual(log.appWarnings().filter((w) => w.startsWith('[core]')), []);
});

test('start-up from a file: URL completes without errors and without leaving the machine', async () => {
  // Real clock: the fake one of the clock API does not record performance marks.
  const { page, log } = await env.newPage({ clock: false });
  env.fixtures.clear();
  await openFile(page);
  const state = await page.evaluate(() => ({
    initDone: performance.getEntriesByName('klvr-init-done').length,
    lang: document.documentElement.lang,
    dir: document.documentElement.dir,
    active: Array.from(document.querySelectorAll('#app .view.active')).map((v) => v.id),
  }));
  assert.deepEqual(state, { initDone: 1, lang: 'ar', dir: 'rtl', active: ['view-home'] });
  assert.deepEqual(log.pageErrors, []);
  assert.deepEqual(log.appWarnings(), []);
  assert.deepEqual(log.appErrors(), []);
  assert.deepEqual(log.blocked, [], 'requests to outside hosts');
  assert.equal(env.fixtures.received('/fonts/css2').length, 1, 'the web-font sheet was asked for');
});

test('when the web fonts cannot load, text is drawn with the embedded offline copies', async () => {
  const { page, context } = await env.newPage();
  await openFile(page);
  const faces = await page.evaluate(async () => {
    await Promise.allSettled(['400', '500', '700', '800'].map((w) => document.fonts.load(`${w} 16px Tajawal`, 'بسم')));
    await document.fonts.load('16px "Amiri Quran"', 'بسم').catch(() => {});
    await document.fonts.ready;
    return Array.from(document.fonts)
      .filter((f) => /Tajawal|Amiri Quran/.test(f.family) && (f.status !== 'unloaded'))
      .map((f) => `${f.family.replaceAll('"', '')} ${f.weight} ${f.display} ${f.status}`)
      .sort();
  });
  // The web fonts fail; the embedded Arabic faces in use are loaded.
  for (const w of ['400', '500', '700', '800']) assert.ok(faces.includes(`Tajawal ${w} swap error`), faces.join('\n'));
  assert.ok(faces.includes('Amiri Quran 400 swap error'), faces.join('\n'));
  assert.ok(faces.includes('Kelvara Amiri Quran 400 swap loaded'), faces.join('\n'));
  assert.ok(faces.some((f) => /^Kelvara Tajawal \d+ swap loaded$/.test(f)), faces.join('\n'));
  // The fonts actually used to draw the splash tagline (Tajawal) and its verse (Amiri Quran).
  const cdp = await context.newCDPSession(page);
  await cdp.send('DOM.enable');
  await cdp.send('CSS.enable');
  const { root } = await cdp.send('DOM.getDocument');
  const used = async (selector) => {
    const { nodeId } = await cdp.send('DOM.querySelector', { nodeId: root.nodeId, selector });
    return (await cdp.send('CSS.getPlatformFontsForNode', { nodeId })).fonts;
  };
  const tagline = await used('.sp-tagline');
  const verse = await used('.sp-verse');
  assert.ok(tagline.some((f) => f.familyName === 'Tajawal' && f.isCustomFont && f.glyphCount > 10), JSON.stringify(tagline));
  // (A machine with Amiri Quran installed draws with that same font, found by its family name first.)
  assert.ok(verse.some((f) => f.familyName === 'Amiri Quran' && f.glyphCount > 10), JSON.stringify(verse));
});

// The launcher's document carries every character outside ASCII as an escape of its own
// language; the web host's keeps them as UTF-8. Both must give the page the same texts: markup,
// style rules, script strings and data.
test('the all-ASCII document gives the same texts as the UTF-8 one', async () => {
  const launcher = fs.readFileSync(TEST_DOC);
  assert.ok(launcher.every((b) => b < 0x80), 'the launcher\'s document is ASCII');
  const texts = [];
  for (const doc of [TEST_DOC, path.join(ROOT, 'build/web/index.html')]) {
    const { page } = await env.newPage();
    await openFile(page, '', doc);
    texts.push(await page.evaluate(() => JSON.stringify({
      title: document.title,
      description: document.querySelector('meta[name="description"]').content,
      splash: document.getElementById('klvr-splash').textContent,
      skeleton: document.getElementById('widget-view').outerHTML,
      rules: Array.from(document.styleSheets).filter((s) => !s.href).map((s) => Array.from(s.cssRules, (r) => r.cssText).join('\n')),
      strings: I18N,
      months: [HIJRI_MONTHS_AR, WEEKDAYS_AR],
      update: window.KLVR_UPDATE_DATA,
      adhkar: KLVR_ADHKAR,
      cities: CITIES,
      folded: klvrNorm('إِنَّا أَعْطَيْنَاكَ الْكَوْثَرَ 🕌'),
    })));
  }
  const [ascii, utf8] = texts.map((t) => JSON.parse(t));
  assert.match(ascii.title, /[\u0600-\u06ff]/);
  for (const key of Object.keys(utf8)) assert.deepEqual(ascii[key], utf8[key], key);
});

test('no build output carries the build machine\'s folder or points the shipped build at the fixtures', () => {
  const shipped = path.join(ROOT, 'build/dist/index.html');
  for (const file of [TEST_DOC, shipped].filter((f) => fs.existsSync(f))) {
    assert.equal(fs.readFileSync(file, 'utf8').indexOf(ROOT), -1, file);
  }
  if (fs.existsSync(shipped)) assert.equal(fs.readFileSync(shipped, 'utf8').indexOf('127.0.0.1'), -1);
});
