// main module: the home hero and prayer card — dates, next prayer and countdown, the day's times with
// check-marks, extra times, the streak line, and the next-prayer widget.
const TIME_RE = /(\d{1,2}):(\d{2})/;

// 12-hour display form: "4:31 AM" in English, "٤:٣١ ص" in Arabic; text without a time stays as it is.
function fmtTime(text) {
  const m = TIME_RE.exec(String(text || ''));
  if (!m) return String(text || '');
  const h = parseInt(m[1], 10);
  const h12 = h % 12 === 0 ? 12 : h % 12;
  const pm = h >= 12;
  if (isEn()) return `${h12}:${m[2]} ${pm ? 'PM' : 'AM'}`;
  return `${toArAlways(h12)}:${toArAlways(m[2])} ${pm ? 'م' : 'ص'}`;
}

// The instant of a clock time of the place on the place's day of `base` (now), or null. The times are
// the place's wall-clock times: a city's are read in the city's zone, so a device kept on another
// zone counts down to the right instant. Instants are kept per day and text, so the tick only looks up.
const instantMemo = new Map();
function timeToDate(text, base) {
  const m = TIME_RE.exec(String(text || ''));
  if (!m) return null;
  const day = placeDay(base || new Date());
  const tz = currentLoc().tz || '';
  const key = tz + '|' + day.key + '|' + m[1] + ':' + m[2];
  let ms = instantMemo.get(key);
  if (ms === undefined) {
    if (instantMemo.size > 64) instantMemo.clear();
    ms = zonedInstant(day.y, day.m, day.d, parseInt(m[1], 10), parseInt(m[2], 10), tz || null).getTime();
    instantMemo.set(key, ms);
  }
  return new Date(ms);
}

// The instant of a prayer of the day of `base`. An Isha earlier than Maghrib lies after midnight (a
// high-latitude rule can put it there) and belongs to the night that follows.
function prayerInstant(key, base) {
  const d = timeToDate(timingsData && timingsData.timings[key], base);
  if (d && key === 'Isha') {
    const maghrib = timeToDate(timingsData.timings.Maghrib, base);
    if (maghrib && d < maghrib) d.setDate(d.getDate() + 1);
  }
  return d;
}

function nextPrayer(now) {
  if (!timingsData) return null;
  const t = now || new Date();
  for (const p of PRAYERS) {
    const d = prayerInstant(p.key, t);
    if (d && d > t) return { p, d, today: true };
  }
  const fajr = timeToDate(timingsData.timings.Fajr, t);
  if (!fajr) return null;
  return { p: PRAYERS[0], d: new Date(fajr.getTime() + 86400000), today: false };
}

// Whether a tracked prayer's time has come, to the whole minute as the adhan scheduler takes it.
function prayerTimeReached(key, now) {
  const d = prayerInstant(key, now);
  if (!d) return false;
  return Math.round((d - now) / 60000) <= 0;
}

function setText(id, text) {
  const el = document.getElementById(id);
  if (el && el.textContent !== text) el.textContent = text;
}

function hms(seconds) {
  const s = Math.max(0, Math.floor(seconds));
  return [Math.floor(s / 3600), Math.floor((s % 3600) / 60), s % 60].map(pad2).join(':');
}

// The widget's line of all times changes only with the day's data or the language, not every second.
let widgetTimesMemo = { data: null, en: null, text: '' };
function widgetTimes() {
  const en = isEn();
  if (widgetTimesMemo.data !== timingsData || widgetTimesMemo.en !== en) {
    const text = PRAYERS.map((p) => pname(p) + ' ' + fmtTime(timingsData.timings[p.key])).join(' · ');
    widgetTimesMemo = { data: timingsData, en, text };
  }
  return widgetTimesMemo.text;
}

function updateCountdown() {
  const now = new Date();
  const n = nextPrayer(now);
  if (!n) return;
  const name = pname(n.p);
  setText('next-name', name + (n.today ? '' : L(' (غداً)', ' (tomorrow)')));
  setText('next-time', L('الساعة ', 'at ') + fmtTime(timingsData.timings[n.p.key]));
  const count = hms((n.d - now) / 1000);
  setText('next-countdown', count);
  setText('w-name', name);
  setText('w-count', count);
  setText('w-times', widgetTimes());
  // The list follows the hero: at a prayer's instant its `next` row moves on, and a check-mark whose
  // prayer time has just come becomes active on this tick.
  if (listNextKey !== nextKeyOf(n)) {
    renderPrayerList();
    return;
  }
  for (const b of $$('#prayer-list .done-check:disabled')) {
    if (prayerTimeReached(b.getAttribute('data-prayer-done'), now)) {
      renderPrayerList();
      break;
    }
  }
}

// The Hijri date of the place's own calendar day: the day the Gregorian line and the times name,
// also when the device keeps another zone's clock.
function hijriLine(now) {
  const day = placeDay(now || new Date());
  const h = adjustedHijriOf(new Date(day.y, day.m - 1, day.d, 12, 0, 0));
  if (isEn()) return `${h.weekdayEn} ${h.day} ${h.monthNameEn} ${h.year} AH` + (h.adjusted ? ' (crescent adjusted)' : '');
  return `${h.weekday} ${toArAlways(h.day)} ${h.monthName} ${toArAlways(h.year)} هـ` + (h.adjusted ? ' (بتعديل الهلال)' : '');
}

function renderHijriLine() {
  setText('hijri-date', hijriLine());
}

function renderDateLines() {
  renderHijriLine();
  const g = timingsData.greg;
  setText('greg-date', isEn()
    ? `${g.weekday.en}, ${g.month.en} ${parseInt(g.day, 10)}, ${g.year}`
    : `${g.day} ${g.month.en} ${g.year}`);
  setText('city-line', '📍 ' + cityLabel() + ' — ' + L('الطريقة المصرية العامة للمساحة', 'Egyptian General Survey method'));
  setText('prayers-method', '(' + cityLabel() + ')');
}

// The prayer the list marks as next ('' when none is today's), to see when the list falls behind.
let listNextKey = null;
function nextKeyOf(n) {
  return n && n.today ? n.p.key : '';
}

function renderPrayerList() {
  const list = document.getElementById('prayer-list');
  if (!list || !timingsData) return;
  const now = new Date();
  const n = nextPrayer(now);
  listNextKey = nextKeyOf(n);
  const rec = days[todayKey(now)];
  const done = (rec && rec.prayers) || {};
  list.innerHTML = PRAYERS.map((p) => {
    const cls = ['prayer-row'];
    if (n && n.today && n.p.key === p.key) cls.push('next');
    if (done[p.key]) cls.push('done');
    const name = pname(p);
    let buttons = '';
    if (!p.noTrack) {
      const disabled = prayerTimeReached(p.key, now) ? '' : ' disabled';
      const pressed = done[p.key] ? 'true' : 'false';
      buttons = `<button type="button" class="adhan-btn" data-adhan-test="${p.key}" title="${esc(L('اسمع أذان ', 'Listen to the Adhan of ') + name)}">🔊</button>` +
        `<button type="button" class="done-check" data-prayer-done="${p.key}" aria-pressed="${pressed}" aria-label="${esc(L('علّم أنك صليت ', 'Mark that you prayed ') + name)}"${disabled}>✓</button>`;
    }
    return `<div class="${cls.join(' ')}"><span class="pname">${esc(name)}</span>` +
      `<span class="ptime">${esc(fmtTime(timingsData.timings[p.key]))}</span>${buttons}</div>`;
  }).join('') + '<p class="muted prayed-note" id="prayed-privacy" lang="ar" dir="rtl">علّم على الصلاة بعد أن تصلّيها، ويُفعَّل زرها حين يدخل وقتها. لا يرى هذا أحد غيرك.</p>';
}

function renderExtraTimes() {
  const el = document.getElementById('extra-times');
  if (!el || !timingsData) return;
  const t = timingsData.timings;
  let html = `<span class="chip">${esc(L('الإمساك', 'Imsak'))} <b>${esc(fmtTime(t.Imsak))}</b></span>`;
  if (TIME_RE.test(t.Lastthird)) {
    html += `<span class="chip">${esc(L('الثلث الأخير من الليل يبدأ', 'The last third of the night begins'))} <b>${esc(fmtTime(t.Lastthird))}</b></span>`;
  }
  // On a day where the high-latitude rule gave a prayer its time, say which times are estimated.
  const ruled = PRAYERS.filter((p) => (t.adjusted || []).includes(p.key)).map(pname);
  if (ruled.length) {
    html += `<p class="muted highlat-note" id="highlat-note">${esc(ruled.join(L(' و', ' and ')) +
      L(' بقاعدة خطوط العرض العليا', ' by the high-latitude rule'))}</p>`;
  }
  el.innerHTML = html;
}

function dayComplete(key) {
  const r = days[key];
  return !!(r && r.prayers && TRACKED_PRAYERS.every((p) => r.prayers[p.key]));
}

// Consecutive days with all five prayers marked, counted from today (or from yesterday when today
// is not complete yet).
function prayerStreak(now) {
  const d = new Date((now || new Date()).getTime());
  if (!dayComplete(todayKey(d))) d.setDate(d.getDate() - 1);
  let n = 0;
  while (dayComplete(todayKey(d))) {
    n++;
    d.setDate(d.getDate() - 1);
  }
  return n;
}

function renderStreak() {
  const el = document.getElementById('streak-line');
  if (!el) return;
  const rec = days[todayKey()];
  const count = TRACKED_PRAYERS.filter((p) => rec && rec.prayers && rec.prayers[p.key]).length;
  const streak = prayerStreak();
  if (isEn()) {
    el.innerHTML = `You prayed <b>${count}</b> of 5 obligatory prayers today` +
      (streak > 0 ? ` · <span class="streak-badge">🔥 ${streak}-day full-prayer streak</span>` : '');
  } else {
    el.innerHTML = `صليت اليوم <b>${toArAlways(count)}</b> من ٥ فروض ` +
      (streak > 0 ? ` · <span class="streak-badge">🔥 سلسلة ${toArAlways(streak)} يوم كامل الصلوات</span>` : '');
  }
}

function renderHome() {
  if (!timingsData) return;
  const steps = [renderDateLines, renderPrayerList, renderExtraTimes, updateCountdown, renderHomeAlerts, renderStreak];
  for (const step of steps) {
    try {
      step();
    } catch (e) {
      console.warn('[prayer card] ' + (step.name || 'step') + ' failed:', e);
    }
  }
  // The home additions of other features (wird, istighfar goal) redraw with the card.
  emit('home');
}

function togglePrayerDone(key) {
  if (!TRACKED_PRAYERS.some((p) => p.key === key)) return;
  const rec = dayRec();
  rec.prayers[key] = !rec.prayers[key];
  saveDays();
  vibrate(25);
  renderHome();
}

document.addEventListener('click', (ev) => {
  const done = ev.target.closest('[data-prayer-done]');
  if (done && !done.disabled) {
    togglePrayerDone(done.getAttribute('data-prayer-done'));
    return;
  }
  const adhan = ev.target.closest('[data-adhan-test]');
  if (adhan) playPrayerVoice(adhan.getAttribute('data-adhan-test'));
});

// The shared 1 s tick: the countdown, then the adhan scheduler once it exists.
setInterval(() => {
  try {
    updateCountdown();
  } catch (e) { /* drawn again next second */ }
  emit('tick');
}, 1000);

// Every 60 s: a new date at the place recomputes the day's data (the first check always does).
let lastDayKey = '';
function checkDayChange() {
  const k = placeDay(new Date()).key;
  if (k !== lastDayKey) {
    lastDayKey = k;
    loadTimings();
  }
}
setInterval(checkDayChange, 60000);
setInterval(() => {
  try {
    renderHijriLine();
  } catch (e) { /* the line keeps its last text */ }
}, 30000);
