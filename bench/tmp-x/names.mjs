import { launchBrowser } from '/work/main/tests/e2e/helpers.mjs';
const b = await launchBrowser(); const p = await (await b.newContext()).newPage();
await p.goto('about:blank');
console.log(JSON.stringify(await p.evaluate(() => {
  const f = (l, o) => new Intl.DateTimeFormat(l, o);
  const wd = (l) => [...Array(7)].map((_, i) => f(l, { weekday: 'long' }).format(new Date(2024, 0, 7 + i)));
  const hm = (l) => { const out = {}; const num = f('en', { calendar: 'islamic-umalqura', month: 'numeric' }); const nm = f(l, { calendar: 'islamic-umalqura', month: 'long' }); for (let t = Date.UTC(2024,0,1); Object.keys(out).length < 12; t += 86400000 * 10) { const d = new Date(t); out[num.format(d)] = nm.format(d); } return [...Array(12)].map((_, i) => out[String(i + 1)]); };
  const gm = [...Array(12)].map((_, i) => f('en-US', { month: 'long' }).format(new Date(2024, i, 5)));
  const wdHijriAr = [...Array(7)].map((_, i) => f('ar', { calendar: 'islamic-umalqura', weekday: 'long' }).format(new Date(2024, 0, 7 + i)));
  const wdHijriEn = [...Array(7)].map((_, i) => f('en', { calendar: 'islamic-umalqura', weekday: 'long' }).format(new Date(2024, 0, 7 + i)));
  return { wdAr: wdHijriAr, wdEn: wdHijriEn, wdEnUS: wd('en-US'), hmAr: hm('ar'), hmEn: hm('en'), gm };
}), null, 1));
await b.close();
