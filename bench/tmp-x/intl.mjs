import { launchBrowser } from '/work/main/tests/e2e/helpers.mjs';
const b = await launchBrowser();
for (const order of [['tz', 'hijri', 'plain', 'num'], ['plain', 'tz', 'hijri'], ['num', 'tz', 'hijri'], ['hijri', 'tz']]) {
  const p = await (await b.newContext()).newPage();
  await p.goto('file:///tmp/exp-b64.html');
  console.log(order.join(','), JSON.stringify(await p.evaluate((order) => {
    const mk = {
      tz: () => new Intl.DateTimeFormat('en-US', { timeZone: 'Africa/Cairo', calendar: 'gregory', hourCycle: 'h23', year: 'numeric', month: '2-digit', day: '2-digit', hour: '2-digit', minute: '2-digit', second: '2-digit' }).formatToParts(new Date()),
      hijri: () => new Intl.DateTimeFormat('en', { calendar: 'islamic-umalqura', day: 'numeric', month: 'numeric', year: 'numeric' }).formatToParts(new Date()),
      plain: () => Intl.DateTimeFormat().resolvedOptions().timeZone,
      num: () => (1234.5).toLocaleString('ar-EG'),
    };
    return order.map((k) => { const t = performance.now(); mk[k](); return k + ' ' + (performance.now() - t).toFixed(1); });
  }, order)));
}
await b.close();
