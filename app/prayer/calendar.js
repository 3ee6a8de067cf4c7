// main module: the dual Hijri/Gregorian calendar tool — a month grid with both dates, the occasions
// of the Islamic year and the White Days, and the detail of a chosen day.
const OCCASIONS = [
  [1, 1, 1, 'رأس السنة الهجرية', 'Islamic New Year'],
  [1, 9, 9, 'تاسوعاء', 'Tasua'],
  [1, 10, 10, 'عاشوراء', 'Ashura'],
  [3, 12, 12, 'المولد النبوي', 'The Prophet’s Birthday (Mawlid)'],
  [7, 27, 27, 'الإسراء والمعراج', 'Al-Isra wal-Mi’raj'],
  [8, 15, 15, 'ليلة النصف من شعبان', 'The Night of Mid-Sha’ban'],
  [9, 1, 1, 'أول أيام رمضان', 'First day of Ramadan'],
  [9, 27, 27, 'ليلة ٢٧ — تُتحرّى فيها ليلة القدر', 'Night of the 27th — Laylat al-Qadr is sought in it'],
  [10, 1, 3, 'عيد الفطر', 'Eid al-Fitr'],
  [12, 9, 9, 'يوم عرفة', 'Day of Arafah'],
  [12, 10, 10, 'عيد الأضحى', 'Eid al-Adha'],
  [12, 11, 13, 'أيام التشريق', 'Days of Tashriq'],
];

function occasionFor(h) {
  const row = OCCASIONS.find(([m, from, to]) => h.monthNum === m && h.day >= from && h.day <= to);
  return row ? L(row[3], row[4]) : null;
}

function isWhiteDay(h) {
  return h.monthNum !== 9 && h.day >= 13 && h.day <= 15;
}

let calCursor = null;

// A day cell's accessible name comes from its content: the visible dates and occasion first (so
// speech input finds it), then the Gregorian date written out and the White Day mark, in text only
// screen readers read, with the today mark before them all. Without an aria-label the name holds
// the visible text exactly as drawn.
const CAL_NAME_FMT = {};
function calendarDayTail(d, white) {
  const locale = isEn() ? 'en-GB' : 'ar-EG';
  if (!CAL_NAME_FMT[locale]) CAL_NAME_FMT[locale] = new Intl.DateTimeFormat(locale, { day: 'numeric', month: 'long', year: 'numeric' });
  return ' — ' + CAL_NAME_FMT[locale].format(d) + (white ? L('، يوم من الأيام البيض', ', a White Day') : '');
}
const srOnly = (text) => `<span class="klvr-sr-only">${esc(text)}</span>`;

function hijriMonthYear(h) {
  return isEn() ? `${h.monthNameEn} ${h.year} AH` : `${h.monthName} ${toArAlways(h.year)} هـ`;
}

function renderCalendar(body) {
  if (!calCursor) {
    const t = new Date();
    calCursor = new Date(t.getFullYear(), t.getMonth(), 1, 12);
  }
  const first = new Date(calCursor.getFullYear(), calCursor.getMonth(), 1, 12);
  const lastDay = new Date(first.getFullYear(), first.getMonth() + 1, 0, 12);
  const lead = (first.getDay() + 1) % 7;
  const todayK = todayKey();
  const cells = [];
  const occasions = [];
  for (let i = 0; i < 42; i++) {
    const d = new Date(first.getFullYear(), first.getMonth(), 1 - lead + i, 12);
    const h = hijriOf(d);
    const occ = occasionFor(h);
    const inMonth = d.getMonth() === first.getMonth();
    const cls = ['cal-cell', 'cal-day'];
    if (!inMonth) cls.push('dim');
    const today = todayKey(d) === todayK;
    if (today) cls.push('today');
    const showYear = i === 0 || h.day === 1;
    const hText = (isEn() ? `${h.day} ${h.monthNameEn}` : `${toArAlways(h.day)} ${h.monthName}`) +
      (showYear ? (isEn() ? ` ${h.year} AH` : ` ${toArAlways(h.year)} هـ`) : '');
    const white = isWhiteDay(h);
    cells.push(`<div class="${cls.join(' ')}" role="button" tabindex="0"${today ? ' aria-current="date"' : ''}` +
      ` data-cal-day="${d.getFullYear()}-${d.getMonth() + 1}-${d.getDate()}">` +
      (today ? srOnly(L('اليوم، ', 'Today, ')) : '') +
      `<span class="cg">${esc(toAr(d.getDate()))}</span> <span class="ch">${esc(hText)}</span>` +
      (occ ? ` <span class="co">${esc(occ)}</span>` : '') + (white ? '<span class="cwd"></span>' : '') +
      srOnly(calendarDayTail(d, white)) + '</div>');
    if (inMonth && occ) occasions.push([d, h, occ]);
  }
  const locale = isEn() ? 'en-US' : 'ar-EG';
  const title = new Intl.DateTimeFormat(locale, { month: 'long', year: 'numeric' }).format(first);
  const h1 = hijriOf(first);
  const h2 = hijriOf(lastDay);
  let range = hijriMonthYear(h1);
  if (h2.monthNum !== h1.monthNum || h2.year !== h1.year) range += ' – ' + hijriMonthYear(h2);
  const heads = isEn() ? ['Sat', 'Sun', 'Mon', 'Tue', 'Wed', 'Thu', 'Fri']
    : ['السبت', 'الأحد', 'الاثنين', 'الثلاثاء', 'الأربعاء', 'الخميس', 'الجمعة'];
  let html = `<div class="card"><h3>🗓️ ${esc(title)}</h3><p class="muted">${esc(range)}</p>` +
    '<div class="btn-row">' +
    `<button type="button" id="cal-prev">${esc(L('‹ الشهر السابق', '‹ Previous month'))}</button>` +
    `<button type="button" id="cal-today">${esc(L('اليوم', 'Today'))}</button>` +
    `<button type="button" id="cal-next">${esc(L('الشهر التالي ›', 'Next month ›'))}</button></div>` +
    `<div class="cal-grid">${heads.map((x) => `<div class="cal-head">${esc(x)}</div>`).join('')}${cells.join('')}</div>` +
    `<p class="muted">${esc(L('النقطة الخضراء = يوم من الأيام البيض (١٣ و١٤ و١٥) التي يُستحب صيامها. دوس على أي يوم لعرض تاريخه بالتقويمين ومناسبته.',
      'The green dot marks a White Day (13, 14, 15) whose fasting is recommended. Tap any day to see its date in both calendars and its occasion.'))}</p>` +
    '<div id="cal-detail"></div></div>';
  if (occasions.length) {
    const mfmt = new Intl.DateTimeFormat(locale, { month: 'long' });
    html += `<div class="card"><h3>${esc(L('مناسبات هذا الشهر', 'Occasions this month'))}</h3>` +
      occasions.map(([d, h, occ]) => `<div class="occ-row"><b>${esc(occ)}</b> <span class="muted">${esc(
        toAr(d.getDate()) + ' ' + mfmt.format(d) + ' — ' + (isEn() ? `${h.day} ${h.monthNameEn}` : `${toArAlways(h.day)} ${h.monthName}`))}</span></div>`).join('') +
      '</div>';
  }
  body.innerHTML = html;
}

function calendarDetail(cell) {
  const [y, m, d] = cell.getAttribute('data-cal-day').split('-').map(Number);
  const date = new Date(y, m - 1, d, 12);
  const h = hijriOf(date);
  const long = new Intl.DateTimeFormat(isEn() ? 'en-GB' : 'ar-EG', { weekday: 'long', day: 'numeric', month: 'long', year: 'numeric' }).format(date);
  const hText = isEn() ? `${h.weekdayEn}, ${h.day} ${h.monthNameEn} ${h.year} AH`
    : `${h.weekday}، ${toArAlways(h.day)} ${h.monthName} ${toArAlways(h.year)} هـ`;
  const occ = occasionFor(h);
  const box = document.getElementById('cal-detail');
  if (!box) return;
  box.innerHTML = `<div class="alert-card">📅 <b>${esc(long)}</b> — ${esc(hText)}` +
    (occ ? `<br>🌟 ${esc(occ)}` : '') +
    (isWhiteDay(h) ? `<br>📿 ${esc(L('من الأيام البيض — صيامه سُنّة.', 'One of the White Days — fasting it is Sunnah.'))}` : '') + '</div>';
}

function moveCalendar(step) {
  const t = new Date();
  calCursor = step === 0 ? new Date(t.getFullYear(), t.getMonth(), 1, 12)
    : new Date(calCursor.getFullYear(), calCursor.getMonth() + step, 1, 12);
  const body = document.getElementById('tool-body');
  if (body) renderCalendar(body);
}

document.addEventListener('click', (ev) => {
  const t = ev.target;
  if (t.closest('#cal-prev')) moveCalendar(-1);
  else if (t.closest('#cal-next')) moveCalendar(1);
  else if (t.closest('#cal-today')) moveCalendar(0);
  else if (t.closest('[data-cal-day]')) calendarDetail(t.closest('[data-cal-day]'));
});

feature({
  name: 'calendar',
  tools: {
    calendar: { ar: 'التقويم الهجري والميلادي', en: 'Hijri & Gregorian Calendar', draw: (b) => renderCalendar(b) },
  },
  a11y: { live: ['cal-detail'], keys: ['.cal-day'] },
});
