import { chromium } from '/work/main/node_modules/playwright-core/index.mjs';
import { findChromium } from '/work/main/tests/e2e/helpers.mjs';
import { OFFLINE_ARGS } from '/work/main/bench/trace.mjs';
const browser = await chromium.launch({ executablePath: findChromium(), args: OFFLINE_ARGS });
const file = process.argv[2];
const self = new Map(); const lines = new Map(); const total = new Map();
for (let run = 0; run < 4; run++) {
  const context = await browser.newContext(); const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await cdp.send('Profiler.enable'); await cdp.send('Profiler.setSamplingInterval', { interval: 50 });
  await cdp.send('Profiler.start');
  await page.goto('file://' + file, { waitUntil: 'load' });
  const { profile } = await cdp.send('Profiler.stop');
  await context.close();
  if (run === 0) continue;
  const byId = new Map(profile.nodes.map((n) => [n.id, n]));
  const parent = new Map(); profile.nodes.forEach((n) => (n.children || []).forEach((c) => parent.set(c, n.id)));
  for (const n of profile.nodes) if (n.callFrame.lineNumber === 2037 && n.callFrame.functionName === '' && n.positionTicks) n.positionTicks.forEach((pt) => { const k = 'L' + pt.line; lines.set(k, (lines.get(k) || 0) + pt.ticks); });
  profile.samples.forEach((id, i) => {
    const dt = profile.timeDeltas[i] / 1000 / 3;
    const n = byId.get(id); const k = n.callFrame.functionName + ':' + n.callFrame.lineNumber;
    self.set(k, (self.get(k) || 0) + dt);
    const seen = new Set(); let p = id;
    while (p !== undefined) { const m = byId.get(p); const kk = m.callFrame.functionName + ':' + m.callFrame.lineNumber; if (!seen.has(kk)) { seen.add(kk); total.set(kk, (total.get(kk) || 0) + dt); } p = parent.get(p); }
  });
}
console.log('LINES'); [...lines].sort((a,b)=>b[1]-a[1]).slice(0,25).forEach(([k,v]) => console.log(v, k));
console.log('SELF'); [...self].sort((a,b)=>b[1]-a[1]).slice(0,30).forEach(([k,v]) => console.log(v.toFixed(1).padStart(6), k));
console.log('TOTAL'); [...total].sort((a,b)=>b[1]-a[1]).slice(0,45).forEach(([k,v]) => console.log(v.toFixed(1).padStart(6), k));
await browser.close();
