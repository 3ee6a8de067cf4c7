// The splash screen on a paused page clock: when it fades, when it leaves the document, and the
// 4.5 s limit that holds whatever else happens.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { openFile, useBrowser } from './helpers.mjs';

const env = useBrowser();

// 'absent', 'shown' or 'hiding' (class sp-hide).
function splashState(page) {
  return page.evaluate(() => {
    const el = document.getElementById('klvr-splash');
    if (!el) return 'absent';
    return el.classList.contains('sp-hide') ? 'hiding' : 'shown';
  });
}

// Runs the clock to each listed moment (ms after the document started) and reads the splash there.
async function timeline(page, steps) {
  const seen = [];
  let now = 0;
  for (const [at, action] of steps) {
    await page.clock.runFor(at - now);
    now = at;
    if (action) await action(page);
    seen.push([at, await splashState(page)]);
  }
  return seen;
}

const clickSplash = (page) => page.mouse.click(195, 300);

// The first removal of the splash silently does nothing, as if its 650 ms timer never came.
function blockFirstRemoval() {
  const remove = Element.prototype.remove;
  let blocked = false;
  Element.prototype.remove = function () {
    if (this.id === 'klvr-splash' && !blocked) {
      blocked = true;
      return undefined;
    }
    return remove.call(this);
  };
}

const PATHS = [
  {
    name: 'left alone',
    steps: [[0], [2099], [2100], [2749], [2750], [4500]],
    expected: ['shown', 'shown', 'hiding', 'hiding', 'absent', 'absent'],
  },
  {
    name: 'clicked at 500 ms',
    steps: [[499], [500, clickSplash], [1149], [1150], [2100], [4500]],
    expected: ['shown', 'hiding', 'hiding', 'absent', 'absent', 'absent'],
  },
  {
    name: 'whose removal is lost',
    init: [blockFirstRemoval],
    steps: [[2100], [2750], [4499], [4500]],
    expected: ['hiding', 'hiding', 'hiding', 'absent'],
  },
  {
    name: 'clicked, whose removal is lost',
    init: [blockFirstRemoval],
    steps: [[500, clickSplash], [1150], [4499], [4500]],
    expected: ['hiding', 'hiding', 'hiding', 'absent'],
  },
];

for (const p of PATHS) {
  test(`splash ${p.name}`, async () => {
    const { page } = await env.newPage({ init: p.init });
    await openFile(page);
    const seen = await timeline(page, p.steps);
    assert.deepEqual(seen, p.steps.map(([at], i) => [at, p.expected[i]]));
  });
}

const MOTION = [
  ['no-preference', '0.6s'],
  ['reduce', '0.15s'],
];

test('the fade lasts 0.6 s, or 0.15 s with reduced motion', async () => {
  for (const [reducedMotion, duration] of MOTION) {
    const { page, context } = await env.newPage({ reducedMotion });
    await openFile(page);
    const got = await page.evaluate(() => {
      const cs = getComputedStyle(document.getElementById('klvr-splash'));
      return [cs.transitionProperty, cs.transitionDuration];
    });
    assert.deepEqual(got, ['opacity', duration], reducedMotion);
    await context.close();
  }
});

test('the splash is a presentation layer over everything', async () => {
  const { page } = await env.newPage();
  await openFile(page);
  const s = await page.evaluate(() => {
    const el = document.getElementById('klvr-splash');
    const cs = getComputedStyle(el);
    return {
      role: el.getAttribute('role'),
      hidden: el.getAttribute('aria-hidden'),
      position: cs.position,
      z: cs.zIndex,
      top: document.elementFromPoint(195, 420).closest('#klvr-splash') === el,
      logo: el.querySelector('img').getAttribute('src'),
      tagline: el.textContent.includes('قرآنك وأذكارك وصلاتك في مكان واحد'),
    };
  });
  assert.deepEqual(s, {
    role: 'presentation', hidden: 'true', position: 'fixed', z: '9999', top: true, logo: './icon-512.png', tagline: true,
  });
});

// What the splash covers is neither laid out nor painted while it shows; it is rendered from the
// moment the fade starts (at 2.1 s, or at once on a click).
test('the home under the splash is rendered only once the splash fades', async () => {
  const rendered = (page) => page.evaluate(() => ['#view-home .hero', '#tabbar [data-nav]']
    .map((s) => document.querySelector(s).checkVisibility()));
  for (const [name, fade] of [['left alone', (page) => page.clock.runFor(2100)], ['clicked', clickSplash]]) {
    const { page, context } = await env.newPage();
    await openFile(page);
    await page.clock.runFor(500);
    assert.deepEqual(await rendered(page), [false, false], name + ': under the splash');
    await fade(page);
    assert.deepEqual(await rendered(page), [true, true], name + ': once it fades');
    await context.close();
  }
});
