import { chromium } from '/work/main/node_modules/playwright-core/index.mjs';
import { serveDir } from '/work/main/tools/serve/serve.mjs';
import { CHROMIUM_ARGS, findChromium } from '/work/main/tests/e2e/helpers.mjs';
const { server, url } = await serveDir('/work/main/build/test-dist');
const browser = await chromium.launch({ executablePath: findChromium(), args: CHROMIUM_ARGS });
for (const scheme of ['light', 'dark']) {
  const context = await browser.newContext({ viewport: { width: 390, height: 844 }, colorScheme: scheme });
  if (scheme === 'dark') await context.addInitScript(() => localStorage.setItem('klvr:settings', JSON.stringify({ theme: 'dark' })));
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await cdp.send('Network.enable');
  await cdp.send('Network.emulateNetworkConditions', { offline: false, latency: 562.5, downloadThroughput: 1.47e6 / 8, uploadThroughput: 675e3 / 8 });
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: 4 });
  const t0 = Date.now();
  page.goto(url, { timeout: 120000 }).catch(() => {});
  for (const at of [2000, 4000, 5000, 6000, 7000, 9000]) {
    await new Promise((r) => setTimeout(r, at - (Date.now() - t0)));
    await page.screenshot({ path: `/tmp/slow-${scheme}-${at}.png` }).catch((e) => console.log(e.message));
    console.log(scheme, at, 'taken at', Date.now() - t0, await page.evaluate(() => [document.getElementById('klvr-splash') ? document.getElementById('klvr-splash').className || 'shown' : 'gone', document.readyState, (document.getElementById('next-countdown')||{}).textContent]).catch(() => '?'));
  }
  await context.close();
}
await browser.close(); server.close();
