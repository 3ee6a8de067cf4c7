// main module: Umm al-Qura Hijri dates from the platform calendar, and the crescent day adjustment.
// The Umm al-Qura day numbers come from the platform's calendar (one formatter); the month and
// weekday names are the platform's own long names, kept here so start-up does not build four more
// formatters (the tests compare them with Intl for every month and weekday).
let hijriNumFmt;
function hijriNumFormat() {
  if (hijriNumFmt === undefined) {
    try {
      hijriNumFmt = new Intl.DateTimeFormat('en', { calendar: 'islamic-umalqura', day: 'numeric', month: 'numeric', year: 'numeric' });
    } catch (e) {
      hijriNumFmt = null;
    }
  }
  return hijriNumFmt;
}
const HIJRI_MONTHS_AR = ['محرم', 'صفر', 'ربيع الأول', 'ربيع الآخر', 'جمادى الأولى', 'جمادى الآخرة', 'رجب', 'شعبان', 'رمضان', 'شوال',
  'ذو القعدة', 'ذو الحجة'];
const HIJRI_MONTHS_EN = ['Muharram', 'Safar', 'Rabiʻ I', 'Rabiʻ II', 'Jumada I', 'Jumada II', 'Rajab', 'Shaʻban', 'Ramadan', 'Shawwal',
  'Dhuʻl-Qiʻdah', 'Dhuʻl-Hijjah'];
const WEEKDAYS_AR = ['الأحد', 'الاثنين', 'الثلاثاء', 'الأربعاء', 'الخميس', 'الجمعة', 'السبت'];
const WEEKDAYS_EN = ['Sunday', 'Monday', 'Tuesday', 'Wednesday', 'Thursday', 'Friday', 'Saturday'];

// The Hijri date of the local calendar day holding `date`.
function hijriOf(date) {
  const d = date || new Date();
  const parts = {};
  for (const p of hijriNumFormat().formatToParts(d)) parts[p.type] = p.value;
  const monthNum = parseInt(parts.month, 10);
  return {
    day: parseInt(parts.day, 10),
    monthNum,
    year: parseInt(parts.year, 10),
    monthName: HIJRI_MONTHS_AR[monthNum - 1],
    weekday: WEEKDAYS_AR[d.getDay()],
    monthNameEn: HIJRI_MONTHS_EN[monthNum - 1],
    weekdayEn: WEEKDAYS_EN[d.getDay()],
  };
}

// The user's crescent adjustment: a stored whole number clamped to -2..2; any other text ("1.5",
// "2x", "") counts as 0.
function hijriAdj() {
  const text = String(rawStore.get(RAW_KEYS.hijriAdj, '0')).trim();
  if (!/^[+-]?\d+$/.test(text)) return 0;
  return Math.max(-2, Math.min(2, parseInt(text, 10)));
}

// The adjusted Hijri date: the date of the day `adj` calendar days away, named by the unmoved weekday.
function adjustedHijriOf(date, adj) {
  const d = date || new Date();
  const a = adj === undefined ? hijriAdj() : adj;
  const moved = new Date(d.getFullYear(), d.getMonth(), d.getDate() + a, d.getHours(), d.getMinutes(), d.getSeconds());
  const h = hijriOf(moved);
  const base = hijriOf(d);
  return { ...h, weekday: base.weekday, weekdayEn: base.weekdayEn, adjusted: a !== 0 };
}

const HIJRI_SEARCH_LO = -25567; // 1 January 1900
const HIJRI_SEARCH_HI = 47846; // 31 December 2100
const hijriToGregMemo = new Map();

// The local date (at 12:00) whose Hijri date is exactly year-month-day, or null: a binary search
// over the days of 1900-2100, since Hijri dates grow with the days. Answers are kept, as the
// platform calendar cannot change while the page runs.
function hijriToGreg(year, month, day) {
  const target = year * 10000 + month * 100 + day;
  if (hijriToGregMemo.has(target)) {
    const hit = hijriToGregMemo.get(target);
    return hit === null ? null : new Date(hit);
  }
  let lo = HIJRI_SEARCH_LO;
  let hi = HIJRI_SEARCH_HI;
  let found = null;
  while (lo <= hi) {
    const mid = Math.floor((lo + hi) / 2);
    const probe = new Date(1970, 0, 1 + mid, 12, 0, 0, 0);
    const h = hijriOf(probe);
    const v = h.year * 10000 + h.monthNum * 100 + h.day;
    if (v === target) {
      found = probe;
      break;
    }
    if (v < target) lo = mid + 1;
    else hi = mid - 1;
  }
  hijriToGregMemo.set(target, found ? found.getTime() : null);
  return found;
}

// Local midnight of 1 Ramadan of Hijri year `year`, or null when the calendar has no such day.
function ramadanStart(year) {
  const first = hijriToGreg(year, 9, 1);
  return first ? new Date(first.getFullYear(), first.getMonth(), first.getDate()) : null;
}

// Length of a Hijri month: 29 or 30 (30 when either first day cannot be located).
function daysInHijriMonth(year, month) {
  const first = hijriToGreg(year, month, 1);
  const next = month === 12 ? hijriToGreg(year + 1, 1, 1) : hijriToGreg(year, month + 1, 1);
  if (!first || !next) return 30;
  return Math.round((next - first) / 86400000);
}
