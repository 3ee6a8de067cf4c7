import { chromium } from '/work/main/node_modules/playwright-core/index.mjs';
import { findChromium } from '/work/main/tests/e2e/helpers.mjs';
import { OFFLINE_ARGS } from '/work/main/bench/trace.mjs';
const browser = await chromium.launch({ executablePath: findChromium(), args: OFFLINE_ARGS });
const file = process.argv[2];
for (let run = 0; run < 2; run++) {
const context = await browser.newContext(); const page = await context.newPage();
await browser.startTracing(page, { categories: ['devtools.timeline', 'v8', 'blink', 'loading', 'disabled-by-default-devtools.timeline', 'disabled-by-default-devtools.timeline.stack'] });
await page.goto('file://' + file, { waitUntil: 'load' });
const events = JSON.parse((await browser.stopTracing()).toString()).traceEvents;
await context.close();
if (run === 0) continue;
const parse = events.find((e) => e.name === 'ParseHTML');
const main = events.filter((e) => e.pid === parse.pid && e.tid === parse.tid && e.ph === 'X' && e.dur).sort((a,b)=>a.ts-b.ts);
const nav = events.find((e) => e.name === 'navigationStart' && e.pid === parse.pid) || parse;
const load = events.find((e) => e.name === 'MarkLoad' && e.pid === parse.pid);
const t = (e) => ((e.ts - nav.ts)/1000).toFixed(1);
// top-level tasks
for (const e of main) {
  if (e.ts > load.ts) break;
  if (e.name === 'RunTask' && e.dur > 2000) {
    const kids = main.filter(k => k.ts >= e.ts && k.ts + k.dur <= e.ts + e.dur && k !== e && k.dur > 3000 && /^(ParseHTML|EvaluateScript|Layout|UpdateLayoutTree|FunctionCall|TimerFire|EventDispatch|v8.compile|Paint|v8.run|MajorGC|MinorGC|ParseAuthorStyleSheet|Document::UpdateStyleAndLayout|LocalFrameView::UpdateStyleAndLayout|WebFrameWidgetImpl::UpdateLifecycle|FontFace.*|DecodeFont|Decode.*)/.test(k.name));
    console.log(t(e), (e.dur/1000).toFixed(1), 'TASK', kids.map(k => k.name + (k.args?.beginData?.startLine ? '[' + k.args.beginData.startLine + '-' + (k.args.endData?.endLine ?? '') + ']' : '') + (k.args?.data?.lineNumber ? '@' + k.args.data.lineNumber : '') + (k.args?.data?.functionName ? ' ' + k.args.data.functionName : '') + ' ' + (k.dur/1000).toFixed(1)).join(' | '));
  }
}
console.log('load', t(load));
}
await browser.close();
