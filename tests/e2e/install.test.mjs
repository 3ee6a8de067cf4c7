// The install prompt: install cards hidden when running installed, the browser's install offer
// when there is one, the instruction sheet when there is none, and the installed toast.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { openFile, pastSplash, useBrowser } from './helpers.mjs';

const env = useBrowser();

// Makes the page look installed: the display-mode query matches, or the navigator says standalone.
function standaloneByDisplayMode() {
  const mm = globalThis.matchMedia.bind(globalThis);
  globalThis.matchMedia = (q) => {
    if (/display-mode:\s*standalone/.test(q)) return { matches: true, media: q, addEventListener() {}, addListener() {} };
    return mm(q);
  };
}
function standaloneByNavigator() {
  Object.defineProperty(Navigator.prototype, 'standalone', { get: () => true, configurable: true });
}

const MODES = [
  // name, init scripts, install cards hidden
  ['a browser tab', [], false],
  ['display mode standalone', [standaloneByDisplayMode], true],
  ['navigator.standalone', [standaloneByNavigator], true],
];

test('install cards are hidden exactly when running as an installed app', async () => {
  for (const [name, init, hidden] of MODES) {
    const { page, context } = await env.newPage({ init });
    await openFile(page);
    const cards = await page.evaluate(() =>
      Array.from(document.querySelectorAll('.install-cta')).map((el) => el.classList.contains('hidden')));
    assert.ok(cards.length >= 2, 'home and settings install cards');
    assert.deepEqual(cards, cards.map(() => hidden), name);
    await context.close();
  }
});

async function openApp() {
  const { page, log } = await env.newPage();
  await openFile(page);
  await pastSplash(page);
  return { page, log };
}

const sheetOpen = (page) => page.evaluate(() => document.getElementById('install-sheet').classList.contains('open'));

test('without an install offer the install button opens the instruction sheet, which closes two ways', async () => {
  const { page } = await openApp();
  const closers = [
    ['the OK button', () => page.click('#install-sheet-close')],
    ['the backdrop', () => page.locator('#install-sheet').click({ position: { x: 20, y: 20 } })],
  ];
  for (const [name, close] of closers) {
    await page.click('#install-card [data-install]');
    assert.equal(await sheetOpen(page), true, 'opened before closing by ' + name);
    await page.locator('#install-sheet .sheet-body h3').click(); // a click inside the sheet keeps it open
    assert.equal(await sheetOpen(page), true);
    await close();
    assert.equal(await sheetOpen(page), false, 'closed by ' + name);
  }
});

// Dispatches a stand-in for the browser's install offer whose user choice is `outcome`.
function offerInstall(page, outcome) {
  return page.evaluate((o) => {
    window.__prompts = 0;
    const ev = new Event('beforeinstallprompt', { cancelable: true });
    ev.prompt = () => { window.__prompts += 1; };
    ev.userChoice = Promise.resolve({ outcome: o, platform: 'web' });
    window.dispatchEvent(ev);
    return ev.defaultPrevented;
  }, outcome);
}

const OUTCOMES = [
  // outcome, prompts after two clicks, sheet open after the second click
  ['accepted', 1, true],
  ['dismissed', 2, false],
];

test('an install offer is kept and shown by the install button; an accepted offer is used once', async () => {
  for (const [outcome, prompts, sheetAfter] of OUTCOMES) {
    const { page } = await openApp();
    assert.equal(await offerInstall(page, outcome), true, 'the browser banner is suppressed');
    await page.click('#install-card [data-install]');
    assert.equal(await page.evaluate(() => window.__prompts), 1, outcome);
    assert.equal(await sheetOpen(page), false, 'the offer, not the sheet');
    await page.click('#install-card [data-install]');
    assert.equal(await page.evaluate(() => window.__prompts), prompts, outcome);
    assert.equal(await sheetOpen(page), sheetAfter, outcome);
  }
});

test('the installed event shows the installed toast in the interface language', async () => {
  for (const [settings, text] of [[{}, 'تم تثبيت كلفارا على جهازك 🎉'], [{ lang: 'en' }, 'Kelvara was installed on your device 🎉']]) {
    const { page, context } = await env.newPage({ settings });
    await openFile(page);
    await page.evaluate(() => window.dispatchEvent(new Event('appinstalled')));
    const toast = await page.evaluate(() => {
      const t = document.getElementById('toast');
      return [t.textContent, t.classList.contains('show'), t.getAttribute('role')];
    });
    assert.deepEqual(toast, [text, true, 'status']);
    await context.close();
  }
});
