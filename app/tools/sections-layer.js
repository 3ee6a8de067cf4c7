// sections layer: the reading-ease and Fajr pre-alert card at the top of the settings view, made
// with the settings view's other later parts (the large-text mode itself is applied at start-up).
klvrLayer('sections', function () {
  function addCard() {
    var body = document.getElementById('settings-body');
    if (!body || document.getElementById('zq-settings-card')) return;
    var card = document.createElement('div');
    card.className = 'card';
    card.id = 'zq-settings-card';
    card.lang = 'ar'; // Arabic-only card
    card.dir = 'rtl';
    card.innerHTML =
      '<h3>سهولة القراءة والتنبيه</h3>' +
      '<div class="switch-row"><span class="grow">وضع الخط الكبير — خط أوضح وأكبر في كل التطبيق</span>' +
      '<input type="checkbox" id="zq-bigfont"></div>' +
      '<label class="flabel" for="zq-fajr-pre">تنبيه قبل الفجر</label>' +
      '<select id="zq-fajr-pre">' +
      '<option value="0">بلا تنبيه</option><option value="15">قبل الفجر بـ١٥ دقيقة</option>' +
      '<option value="30">قبل الفجر بـ٣٠ دقيقة</option><option value="45">قبل الفجر بـ٤٥ دقيقة</option></select>' +
      '<p class="muted">تنبيه قبل الفجر بيشتغل والتطبيق مفتوح أو في الخلفية القريبة؛ إشعار الأذان نفسه بيوصلك والتطبيق مقفول.</p>';
    body.insertBefore(card, body.firstChild);

    var big = card.querySelector('#zq-bigfont');
    big.checked = rawStore.get(RAW_KEYS.bigFont, '0') === '1';
    big.addEventListener('change', function () {
      rawStore.set(RAW_KEYS.bigFont, big.checked ? '1' : '0');
      applyBigFont(big.checked);
    });

    var FAJR_PRE_VALUES = ['0', '15', '30', '45'];
    var pre = card.querySelector('#zq-fajr-pre');
    var stored = rawStore.get(RAW_KEYS.fajrPre, '0');
    pre.value = FAJR_PRE_VALUES.indexOf(stored) >= 0 ? stored : '0';
    // Only the four lead times are stored; anything else leaves the stored value as it was.
    pre.addEventListener('change', function () {
      if (FAJR_PRE_VALUES.indexOf(pre.value) >= 0) rawStore.set(RAW_KEYS.fajrPre, pre.value);
    });
  }

  feature({
    name: 'sections',
    keys: { raw: { fajrPre: 'klvr:fajrPre' } },
    start: { at: 40, name: 'reading-ease card', later: true, run: addCard },
  });
});
