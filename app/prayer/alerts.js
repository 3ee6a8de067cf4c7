// main module: the home alerts for the Islamic calendar, weekdays and travel, and the Ramadan search.
const DAY_MS = 86400000;

// Each alert: [mark, Arabic markup, English markup, optional buttons markup]. Texts are fixed
// strings; the only values put in are numbers and the platform's month names, escaped.
function homeAlerts(now) {
  const t = now || new Date();
  const h = hijriOf(t);
  const tomorrow = new Date(t.getTime() + DAY_MS);
  const ht = hijriOf(tomorrow);
  const wd = t.getDay();
  const wdT = tomorrow.getDay();
  const fasting = S.fastingAlerts !== false;
  const out = [];
  const add = (mark, ar, en, buttons) => out.push(mark + ' ' + (isEn() ? en : ar) + (buttons || ''));

  if (h.monthNum === 9) {
    add('🌙', '<b>رمضان كريم</b> — شوف إمساكية الشهر كله من «المزيد ← إمساكية رمضان».',
      '<b>Ramadan Kareem</b> — see the full-month Imsakiyah under More → Ramadan Imsakiyah.');
  } else {
    const y = h.monthNum < 9 ? h.year : h.year + 1;
    const first = ramadanStart(y);
    if (first) {
      const midnight = new Date(t.getFullYear(), t.getMonth(), t.getDate());
      const count = Math.round((first - midnight) / DAY_MS);
      if (count > 0) {
        add('🌙', `فاضل <b>${toAr(count)}</b> يوم على رمضان ${toAr(y)} هـ — اللهم بلّغنا رمضان.`,
          `<b>${count}</b> days left until Ramadan ${y} AH — O Allah, let us reach Ramadan.`);
      }
    }
  }
  if (h.monthNum === 12 && h.day >= 1 && h.day <= 9) {
    add('🕋', '<b>العشر الأوائل من ذي الحجة</b>' + (h.day === 9 ? ' — اليوم يوم عرفة، صيامه يكفّر سنتين.' : ''),
      '<b>The first ten days of Dhul-Hijjah</b>' + (h.day === 9 ? ' — today is the Day of Arafah; fasting it expiates two years.' : ''));
  }
  if (h.monthNum === 1 && h.day === 10) {
    add('📿', 'اليوم <b>عاشوراء</b> — صيامه يكفّر السنة الماضية.', 'Today is <b>Ashura</b> — fasting it expiates the past year.');
  }
  if (h.day >= 13 && h.day <= 15) {
    add('📿', `اليوم من <b>الأيام البيض</b> (${toAr(h.day)} ${esc(h.monthName)}) — صيامها سُنّة.`,
      `Today is one of the <b>White Days</b> (${h.day} ${esc(h.monthNameEn)}) — fasting them is Sunnah.`);
  }
  if (wd === 1 || wd === 4) {
    add('📿', `اليوم <b>${wd === 1 ? 'الاثنين' : 'الخميس'}</b> — من أيام الصيام المستحب.`,
      `Today is <b>${wd === 1 ? 'Monday' : 'Thursday'}</b> — a recommended day for fasting.`);
  }
  if (wd === 5) {
    add('🕌', '<b>يوم الجمعة</b> — اقرأ سورة الكهف (نورٌ ما بين الجمعتين، صحيح مسلم)، وأكثر من الصلاة على النبي ﷺ، وادعُ في آخر ساعة قبل المغرب.',
      '<b>Friday</b> — read Surah Al-Kahf (a light between the two Fridays, Sahih Muslim), send many blessings upon the Prophet ﷺ, and make dua in the last hour before Maghrib.',
      '<div class="btn-row">' +
      `<button type="button" data-open-surah="18">📖 ${esc(L('سورة الكهف', 'Surah Al-Kahf'))}</button>` +
      `<button type="button" data-tasbih-preset="salawat">🤲 ${esc(L('صلِّ على النبي', 'Send blessings on the Prophet'))}</button></div>`);
  }
  if (prayerTimeReached('Isha', t)) {
    add('🌙', 'لا تنسَ <b>صلاة الوتر</b> قبل النوم.', 'Do not forget the <b>Witr prayer</b> before sleep.');
  }
  if (fasting) {
    if (ht.monthNum === 9 && ht.day === 1) {
      add('🌙', '<b>غداً أول أيام رمضان</b> — جهّز نيتك للصيام من الليلة.',
        '<b>Tomorrow is the first day of Ramadan</b> — prepare your intention to fast from tonight.');
    }
    if (ht.monthNum === 12 && ht.day === 9) {
      add('🕋', '<b>غداً يوم عرفة</b> — صيامه يكفّر السنة الماضية والسنة القابلة (رواه مسلم).',
        '<b>Tomorrow is the Day of Arafah</b> — fasting it expiates the past year and the year to come (narrated by Muslim).');
    }
    if (ht.monthNum === 1 && ht.day === 10) {
      add('📿', '<b>غداً عاشوراء</b> — صيامه يكفّر السنة الماضية، ويُستحب أن يُصام معه تاسوعاء (اليوم).',
        '<b>Tomorrow is Ashura</b> — fasting it expiates the past year, and it is recommended to fast Tasua (today) with it.');
    }
    if (ht.day === 13 && ht.monthNum !== 9) {
      add('📿', `<b>غداً تبدأ الأيام البيض</b> (١٣ و١٤ و١٥ ${esc(h.monthName)}) — صيامها سُنّة.`,
        `<b>Tomorrow the White Days begin</b> (13, 14 and 15 of ${esc(h.monthNameEn)}) — fasting them is Sunnah.`);
    }
    if (wdT === 1 || wdT === 4) {
      add('📿', `غداً <b>${wdT === 1 ? 'الاثنين' : 'الخميس'}</b> — من أيام الصيام المستحب.`,
        `Tomorrow is <b>${wdT === 1 ? 'Monday' : 'Thursday'}</b> — a recommended day for fasting.`);
    }
  }
  if (S.travel) {
    add('🧳', '<b>وضع السفر مفعّل</b> — تذكير: يجوز للمسافر قصر الصلاة الرباعية إلى ركعتين، والجمع بين الظهر والعصر وبين المغرب والعشاء. التفاصيل في الإعدادات ← المكان والمواقيت.',
      '<b>Travel mode is on</b> — reminder: a traveller may shorten the four-rak’ah prayers to two rak’ahs and combine Dhuhr with Asr and Maghrib with Isha. Details in Settings → Location & Prayer Times.',
      `<div class="btn-row"><button type="button" data-ruqyah-hisn="96">🤲 ${esc(L('دعاء السفر', 'Dua for Travel'))}</button></div>`);
  }
  return out;
}

function renderHomeAlerts() {
  const el = document.getElementById('home-alerts');
  if (!el) return;
  el.innerHTML = homeAlerts().map((a) => `<div class="alert-card">${a}</div>`).join('');
}
