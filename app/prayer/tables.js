// main module: the monthly timetable, the Ramadan imsakiyya and the dual Hijri/Gregorian calendar,
// all computed on the device; copy-as-text and print for any table.
function asrFactor() {
  return S.school === 1 ? 2 : 1;
}

// One day's row, always computed at local noon of that day.
function localDayRow(date) {
  const noon = new Date(date.getFullYear(), date.getMonth(), date.getDate(), 12, 0, 0, 0);
  const place = currentLoc();
  const h = hijriOf(noon);
  return {
    date: pad2(noon.getDate()) + '-' + pad2(noon.getMonth() + 1) + '-' + noon.getFullYear(),
    day: pad2(noon.getDate()),
    month: GREG_MONTH_EN.format(noon),
    noon,
    hijriDay: String(h.day),
    hijriMonth: isEn() ? h.monthNameEn : h.monthName,
    hijri: h,
    timings: PT.timesFor(noon, place.lat, place.lon, tzFor(noon, place), asrFactor()),
  };
}

function localMonthRows(now) {
  const t = now || new Date();
  const n = new Date(t.getFullYear(), t.getMonth() + 1, 0).getDate();
  const rows = [];
  for (let d = 1; d <= n; d++) rows.push(localDayRow(new Date(t.getFullYear(), t.getMonth(), d, 12)));
  return rows;
}

// First day of Ramadan of Hijri year `year`, looked for from 40 days back to 379 days ahead.
function findRamadanFirst(year, now) {
  const t = now || new Date();
  for (let i = -40; i <= 379; i++) {
    const d = new Date(t.getFullYear(), t.getMonth(), t.getDate() + i, 12, 0, 0, 0);
    const h = hijriOf(d);
    if (h.year === year && h.monthNum === 9 && h.day === 1) return d;
  }
  return null;
}

function localRamadanRows(year, now) {
  const first = findRamadanFirst(year, now);
  if (!first) return [];
  const rows = [];
  for (let i = 0; i < 31; i++) {
    const d = new Date(first.getFullYear(), first.getMonth(), first.getDate() + i, 12);
    if (hijriOf(d).monthNum !== 9) break;
    rows.push(localDayRow(d));
  }
  return rows;
}

// A scrolling table of class mtable: header texts and ready row markup.
function mtableHtml(head, rowsHtml) {
  return `<div class="mtable-wrap"><table class="mtable"><thead><tr>${head.map((h) => `<th>${esc(h)}</th>`).join('')}</tr></thead>` +
    `<tbody>${rowsHtml.join('')}</tbody></table></div>`;
}

function tableButtons(copyAr, copyEn, withPrint) {
  return '<div class="btn-row">' +
    `<button type="button" data-copy-table>${esc(L(copyAr, copyEn))}</button>` +
    (withPrint ? `<button type="button" data-print-table>${esc(L('🖨 طباعة الجدول', '🖨 Print the table'))}</button>` : '') +
    '</div>';
}

function openMonthTable() {
  openToolView(L('مواقيت الشهر', 'Monthly Timetable'), (body) => {
    const today = todayKey().split('-').reverse().join('-');
    const head = [L('اليوم', 'Day'), ...PRAYERS.map(pname)];
    const rows = localMonthRows().map((r) => {
      const cells = [`${esc(r.hijriDay)} ${esc(r.hijriMonth)}`, ...PRAYERS.map((p) => esc(fmtTime(r.timings[p.key])))];
      return `<tr${r.date === today ? ' class="today"' : ''}>${cells.map((c) => `<td>${c}</td>`).join('')}</tr>`;
    });
    body.innerHTML = '<div class="card"><h3>' + esc(L('مواقيت ' + cityLabel() + ' — الشهر الحالي', 'Prayer times for ' + cityLabel() + ' — current month')) + '</h3>' +
      mtableHtml(head, rows) +
      tableButtons('📋 نسخ الجدول نصاً للمشاركة', '📋 Copy the table as text to share', true) + '</div>';
  });
}

function renderImsakiyah(body) {
  const data = timingsData || computeTimingsData(new Date());
  const month = data.hijri.month.number;
  const year = parseInt(data.hijri.year, 10) + (month >= 10 ? 1 : 0);
  const rows = localRamadanRows(year);
  if (!rows.length) {
    body.innerHTML = '<div class="card"><p class="muted">' +
      esc(L('تعذّر تحديد بداية رمضان ' + toArAlways(year) + ' هـ.', 'Could not determine the start of Ramadan ' + year + ' AH.')) + '</p></div>';
    return;
  }
  const head = [L('اليوم', 'Day'), L('الميلادي', 'Gregorian'), L('الإمساك', 'Imsak'), L('الفجر', 'Fajr'), L('الفطار (المغرب)', 'Iftar (Maghrib)')];
  const trs = rows.map((r) => '<tr>' + [
    toAr(r.hijriDay) + L(' رمضان', ' Ramadan'), r.day + ' ' + r.month,
    fmtTime(r.timings.Imsak), fmtTime(r.timings.Fajr), fmtTime(r.timings.Maghrib),
  ].map((c) => `<td>${esc(c)}</td>`).join('') + '</tr>');
  body.innerHTML = '<div class="card"><h3>' +
    esc(L('إمساكية رمضان ' + toArAlways(year) + ' هـ — ' + cityLabel(), 'Ramadan Imsakiyah ' + year + ' AH — ' + cityLabel())) + '</h3>' +
    mtableHtml(head, trs) +
    tableButtons('📋 نسخ الإمساكية نصاً للمشاركة', '📋 Copy the Imsakiyah as text to share', false) + '</div>';
}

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
    if (todayKey(d) === todayK) cls.push('today');
    const showYear = i === 0 || h.day === 1;
    const hText = (isEn() ? `${h.day} ${h.monthNameEn}` : `${toArAlways(h.day)} ${h.monthName}`) +
      (showYear ? (isEn() ? ` ${h.year} AH` : ` ${toArAlways(h.year)} هـ`) : '');
    cells.push(`<div class="${cls.join(' ')}" data-cal-day="${d.getFullYear()}-${d.getMonth() + 1}-${d.getDate()}">` +
      `<span class="cg">${esc(toAr(d.getDate()))}</span><span class="ch">${esc(hText)}</span>` +
      (occ ? `<span class="co">${esc(occ)}</span>` : '') + (isWhiteDay(h) ? '<span class="cwd"></span>' : '') + '</div>');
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

// Copies the table of the button's card as text: cells joined by " | ", rows by line breaks.
async function copyTable(button) {
  const card = button.closest('.card');
  const table = card && card.querySelector('table');
  if (!table) return;
  const text = Array.from(table.rows).map((r) => Array.from(r.cells).map((c) => c.textContent.trim()).join(' | ')).join('\n');
  if (!navigator.clipboard || !navigator.clipboard.writeText) {
    toast(L('المتصفح لا يدعم النسخ التلقائي', 'This browser does not support automatic copying'));
    return;
  }
  try {
    await navigator.clipboard.writeText(text);
    toast(L('اتنسخ الجدول — الصقه في أي مكان للمشاركة', 'Table copied — paste it anywhere to share'));
  } catch (e) {
    toast(L('تعذّر النسخ', 'Copy failed'));
  }
}

document.addEventListener('click', (ev) => {
  const t = ev.target;
  if (t.closest('#btn-month-table')) openMonthTable();
  else if (t.closest('#cal-prev')) moveCalendar(-1);
  else if (t.closest('#cal-next')) moveCalendar(1);
  else if (t.closest('#cal-today')) moveCalendar(0);
  else if (t.closest('[data-cal-day]')) calendarDetail(t.closest('[data-cal-day]'));
  else if (t.closest('[data-copy-table]')) copyTable(t.closest('[data-copy-table]'));
  else if (t.closest('[data-print-table]')) {
    enterPrintMode();
    toast(L('بيفتح نافذة الطباعة دلوقتي — الجدول بس هيتطبع، ودوس «خروج من وضع الطباعة» للرجوع',
      'Opening the print dialog now — only the table will print; tap “Exit print mode” to go back'));
  }
});
