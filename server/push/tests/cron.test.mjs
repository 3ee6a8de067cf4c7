// Push server: the cron end to end. Subscriptions stored through /subscribe; the cron fired at
// chosen minutes; the local push service receives one request per due subscription, whose VAPID
// JWT verifies with the server key and whose body decrypts (the tests' own RFC 8291 decryptor
// and web-push's http_ece) to the prayer kelvara-cli gives for that place and day.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { join } from 'node:path';
import ece from 'http_ece';
import {
  PROTOCOL, ROOT, browserSubscription, decryptPush, registration, startPushService, startWorker, until, verifyVapid,
} from './helpers.mjs';

const CLI = join(ROOT, '..', '..', 'build', 'bin', 'kelvara-cli');
const MINUTE = 60000;
const DAY = 86400000;

const cli = (...args) => JSON.parse(execFileSync(CLI, ['times', ...args, '--json'], { encoding: 'utf8' }));
const instant = (zone, date, hhmm) =>
  Number(execFileSync('date', ['-d', `${date} ${hhmm}`, '+%s'], { env: { TZ: zone }, encoding: 'utf8' })) * 1000;
const isoDay = (ms) => new Date(ms).toISOString().slice(0, 10);
// A date some days after the machine's clock (stored rows are due from now on), or the first
// month-day after that.
const soon = (days) => isoDay(Date.now() + days * DAY);
function nextMonthDay(mmdd) {
  const year = new Date(Date.now() + 3 * DAY).getUTCFullYear();
  const candidate = `${year}-${mmdd}`;
  return Date.parse(candidate) > Date.now() + 3 * DAY ? candidate : `${year + 1}-${mmdd}`;
}
const CAIRO = { lat: 30.0444, lng: 31.2357, city: 'القاهرة', tz: 'Africa/Cairo', asr: 1 };
// Cairo's index in the core's city table.
const CAIRO_CITY = '0';
// The last Sunday of March after the next few days: Europe leaves winter time at 01:00 UTC.
function europeSpringForward() {
  for (let year = new Date(Date.now() + 3 * DAY).getUTCFullYear(); ; year++) {
    const d = new Date(Date.UTC(year, 2, 31));
    d.setUTCDate(31 - d.getUTCDay());
    if (d.getTime() > Date.now() + 3 * DAY) return isoDay(d.getTime());
  }
}

let worker;
let push;
before(async () => {
  push = await startPushService();
  worker = await startWorker();
});
after(async () => {
  await worker.close();
  await push.close();
});

// Every endpoint, key and coordinate this file registers: none may appear in the Worker's logs.
const secrets = new Set();
async function subscribe(id, place = CAIRO) {
  const sub = browserSubscription(push.endpoint(id));
  for (const v of [sub.json.endpoint, sub.json.keys.p256dh, sub.json.keys.auth, String(place.lat), String(place.lng)]) secrets.add(v);
  const res = await worker.post(PROTOCOL.paths.subscribe, registration(sub, place));
  assert.equal(res.status, 200, await res.text());
  return sub;
}
const rowOf = async (sub) => (await worker.rows()).find((r) => r.endpoint === sub.json.endpoint);
const from = (id) => push.received.filter((r) => r.id === id);
const payloadOf = (req, sub) => JSON.parse(decryptPush(req.body, sub));

// Ticks are made after the last one's pushes have left: a subscription due at `ms` in a place
// of its own ends each step, and its push is waited for.
let sentinels = 0;
async function drain(afterMs) {
  const id = `sentinel-${sentinels++}`;
  const place = { lat: 21.4225, lng: 39.8262, city: 'مكة المكرمة', tz: 'Asia/Riyadh', asr: 1 };
  const sub = await subscribe(id, place);
  // Its first prayer from afterMs on, from that day's times or the next day's own (a prayer keeps
  // its clock time only to within a minute or so from one day to the next); the row is made due
  // just before it.
  const timesOf = (day) => {
    const rec = cli('--lat', String(place.lat), '--lon', String(place.lng), '--offset', '3', '--date', day);
    return ['Fajr', 'Dhuhr', 'Asr', 'Maghrib', 'Isha'].map((k) => instant(place.tz, day, rec[k]));
  };
  const day = afterMs + 3 * 3600000;
  const at = timesOf(isoDay(day)).concat(timesOf(isoDay(day + DAY))).find((t) => t >= afterMs);
  await worker.db.prepare('UPDATE subscriptions SET next_due = ?1, next_prayer = NULL WHERE endpoint = ?2')
    .bind(at - 5 * MINUTE, sub.json.endpoint).run();
  await worker.tick(at);
  await push.waitFor(push.received.filter((r) => r.id !== id).length + 1);
  await until(async () => from(id).length === 1, 'the sentinel push');
  await worker.post(PROTOCOL.paths.unsubscribe, { endpoint: sub.json.endpoint });
}

describe('cron', () => {
  test('a prayer minute: one verified, decryptable push per due subscription; a 410 removes its row', async () => {
    const date = soon(3);
    const expected = cli('--city', CAIRO_CITY, '--date', date);
    const maghrib = instant('Africa/Cairo', date, expected.Maghrib);
    const a = await subscribe('due-a');
    const b = await subscribe('due-b');
    const gone = await subscribe('gone');
    push.answers.gone = [410];
    const london = await subscribe('london', { lat: 51.5074, lng: -0.1278, city: 'لندن', tz: 'Europe/London', asr: 1 });
    // Due an hour after the tick: the cron must leave the row alone.
    await worker.db.prepare('UPDATE subscriptions SET next_due = ?1 WHERE endpoint = ?2')
      .bind(maghrib + 3600000, london.json.endpoint).run();
    const londonBefore = await rowOf(london);

    await worker.tick(maghrib);
    await push.waitFor(3);
    assert.deepEqual(push.received.map((r) => r.id).sort(), ['due-a', 'due-b', 'gone']);
    for (const [req, sub] of [[from('due-a')[0], a], [from('due-b')[0], b]]) {
      const claims = verifyVapid(req.headers.authorization, worker.vapid);
      assert.equal(claims.aud, new URL(sub.json.endpoint).origin);
      assert.ok(claims.exp > Date.now() / 1000 && claims.exp <= Date.now() / 1000 + 24 * 3600);
      assert.equal(req.headers['content-encoding'], 'aes128gcm');
      assert.ok(Number(req.headers.ttl) > 0);
      const payload = payloadOf(req, sub);
      assert.deepEqual(payload, {
        kind: 'prayer', title: 'كلفارا — حان وقت صلاة المغرب', body: `القاهرة · ${expected.Maghrib.replace(/\d/g, (d) => '٠١٢٣٤٥٦٧٨٩'[d])}`,
        tag: PROTOCOL.payload.tag, prayer: 'Maghrib', prayers: ['Maghrib'], date, time: expected.Maghrib,
      });
      // web-push's own decryption reads the same bytes.
      const plain = ece.decrypt(req.body, { version: 'aes128gcm', privateKey: sub.ecdh, authSecret: sub.json.keys.auth });
      assert.deepEqual(JSON.parse(plain), payload);
    }
    await until(async () => !(await rowOf(gone)), 'the gone subscription deleted');
    await until(async () => (await rowOf(a)).last_sent_at !== null, 'the last notification time');
    const row = await rowOf(a);
    assert.equal(row.next_prayer, `${date} Isha`);
    assert.equal(row.next_due, instant('Africa/Cairo', date, expected.Isha));
    assert.deepEqual(await rowOf(london), londonBefore, 'a row that is not due is not touched');

    // After unsubscribing, the next prayer reaches only the one still subscribed.
    await worker.post(PROTOCOL.paths.unsubscribe, { endpoint: b.json.endpoint });
    await worker.tick(row.next_due);
    await push.waitFor(4);
    await drain(row.next_due + MINUTE);
    assert.equal(from('due-a').length, 2);
    assert.equal(payloadOf(from('due-a')[1], a).prayer, 'Isha');
    assert.equal(from('due-b').length, 1);
    for (const s of [a, london]) await worker.post(PROTOCOL.paths.unsubscribe, { endpoint: s.json.endpoint });
  });

  test('429 and 5xx are sent again on the next ticks, three tries at most; the others go on', async () => {
    push.received.length = 0;
    const date = soon(5);
    const expected = cli('--city', CAIRO_CITY, '--date', date);
    const dhuhr = instant('Africa/Cairo', date, expected.Dhuhr);
    const busy = await subscribe('busy');
    const down = await subscribe('down');
    const fine = await subscribe('fine');
    push.answers.busy = [429, 201];
    push.answers.down = [500];
    const rows = async () => Promise.all([busy, down, fine].map(rowOf));

    await worker.tick(dhuhr);
    await push.waitFor(3);
    await until(async () => (await rows()).every((r) => r.tries === 1 || r.last_sent_at !== null)
      && (await rowOf(busy)).tries === 1 && (await rowOf(down)).tries === 1, 'first tries recorded');
    assert.equal((await rowOf(busy)).next_prayer, `${date} Dhuhr`, 'the failed prayer is due again');
    await worker.tick(dhuhr + MINUTE);
    await push.waitFor(5);
    await until(async () => (await rowOf(busy)).tries === 0 && (await rowOf(down)).tries === 2, 'second tries');
    await worker.tick(dhuhr + 2 * MINUTE);
    await push.waitFor(6);
    await until(async () => (await rowOf(down)).tries === 0, 'given up after three tries');
    await worker.tick(dhuhr + 3 * MINUTE);
    await drain(dhuhr + 4 * MINUTE);
    assert.deepEqual([from('busy').length, from('down').length, from('fine').length], [2, 3, 1]);
    for (const r of from('busy').concat(from('fine'))) assert.equal(payloadOf(r, r.id === 'busy' ? busy : fine).prayer, 'Dhuhr');
    const after = await rows();
    assert.ok(after.every((r) => r.next_prayer === `${date} Asr`), JSON.stringify(after.map((r) => r.next_prayer)));
    for (const s of [busy, down, fine]) await worker.post(PROTOCOL.paths.unsubscribe, { endpoint: s.json.endpoint });
  });

  // [name, place, date, what must arrive]: ticks every 10 minutes through the local day (each
  // tick sends what fell due in the 15 minutes before it), then each prayer must have come once.
  const DAY_CASES = [
    ['midnight sun, no rule: only the prayers that occur', { lat: 78.2232, lng: 15.6267, city: 'موقعي الحالي', tz: 'Arctic/Longyearbyen', asr: 1 }, nextMonthDay('06-21')],
    ['polar night, no rule', { lat: 78.2232, lng: 15.6267, city: 'موقعي الحالي', tz: 'Arctic/Longyearbyen', asr: 2 }, nextMonthDay('12-21')],
    ['London, middle rule: Isha and Fajr share a minute after midnight', { lat: 51.5074, lng: -0.1278, city: 'لندن', tz: 'Europe/London', asr: 1, highLat: 'middle' }, nextMonthDay('06-21')],
    ['London on the day summer time begins', { lat: 51.5074, lng: -0.1278, city: 'لندن', tz: 'Europe/London', asr: 1 }, europeSpringForward()],
  ];
  for (const [name, place, date] of DAY_CASES) {
    test(`a whole day: ${name}`, async () => {
      push.received.length = 0;
      const id = `day-${name.slice(0, 12).replace(/\W/g, '')}`;
      const sub = await subscribe(id, place);
      const start = instant(place.tz, date, '00:00');
      const end = instant(place.tz, isoDay(Date.parse(date) + DAY), '00:00');
      for (let t = start; t < end + 20 * MINUTE; t += 10 * MINUTE) await worker.tick(t);
      await drain(end + 30 * MINUTE);
      const got = from(id).map((r) => payloadOf(r, sub));
      // What kelvara-cli gives for that day and the next (an Isha after midnight, and a
      // next-day Fajr in the first minutes), kept to the ticked span.
      // Prayers that share a minute come in one push naming them all.
      const seen = got.flatMap((p) => p.prayers);
      if (place.highLat === 'middle') assert.ok(got.some((p) => p.prayers.join() === 'Isha,Fajr'), JSON.stringify(got));
      const offsetAtNoon = (d) => (instant('UTC', d, '12:00') - instant(place.tz, d, '12:00')) / 3600000;
      const want = [];
      for (const d of [isoDay(Date.parse(date) - DAY), date, isoDay(Date.parse(date) + DAY)]) {
        const rec = cli('--lat', String(place.lat), '--lon', String(place.lng), '--offset', String(offsetAtNoon(d)), '--date', d,
          '--asr', String(place.asr), '--high-lat', place.highLat || 'none');
        for (const k of ['Fajr', 'Dhuhr', 'Asr', 'Maghrib', 'Isha']) {
          if (rec[k] === '--:--') continue;
          let at = instant(place.tz, d, rec[k]);
          if (k === 'Isha' && rec.Maghrib !== '--:--' && rec.Isha < rec.Maghrib) at += DAY;
          if (at >= start - 15 * MINUTE && at < end + 11 * MINUTE) want.push(k);
        }
      }
      assert.deepEqual(seen.sort(), want.sort());
      await worker.post(PROTOCOL.paths.unsubscribe, { endpoint: sub.json.endpoint });
    });
  }

  // [name, target wall-clock time of Isha]: a place at 45° N in summer whose Isha falls on the
  // last minute of the day or the first of the next (the core wraps it past midnight).
  const MIDNIGHT_CASES = [['23:59', 'Isha on the last minute of the day'], ['00:00', 'Isha on the first minute after midnight']];
  for (const [hhmm, name] of MIDNIGHT_CASES) {
    test(`ticks each minute across midnight send the prayer once: ${name}`, async () => {
      push.received.length = 0;
      const date = nextMonthDay('06-21');
      const lng = Array.from({ length: 41 }, (_, i) => +(4 + i * 0.05).toFixed(2))
        .find((x) => cli('--lat', '45', '--lon', String(x), '--offset', '2', '--date', date).Isha === hhmm);
      assert.ok(lng !== undefined, `a longitude whose Isha is ${hhmm}`);
      const id = `midnight-${hhmm.replace(':', '')}`;
      const sub = await subscribe(id, { lat: 45, lng, city: 'موقعي الحالي', tz: 'Europe/Paris', asr: 1 });
      const nextDay = isoDay(Date.parse(date) + DAY);
      const start = instant('Europe/Paris', date, '23:50');
      for (let t = start; t <= instant('Europe/Paris', nextDay, '00:10'); t += MINUTE) await worker.tick(t);
      assert.equal((await rowOf(sub)).next_prayer, `${nextDay} Fajr`);
      await worker.post(PROTOCOL.paths.unsubscribe, { endpoint: sub.json.endpoint });
      await drain(instant('Europe/Paris', nextDay, '00:11'));
      const got = from(id).map((r) => payloadOf(r, sub));
      assert.deepEqual(got.map((p) => [p.prayers.join(), p.date, p.time]), [['Isha', date, hhmm]]);
    });
  }

  test('a tick reads and writes the due rows only, by D1\'s own row counters', async () => {
    push.received.length = 0;
    const date = soon(7);
    const maghrib = instant('Africa/Cairo', date, cli('--city', CAIRO_CITY, '--date', date).Maghrib);
    const due = [await subscribe('counted-a'), await subscribe('counted-b')];
    // 420 rows due a month later, stored directly (7 rows a statement: D1 binds at most 100 values).
    const fill = [];
    for (let i = 0; i < 420; i += 7) {
      const rows = Array.from({ length: 7 }, (_, k) => [`https://push.test/later/${i + k}`, 'k', 'a', 30, 31, 'c', 'Africa/Cairo', 1, 0, maghrib + 30 * DAY]);
      fill.push(worker.db.prepare(`INSERT INTO subscriptions (endpoint, p256dh, auth, lat, lng, city, tz, asr, subscribed_at, next_due)
        VALUES ${rows.map(() => '(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)').join(', ')}`).bind(...rows.flat()));
    }
    await worker.db.batch(fill);
    const dueCount = (await worker.db.prepare('SELECT COUNT(*) AS n FROM subscriptions WHERE next_due < ?1').bind(maghrib + MINUTE).first()).n;
    const logged = worker.logs.length;
    await worker.tick(maghrib);
    await push.waitFor(2);
    await until(async () => worker.logs.slice(logged).some((l) => l.includes('"tick"')), 'the tick\'s log line');
    const stats = JSON.parse(worker.logs.slice(logged).find((l) => l.includes('"tick"')));
    assert.ok(dueCount >= 2 && stats.rows === dueCount, `${stats.rows} rows moved, ${dueCount} due`);
    // One index read a due row for the select, one primary-key read for its update.
    assert.ok(stats.rowsRead <= 2 * dueCount + 1, `rows read ${stats.rowsRead} for ${dueCount} due of 422`);
    assert.ok(stats.rowsWritten <= 2 * dueCount, `rows written ${stats.rowsWritten}`);
    await until(async () => (await Promise.all(due.map(rowOf))).every((r) => r.last_sent_at !== null), 'the pushes recorded');
    await worker.db.prepare("DELETE FROM subscriptions WHERE endpoint LIKE 'https://push.test/later/%'").run();
    for (const s of due) await worker.post(PROTOCOL.paths.unsubscribe, { endpoint: s.json.endpoint });
  });

  test('the cron reads the due rows through the next-due index', async () => {
    const plan = await worker.db.prepare(
      'EXPLAIN QUERY PLAN SELECT endpoint FROM subscriptions WHERE next_due < ?1 ORDER BY next_due LIMIT 500',
    ).bind(0).all();
    assert.match(JSON.stringify(plan.results), /USING INDEX subscriptions_next_due/);
  });

  // Last: the logs of every tick, push and failure above (gone, busy, polar days, midnight).
  test('the logs hold counts only: no endpoint, key or coordinate; no tick failed to plan a row', async () => {
    const ticks = worker.logs.filter((l) => l.includes('"tick"')).map((l) => JSON.parse(l));
    assert.ok(ticks.length > 100 && worker.logs.some((l) => l.includes('"queue"')), 'the ticks and queue messages were logged');
    assert.deepEqual(ticks.filter((t) => t.failedPlans !== 0), []);
    for (const line of worker.logs) {
      for (const secret of secrets) assert.ok(!line.includes(secret), `a log line holds ${secret}: ${line}`);
    }
  });
});
