// The document served from localhost: the service worker it registers after load, the core and
// voice caches, the clean-up of older caches, and push messages turned into adhan notifications.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { startStatic, useBrowser } from './helpers.mjs';

const env = useBrowser();
let site;
before(async () => {
  site = await startStatic();
});
after(() => site && site.close());

const CORE_FILES = ['', 'index.html', 'manifest.webmanifest', 'icon-192.png', 'icon-512.png', 'icon-maskable-512.png'];
const VOICE = 'http://127.0.0.1:47613/voices/test.mp3';

// Waits until the page's worker is activated and controls the page.
function workerReady(page) {
  return page.evaluate(async () => {
    const reg = await navigator.serviceWorker.ready;
    const sw = reg.active;
    if (sw.state !== 'activated') {
      await new Promise((r) => sw.addEventListener('statechange', () => sw.state === 'activated' && r()));
    }
    if (!navigator.serviceWorker.controller) {
      await new Promise((r) => navigator.serviceWorker.addEventListener('controllerchange', r, { once: true }));
    }
    return { scope: reg.scope, script: sw.scriptURL };
  });
}

// The served document is the web host's (over 4 MB of text): on a loaded two-core machine its load
// event can take longer than the default wait.
const LOAD_WAIT = { waitUntil: 'load', timeout: 90000 };

async function openServed(opts = {}) {
  const { page, context, log } = await env.newPage({ clock: false, ...opts });
  await page.goto(site.url, LOAD_WAIT);
  const reg = await workerReady(page);
  return { page, context, log, reg };
}

test('the static server sends the worker and the manifest with their types', async () => {
  const TYPES = [
    ['sw', /^text\/javascript/],
    ['manifest.webmanifest', /^application\/manifest\+json/],
    ['index.html', /^text\/html/],
  ];
  for (const [file, type] of TYPES) {
    const res = await fetch(site.url + file);
    assert.equal(res.status, 200, file);
    assert.match(res.headers.get('content-type'), type, file);
  }
});

test('the worker registers after the load event, for the document\'s folder, and keeps the core files', async () => {
  // Records the document's state at the moment the page asks for a worker.
  const recordRegister = () => {
    const reg = ServiceWorkerContainer.prototype.register;
    window.__registerAt = [];
    ServiceWorkerContainer.prototype.register = function (...a) {
      window.__registerAt.push([document.readyState, String(a[0])]);
      return reg.apply(this, a);
    };
  };
  const { page, reg } = await openServed({ init: [recordRegister] });
  assert.deepEqual(reg, { scope: site.url, script: site.url + 'sw' });
  assert.deepEqual(await page.evaluate(() => window.__registerAt), [['complete', './sw']]);
  const cached = await page.evaluate(async () => {
    const c = await caches.open('klvr-v213');
    return (await c.keys()).map((r) => r.url).sort();
  });
  for (const f of CORE_FILES) assert.ok(cached.includes(site.url + f), `core cache holds ./${f}`);
  assert.equal(await page.evaluate(() => SW_CACHE_NAME), 'klvr-v213', 'the page reads the same cache');
});

test('a stored adhan recording is answered from the voice cache, without asking its server', async () => {
  const { page } = await openServed();
  env.fixtures.clear();
  const got = await page.evaluate(async (url) => {
    const voices = await caches.open('klvr-voices-v1');
    await voices.put(url, new Response('RIFF-fake-adhan', { headers: { 'content-type': 'audio/mpeg' } }));
    const stored = await fetch(url);
    const other = await fetch(url.replace('test.mp3', 'unknown.mp3'));
    return { status: stored.status, type: stored.headers.get('content-type'), body: await stored.text(), other: other.status };
  }, VOICE);
  assert.deepEqual(got, { status: 200, type: 'audio/mpeg', body: 'RIFF-fake-adhan', other: 404 });
  assert.deepEqual(env.fixtures.requests.map((r) => r.path), ['/voices/unknown.mp3']);
});

test('activation removes older release caches but never the voice cache', async () => {
  const { page, context } = await env.newPage({ clock: false });
  // A page of the same site without the worker fills the caches of an older release first.
  await page.route(site.url + 'seed.html', (r) => r.fulfill({ contentType: 'text/html', body: '<!doctype html><title>seed</title>' }));
  await page.goto(site.url + 'seed.html');
  await page.evaluate(async (url) => {
    await (await caches.open('klvr-v100')).put('./old.txt', new Response('old'));
    await (await caches.open('klvr-v212')).put('./old.txt', new Response('old'));
    await (await caches.open('klvr-voices-v1')).put(url, new Response('voice'));
  }, VOICE);
  assert.equal(await page.evaluate(() => navigator.serviceWorker.getRegistrations().then((r) => r.length)), 0);
  await page.goto(site.url, LOAD_WAIT);
  await workerReady(page);
  const after = await page.evaluate(async (url) => ({
    names: (await caches.keys()).sort(),
    voice: await (await caches.open('klvr-voices-v1')).match(url).then((r) => r && r.text()),
  }), VOICE);
  assert.deepEqual(after, { names: ['klvr-v213', 'klvr-voices-v1'], voice: 'voice' });
  await context.close();
});

// Delivers a push message to the page's worker through the DevTools protocol.
async function pushTo(context, page, data) {
  const cdp = await context.newCDPSession(page);
  const registered = new Promise((resolve) => {
    cdp.on('ServiceWorker.workerRegistrationUpdated', (e) => {
      const r = e.registrations.find((x) => x.scopeURL === site.url && !x.isDeleted);
      if (r) resolve(r.registrationId);
    });
  });
  await cdp.send('ServiceWorker.enable');
  const registrationId = await registered;
  await cdp.send('ServiceWorker.deliverPushMessage', { origin: site.url.replace(/\/$/, ''), registrationId, data });
  await cdp.detach();
}

// Arms the page's worker to report its next shown notification. Returns a function that waits for
// that notification to be shown and then answers the worker's notifications.
async function nextNotification(context, page) {
  const worker = context.serviceWorkers()[0] || await context.waitForEvent('serviceworker');
  await worker.evaluate(() => {
    const show = ServiceWorkerRegistration.prototype.showNotification;
    self.__klvrShown = new Promise((resolve) => {
      ServiceWorkerRegistration.prototype.showNotification = function (...args) {
        ServiceWorkerRegistration.prototype.showNotification = show;
        return show.apply(this, args).then((r) => {
          resolve();
          return r;
        });
      };
    });
  });
  return async () => {
    await worker.evaluate(() => self.__klvrShown);
    return page.evaluate(async () => {
      const list = await (await navigator.serviceWorker.ready).getNotifications();
      return list.map((n) => ({ title: n.title, body: n.body }));
    });
  };
}

const PUSHES = [
  // payload, expected notification
  [JSON.stringify({ title: 'الفجر', body: 'حان الآن موعد أذان الفجر' }), { title: 'الفجر', body: 'حان الآن موعد أذان الفجر' }],
  [JSON.stringify({ body: 'العصر' }), { title: 'كلفارا — حان وقت الصلاة', body: 'العصر' }],
  ['plain text', { title: 'كلفارا — حان وقت الصلاة', body: 'plain text' }],
  ['', { title: 'كلفارا — حان وقت الصلاة', body: 'حان الآن موعد الأذان' }],
];

test('every push message shows a notification', async () => {
  const { page, context } = await openServed();
  await context.grantPermissions(['notifications'], { origin: site.url.replace(/\/$/, '') });
  for (const [data, expected] of PUSHES) {
    await page.evaluate(async () => (await (await navigator.serviceWorker.ready).getNotifications()).forEach((n) => n.close()));
    const shown = await nextNotification(context, page);
    await pushTo(context, page, data);
    assert.deepEqual(await shown(), [expected], data);
  }
});

test('a tap on the notification brings the open window to the adhan', async () => {
  const { page, context } = await openServed();
  await context.grantPermissions(['notifications'], { origin: site.url.replace(/\/$/, '') });
  const shown = await nextNotification(context, page);
  await pushTo(context, page, JSON.stringify({ title: 'الظهر' }));
  assert.equal((await shown()).length, 1);
  const [worker] = context.serviceWorkers();
  // The click handler as the system would call it for the shown notification.
  await worker.evaluate(async () => {
    const [n] = await self.registration.getNotifications();
    self.dispatchEvent(new NotificationEvent('notificationclick', { notification: n }));
  });
  await page.waitForURL(site.url + '#adhan');
  assert.equal(context.pages().length, 1, 'the open window was used, no second one');
  // The page takes the fragment away and points to the prayer list.
  await page.waitForFunction(() => location.hash === '' && document.getElementById('toast').textContent.startsWith('🕌'));
  assert.equal(await page.textContent('#toast'), '🕌 حان وقت الصلاة — دوس ▶ جنب الصلاة لسماع الأذان');
  const left = await page.evaluate(async () => (await (await navigator.serviceWorker.ready).getNotifications()).length);
  assert.equal(left, 0, 'the tapped notification is closed');
});
