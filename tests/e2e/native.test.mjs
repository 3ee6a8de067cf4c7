// The guarded host-bridge helpers nativeCall / nativeHas / nativeHandled against every shape the
// optional KelvaraNative object can take.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { openFile, useBrowser } from './helpers.mjs';

const env = useBrowser();

// name, host set-up (runs in the page), expected { call, has, handled } for method "ping" with args (1, "a").
const HOSTS = [
  ['no host object', 'delete window.KelvaraNative',
    { call: { ok: false }, has: false, handled: false }],
  ['method missing', 'window.KelvaraNative = { other() { return true; } }',
    { call: { ok: false }, has: false, handled: false }],
  ['method is not a function', 'window.KelvaraNative = { ping: true }',
    { call: { ok: false }, has: false, handled: false }],
  ['method throws', 'window.KelvaraNative = { ping() { throw new Error("bridge down"); } }',
    { call: { ok: false, error: 'bridge down' }, has: true, handled: false }],
  ['answers false', 'window.KelvaraNative = { ping() { return false; } }',
    { call: { ok: true, value: false }, has: true, handled: false }],
  ['answers an empty string', 'window.KelvaraNative = { ping() { return ""; } }',
    { call: { ok: true, value: '' }, has: true, handled: false }],
  ['answers true', 'window.KelvaraNative = { ping() { return true; } }',
    { call: { ok: true, value: true }, has: true, handled: true }],
  ['gets the arguments, called on the host', 'window.KelvaraNative = { ping(...a) { return this === window.KelvaraNative && JSON.stringify(a); } }',
    { call: { ok: true, value: '[1,"a"]' }, has: true, handled: true }],
  ['host object that cannot be read', 'Object.defineProperty(window, "KelvaraNative", { configurable: true, get() { throw new Error("denied"); } })',
    { call: { ok: false, error: 'denied' }, has: false, handled: false }],
];

test('nativeCall, nativeHas and nativeHandled over every host shape', async () => {
  const { page } = await env.newPage();
  await openFile(page);
  for (const [name, setup, expected] of HOSTS) {
    const got = await page.evaluate((src) => {
      // Each case starts without a host object.
      Object.defineProperty(window, 'KelvaraNative', { configurable: true, writable: true, value: undefined });
      delete window.KelvaraNative;
      (0, eval)(src);
      const r = nativeCall('ping', 1, 'a');
      const call = { ok: r.ok };
      if ('value' in r && r.value !== undefined) call.value = r.value;
      if (r.error) call.error = r.error.message;
      return { call, has: nativeHas('ping'), handled: nativeHandled('ping', 1, 'a') };
    }, setup);
    assert.deepEqual(got, expected, name);
  }
});
