// klvr-update-data module: the source-and-grade lines of adhkar and hadith, from the editorial data
// set (KLVR_UPDATE_DATA).
var KLVR_SAHIHAYN_LINE = 'هذا الحديث في أحد الصحيحين (صحيح البخاري أو صحيح مسلم)؛ قال الإمام النووي في مقدمة «شرح صحيح مسلم»: ' +
  '«اتفق العلماء رحمهم الله على أن أصح الكتب بعد القرآن العزيز الصحيحان البخاري ومسلم».';

// The source-and-grade line of one hadith of a loaded book, every value escaped with `escape`.
function kelvaraHadithSourceGrade(book, h, escape) {
  var e = escape || klvrEsc;
  var rec = h || {};
  var lines = ['المصدر: ' + e(book && book.ar) + ' — حديث رقم ' + e(rec.hadithnumber)];
  if (rec.arabicnumber !== undefined && rec.arabicnumber !== null && String(rec.arabicnumber) !== String(rec.hadithnumber)) {
    lines.push('الترقيم العربي في مصدر البيانات: ' + e(rec.arabicnumber));
  }
  var ref = rec.reference;
  if (ref && (ref.book || ref.hadith)) {
    lines.push('مرجع مصدر البيانات: كتاب ' + e(ref.book) + '، حديث ' + e(ref.hadith));
  }
  var grades = (Array.isArray(rec.grades) ? rec.grades : []).filter(function (g) { return g && (g.name || g.grade); });
  if (grades.length) {
    lines.push('الدرجة كما في مصدر البيانات: ' + grades.map(function (g) {
      return (g.name ? e(g.name) : 'غير مسمّى في المصدر') + ': ' + e(g.grade);
    }).join('؛ '));
  } else if (book && (book.id === 'bukhari' || book.id === 'muslim')) {
    lines.push(KLVR_SAHIHAYN_LINE + ' لا درجة مفردة إضافية في مصدر البيانات لهذا العنصر.');
  } else {
    lines.push('لا درجة موثقة معروضة لهذا الحديث في مصدر البيانات الحالي، وغياب الدرجة هنا لا يعني الضعف.');
  }
  return lines.join('<br>');
}

// How many hadiths of a loaded book carry each optional field (arabic number, reference, grades).
function kelvaraBookFieldCounts(data) {
  var list = (data && Array.isArray(data.hadiths)) ? data.hadiths : [];
  var counts = { hadiths: list.length, arabicnumber: 0, reference: 0, grades: 0 };
  list.forEach(function (h) {
    if (!h) return;
    if (h.arabicnumber !== undefined && h.arabicnumber !== null && h.arabicnumber !== '') counts.arabicnumber++;
    if (h.reference && (h.reference.book || h.reference.hadith)) counts.reference++;
    if (Array.isArray(h.grades) && h.grades.some(function (g) { return g && (g.name || g.grade); })) counts.grades++;
  });
  return counts;
}

var KlvrUpdate = (function () {
  var data = typeof KLVR_UPDATE_DATA !== 'undefined' ? KLVR_UPDATE_DATA : {};

  function badge(key) {
    var card = data.badges && data.badges[key];
    if (!card) return '';
    return '<button type="button" class="dsrc-badge" data-klvr-card="' + klvrEsc(card) + '">' +
      'في ثبوت هذه الرواية أو الزيادة خلاف — اقرأ الأقوال</button>';
  }

  // The source line of one dhikr, by its grade key (me:<order>, hisn:<id>:<index>, or other).
  function adhkarSourceHtml(item) {
    var it = item || {};
    var key = String(it.gradeKey || '');
    var html = '';
    var m;
    if ((m = /^me:(\d+)$/.exec(key))) {
      html = '<b>المصدر والتخريج كما في بيانات التطبيق:</b> ' + klvrEsc(it.source);
      var meta = data.meMeta && data.meMeta[key];
      if (meta) {
        if (meta.quran_ref) {
          html += '<br>النص القرآني: ' + klvrEsc(meta.quran_ref) + ' — الدرجة في التخريج لحديث الفضل/القراءة، لا للنص القرآني.';
        }
        if (meta.status === 'in_sahihayn_per_verbatim_takhrij') {
          html += '<br>هذا الذكر في الصحيحين بحسب التخريج؛ قال الإمام النووي في مقدمة «شرح صحيح مسلم»: ' +
            '«اتفق العلماء رحمهم الله على أن أصح الكتب بعد القرآن العزيز الصحيحان البخاري ومسلم».';
        }
        if (meta.note_ar) html += '<br><span class="muted">' + klvrEsc(meta.note_ar) + '</span>';
      }
    } else if ((m = /^hisn:(\d+):(\d+)$/.exec(key))) {
      var title = '';
      if (typeof KLVR_ADHKAR !== 'undefined' && KLVR_ADHKAR && KLVR_ADHKAR.cats && KLVR_ADHKAR.cats[m[1]]) {
        title = KLVR_ADHKAR.cats[m[1]].t;
      }
      html = '<b>المصدر:</b> حصن المسلم — القسم ' + klvrEsc(m[1]) + (title ? ': ' + klvrEsc(title) : '') +
        '. لم يُتحقق بعد من تخريج ودرجة هذا العنصر بعينه من مصدر موثق، وغياب الدرجة هنا لا يعني الضعف.';
    } else {
      html = klvrEsc(it.source || 'من كتاب «حصن المسلم»');
    }
    return '<div class="dsrc" lang="ar" dir="rtl">' + html + badge(key) + '</div>';
  }

  function hadithHtml(book, h) {
    return '<div class="hsrc" lang="ar" dir="rtl">' + kelvaraHadithSourceGrade(book, h, klvrEsc) + '</div>';
  }

  return { adhkarSourceHtml: adhkarSourceHtml, hadithHtml: hadithHtml };
})();
