// main module: prayer times for the current place; the solar computation lives in the WebAssembly core.
const PRAYERS = [
  { key: 'Fajr', ar: 'الفجر', en: 'Fajr' },
  { key: 'Sunrise', ar: 'الشروق', en: 'Sunrise', noTrack: true },
  { key: 'Dhuhr', ar: 'الظهر', en: 'Dhuhr' },
  { key: 'Asr', ar: 'العصر', en: 'Asr' },
  { key: 'Maghrib', ar: 'المغرب', en: 'Maghrib' },
  { key: 'Isha', ar: 'العشاء', en: 'Isha' },
];
const TRACKED_PRAYERS = PRAYERS.filter((p) => !p.noTrack);

function pname(p) {
  return isEn() ? p.en : p.ar;
}

// The engine's high-latitude rules: 'none' keeps the method as written (no Fajr or Isha where the sun
// never sinks far enough); the others estimate them from the length of the night.
const HIGH_LAT_RULES = ['none', 'middle', 'seventh', 'angle'];

function highLatRule() {
  return HIGH_LAT_RULES.includes(S.highLat) ? S.highLat : 'none';
}

const PT = {
  // Julian date at 0h UT of a Gregorian day.
  julianDate(y, m, d) {
    return KLVR_CORE.julianDate(y, m, d);
  },
  // The day's eight times ("HH:MM" or "--:--") for the date's local calendar day, and `adjusted`:
  // the keys a high-latitude rule changed.
  timesFor(date, lat, lon, offsetHours, asrFactor, rule) {
    return KLVR_CORE.timesFor(lat, lon, date.getFullYear(), date.getMonth() + 1, date.getDate(), offsetHours, asrFactor,
      rule || 'none');
  },
};

const TZ_PARTS_FMT = new Map();
function tzPartsFormat(zone) {
  let f = TZ_PARTS_FMT.get(zone);
  if (!f) {
    f = new Intl.DateTimeFormat('en-US', {
      timeZone: zone, calendar: 'gregory', hourCycle: 'h23',
      year: 'numeric', month: '2-digit', day: '2-digit', hour: '2-digit', minute: '2-digit', second: '2-digit',
    });
    TZ_PARTS_FMT.set(zone, f);
  }
  return f;
}

function deviceOffsetHours(date) {
  return -date.getTimezoneOffset() / 60;
}

// Offset in hours east of UTC of an IANA zone at an instant; the device's offset for an unknown zone.
function tzOffsetHours(date, zone) {
  try {
    const p = {};
    for (const part of tzPartsFormat(zone).formatToParts(date)) p[part.type] = part.value;
    const asUtc = Date.UTC(+p.year, +p.month - 1, +p.day, +p.hour, +p.minute, +p.second);
    const instant = Math.floor(date.getTime() / 1000) * 1000;
    return (asUtc - instant) / 3600000;
  } catch (e) {
    return deviceOffsetHours(date);
  }
}

// The offset for the times of `date`'s calendar day at `place`: the one in force at local noon of
// that day, so a day with a daylight-saving change is computed with the offset of its daytime,
// whatever the moment of computing (and the same as the month tables, which compute at noon).
function tzFor(date, place) {
  const y = date.getFullYear();
  const m = date.getMonth();
  const d = date.getDate();
  if (!place || !place.tz) return deviceOffsetHours(new Date(y, m, d, 12, 0, 0));
  const utcNoon = new Date(Date.UTC(y, m, d, 12, 0, 0));
  const guess = tzOffsetHours(utcNoon, place.tz);
  return tzOffsetHours(new Date(utcNoon.getTime() - guess * 3600000), place.tz);
}

// English Gregorian month names, as the platform's 'en-US' long form gives them.
const GREG_MONTHS_EN = ['January', 'February', 'March', 'April', 'May', 'June', 'July', 'August', 'September', 'October',
  'November', 'December'];

let timingsData = null;

function computeTimingsData(date) {
  const place = currentLoc();
  const factor = S.school === 1 ? 2 : 1;
  const h = hijriOf(date);
  return {
    timings: PT.timesFor(date, place.lat, place.lon, tzFor(date, place), factor, highLatRule()),
    hijri: {
      weekday: { ar: h.weekday, en: h.weekdayEn },
      day: String(h.day),
      month: { ar: h.monthName, en: h.monthNameEn, number: h.monthNum },
      year: String(h.year),
    },
    greg: {
      weekday: { en: WEEKDAYS_EN[date.getDay()] },
      day: pad2(date.getDate()),
      month: { en: GREG_MONTHS_EN[date.getMonth()] },
      year: date.getFullYear(),
    },
  };
}

// The calendar day of an instant at the current place: in the city's zone, or the device's own day
// for a device position. One day is kept, so the 1 s tick asks the zone only when a day ends.
let placeDayMemo = { tz: undefined, from: 0, to: 0, parts: null };
function placeDay(instant) {
  const t = instant || new Date();
  const tz = currentLoc().tz || null;
  const ms = t.getTime();
  if (placeDayMemo.tz === tz && ms >= placeDayMemo.from && ms < placeDayMemo.to) return placeDayMemo.parts;
  let parts = { y: t.getFullYear(), m: t.getMonth() + 1, d: t.getDate() };
  if (tz) {
    try {
      const p = {};
      for (const part of tzPartsFormat(tz).formatToParts(t)) p[part.type] = part.value;
      parts = { y: +p.year, m: +p.month, d: +p.day };
    } catch (e) { /* the device's day */ }
  }
  parts.key = parts.y + '-' + pad2(parts.m) + '-' + pad2(parts.d);
  const next = new Date(Date.UTC(parts.y, parts.m - 1, parts.d + 1));
  placeDayMemo = {
    tz, parts,
    from: zonedInstant(parts.y, parts.m, parts.d, 0, 0, tz).getTime(),
    to: zonedInstant(next.getUTCFullYear(), next.getUTCMonth() + 1, next.getUTCDate(), 0, 0, tz).getTime(),
  };
  return parts;
}

// The instant at which the wall clock of zone `tz` reads y-m-d h:mi (the device's clock without one).
function zonedInstant(y, m, d, h, mi, tz) {
  if (!tz) return new Date(y, m - 1, d, h, mi, 0, 0);
  const wall = Date.UTC(y, m - 1, d, h, mi);
  let t = wall - tzOffsetHours(new Date(wall), tz) * 3600000;
  t = wall - tzOffsetHours(new Date(t), tz) * 3600000;
  return new Date(t);
}

function loadTimings() {
  // The times of the place's own day (a device-local date carrying its calendar fields).
  const day = placeDay(new Date());
  timingsData = computeTimingsData(new Date(day.y, day.m - 1, day.d, 12, 0, 0));
  renderHome();
}
