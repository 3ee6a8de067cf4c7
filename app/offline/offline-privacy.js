// offline-and-privacy module: senior mode, the quick-access card on home, the ease-of-use card in
// settings and the privacy statement with the closed-app push opt-out.
var KlvrOfflinePrivacy = (function () {

  // The statement: [heading, paragraph] pairs, each [Arabic, English]; the last one has no heading.
  // It names every field the push server keeps (server/push/migrations), the high-latitude rule too.
  var PRIVACY = [
    [['خصوصيتك بلغة بسيطة', 'Your privacy, plainly'],
      ['مفيش حساب ولا تسجيل دخول ولا تحليلات أو إعلانات بتتابعك جوّه كلفارا. بس ميزات معينة بتطلب خدمات إنترنت، وإشعارات الأذان والتطبيق مقفول محتاجة اشتراك على خادم كلفارا.',
        'No account, sign-in, analytics or advertising tracker inside Kelvara. Some features still request internet services, and closed-app Adhan notifications need a server subscription.']],
    [['على جهازك', 'On your device'],
      ['صلواتك وأذكارك ووردك ورواتبك وتسبيحك وختمتك وعلاماتك وموضع قراءتك وإعداداتك. مبالغ وأوزان الزكاة وتاريخ ميلاد العمر بالهجري وبحث القرآن وكاميرا القبلة ما بيتبعتوش من كلفارا. النسخة الاحتياطية مش مشفّرة وممكن تضم موقعك المحفوظ ومعرّف إشعاراتك؛ احتفظ بيها لنفسك.',
        'Prayers, adhkar, wird, rawatib, tasbih, khatmah, bookmarks, reading position and settings. Zakat amounts and weights, Hijri-age birth date, Quran search and Qibla camera are not sent by Kelvara. A backup is unencrypted and may include saved location and a notification identifier; keep it private.']],
    [['طلبات الإنترنت', 'Internet requests'],
      ['أي خدمة بتشوف IP والوقت والمتصفح والطلب. ده يشمل مضيف التطبيق وGoogle Fonts، والبخاري أول تشغيل والمؤذن المختار، وخط صفحة مصحف المدينة برقم الصفحة، والتفسير أو الترجمة أو التجويد برقم الآية أو السورة، والصوت بالقارئ والآية أو السورة، وأسعار الزكاة فقط. المواقيت بتتحسب على جهازك.',
        'Any service sees your IP, time, browser and request. This includes the app host and Google Fonts; first-launch Bukhari and selected muezzin; Madinah page fonts (page number); tafsir, translation or tajweed (ayah/surah); audio (reciter and ayah/surah); and zakat prices only. Prayer times are calculated on your device.']],
    [['الموقع وإشعارات التطبيق المقفول', 'Location and closed-app notifications'],
      ['الموقع الدقيق محتاج إذن جهازك. لو اشتراك الإشعارات مسجّل، خادم كلفارا بيحفظ اشتراك Push وإحداثيات المواقيت (دقيقة مع GPS أو إحداثيات المدينة) وتسمية المدينة والمنطقة الزمنية ومذهب العصر وقاعدة المواقيت في خطوط العرض العالية ووقت الاشتراك وآخر إشعار. ممكن يتحدّث عند الفتح لو الإذن ممنوح وما أوقفتوش.',
        'Precise location needs device permission. If closed-app notifications are registered, Kelvara\'s server stores the push subscription, coordinates used for prayer times (precise with GPS, otherwise the city), city label, time zone, Asr school, high-latitude rule, subscription time and last notification. It may refresh when the app opens if permission is granted and you have not opted out.']],
    [['إيه اللي بيتحسب؟', 'Counting'],
      ['مفيش عدّاد لصلواتك أو قراءتك أو أذكارك. Cloudflare بيحسب طلبات ملف أندرويد مجمّعة — طلبات مش أشخاص ولا تثبيتات، وكود العدّاد بلا قاعدة بيانات. المضيفون والخدمات ممكن يكون عندهم سجلات تقنية أو أرقام مجمّعة حسب سياساتهم.',
        'No counter for prayers, reading or adhkar. Cloudflare counts Android file requests in aggregate—requests, not people or installs; the counter code has no database. Hosts and services may have their own technical logs or aggregate numbers.']],
    [['أندرويد ومن غير نت', 'Android and offline'],
      ['أندرويد ممكن يحفظ الموقع على الجهاز للمنبهات وينزّل المؤذن المختار. من غير نت، الأساس النصي ممكن يشتغل بعد التخزين؛ خطوط الصفحات والتلاوات والأسعار وما لم ينزل محتاجة نت.',
        'Android may save location on-device for alarms and download the selected muezzin. Offline, the text core may work after caching; page fonts, recitations, live prices and undownloaded content need internet.']],
    [null,
      ['تقدر توقف إشعارات الأذان والتطبيق مقفول من هنا؛ الإيقاف بيسجّل اختيارك على جهازك، وبيطلب حذف الاشتراك من خادم كلفارا ويلغي اشتراك المتصفح، ومش هنسجّلك تاني تلقائيًا لحد ما تفعّلها بنفسك. لو الخادم ما أكّدش الحذف، الرسالة اللي تحت هتقول كده بصراحة.',
        'You can turn closed-app Adhan notifications off here: turning them off saves your opt-out on this device, requests deletion of the subscription from Kelvara\'s server and cancels the browser subscription, and you will not be registered again automatically until you enable them yourself. If the server does not confirm, the message below says so plainly.']],
  ];
  var pick = function (pair) { return L(pair[0], pair[1]); };

  function privacyHtml() {
    return '<div class="card klvr-privacy">' + PRIVACY.map(function (row) {
      return (row[0] ? '<h3>' + klvrEsc(pick(row[0])) + '</h3>' : '') + '<p>' + klvrEsc(pick(row[1])) + '</p>';
    }).join('') +
      '<button type="button" id="klvr-push-disable">' +
      klvrEsc(L('أوقف واحذف اشتراك إشعارات التطبيق المقفول', 'Turn off and delete closed-app notification subscription')) +
      '</button><p id="klvr-privacy-msg" class="muted" role="status" aria-live="polite"></p></div>';
  }

  function renderPrivacy(body) {
    body.innerHTML = privacyHtml();
    var btn = body.querySelector('#klvr-push-disable');
    btn.addEventListener('click', function () {
      btn.disabled = true;
      disablePush().then(function () { btn.disabled = false; }, function () { btn.disabled = false; });
    });
  }

  function applySenior(on) {
    document.documentElement.classList.toggle('klvr-senior', !!on);
    rawStore.set(RAW_KEYS.seniorMode, on ? '1' : '0');
    setTimeout(function () { emit('layout'); }, 80);
    var t = document.getElementById('klvr-senior-toggle');
    if (t && t.checked !== !!on) t.checked = !!on;
  }

  function labelAccessCard() {
    var card = document.getElementById('klvr-access-card');
    if (!card) return;
    card.querySelector('h3').textContent = L('سهولة الاستخدام والخصوصية', 'Ease of use and privacy');
    card.querySelector('.grow').textContent = L('وضع كبار السن — خط وأزرار أكبر واختصارات واضحة', 'Senior mode — larger text, buttons and clear shortcuts');
    card.querySelector('[data-klvr-offline]').textContent = L('تجهيز العمل دون إنترنت', 'Prepare for offline use');
    card.querySelector('[data-klvr-privacy]').textContent = L('الخصوصية بلغة بسيطة', 'Privacy in plain language');
  }

  // The quick-access card is in the home's markup (its labels are translations of the skeleton);
  // its Quran button opens the page view at the last read page.
  function wireShortcuts() {
    var button = document.querySelector('#klvr-senior-shortcuts [data-klvr-continue]');
    if (!button || button.dataset.wired) return;
    button.dataset.wired = '1';
    button.addEventListener('click', function () {
      var openPage = featureOp('openPage');
      if (openPage) openPage(lastReadPage());
      else go('quran');
    });
  }

  function addAccessCard() {
    var body = document.getElementById('settings-body');
    if (!body || document.getElementById('klvr-access-card')) return;
    var card = document.createElement('div');
    card.className = 'card';
    card.id = 'klvr-access-card';
    card.innerHTML = '<h3></h3>' +
      '<div class="switch-row"><span class="grow"></span><input type="checkbox" id="klvr-senior-toggle"></div>' +
      '<div class="btn-row"><button type="button" data-klvr-offline></button>' +
      '<button type="button" data-klvr-privacy></button></div>';
    body.appendChild(card);
    var t = card.querySelector('#klvr-senior-toggle');
    t.checked = rawStore.get(RAW_KEYS.seniorMode, '0') === '1';
    t.addEventListener('change', function () { applySenior(t.checked); });
    card.querySelector('[data-klvr-privacy]').addEventListener('click', function () { openTool('privacy'); });
    labelAccessCard();
  }

  try {
    feature({
      name: 'offline-privacy',
      keys: { raw: { seniorMode: 'klvr:seniorMode' } },
      // The settings card is made with the settings view's other later parts.
      start: { at: 40, name: 'ease-of-use card', later: true, run: addAccessCard },
      language: { at: 200, name: 'ease-of-use card', run: labelAccessCard },
      tools: {
        privacy: { ar: 'الخصوصية بلغة بسيطة', en: 'Privacy in Plain Language', draw: renderPrivacy },
      },
      // The offline button waits for the offline inspector.
      pending: ['[data-klvr-offline]'],
    });
    wireShortcuts();
    // An absent value counts as off and is stored as such.
    applySenior(rawStore.get(RAW_KEYS.seniorMode, '0') === '1');
  } catch (e) {
    console.warn('[offline-privacy] failed:', e);
  }

  window.applySenior = applySenior;
  return { applySenior: applySenior, renderPrivacy: renderPrivacy, privacyHtml: privacyHtml, disablePush: disablePush };
})();
