// main module: the monthly timetable and the Ramadan imsakiyya, computed on the device; copy-as-text
// and print for any table.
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
    month: GREG_MONTHS_EN[noon.getMonth()],
    noon,
    hijriDay: String(h.day),
    hijriMonth: isEn() ? h.monthNameEn : h.monthName,
    hijri: h,
    timings: PT.timesFor(noon, place.lat, place.lon, tzFor(noon, place), asrFactor(), highLatRule()),
  };
}

function localMonthRows(now) {
  const t = now || new Date();
  const n = new Date(t.getFullYear(), t.getMonth() + 1, 0).getDate();
  const rows = [];
  for (let d = 1; d <= n; d++) rows.push(localDayRow(new Date(t.getFullYear(), t.getMonth(), d, 12)));
  return rows;
}

function localRamadanRows(year) {
  const first = ramadanStart(year);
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
  // The table scrolls sideways on a narrow screen; the wrapper takes focus so the keyboard can scroll it.
  return `<div class="mtable-wrap" tabindex="0" role="region" aria-label="${esc(head.join(' · '))}"><table class="mtable"><thead><tr>${head.map((h) => `<th>${esc(h)}</th>`).join('')}</tr></thead>` +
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
  else if (t.closest('[data-copy-table]')) copyTable(t.closest('[data-copy-table]'));
  else if (t.closest('[data-print-table]')) {
    enterPrintMode();
    toast(L('بيفتح نافذة الطباعة دلوقتي — الجدول بس هيتطبع، ودوس «خروج من وضع الطباعة» للرجوع',
      'Opening the print dialog now — only the table will print; tap “↩ خروج من وضع الطباعة” (exit print mode) to go back'));
  }
});
