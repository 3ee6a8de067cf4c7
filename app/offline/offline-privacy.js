// offline-and-privacy module: senior mode, the quick-access card on home and the ease-of-use card in settings.
var KlvrOfflinePrivacy = (function () {

  function applySenior(on) {
    document.documentElement.classList.toggle('klvr-senior', !!on);
    rawStore.set(RAW_KEYS.seniorMode, on ? '1' : '0');
    setTimeout(function () { emit('layout'); }, 80);
    var t = document.getElementById('klvr-senior-toggle');
    if (t && t.checked !== !!on) t.checked = !!on;
  }

  function labelShortcuts() {
    var card = document.getElementById('klvr-senior-shortcuts');
    if (!card) return;
    card.querySelector('h3').textContent = L('اللي تحتاجه بسرعة', 'Quick access');
    var b = card.querySelectorAll('button');
    b[0].textContent = L('🕌 مواقيت الصلاة', '🕌 Prayer times');
    b[1].textContent = L('📖 أكمل قراءة المصحف', '📖 Continue Quran');
    b[2].textContent = L('📿 الأذكار', '📿 Adhkar');
    b[3].textContent = L('📿 السبحة', '📿 Tasbih');
  }

  function labelAccessCard() {
    var card = document.getElementById('klvr-access-card');
    if (!card) return;
    card.querySelector('h3').textContent = L('سهولة الاستخدام والخصوصية', 'Ease of use and privacy');
    card.querySelector('.grow').textContent = L('وضع كبار السن — خط وأزرار أكبر واختصارات واضحة', 'Senior mode — larger text, buttons and clear shortcuts');
    card.querySelector('[data-klvr-offline]').textContent = L('تجهيز العمل دون إنترنت', 'Prepare for offline use');
    card.querySelector('[data-klvr-privacy]').textContent = L('الخصوصية بلغة بسيطة', 'Privacy in plain language');
  }

  function addShortcuts() {
    var home = document.getElementById('view-home');
    if (!home || document.getElementById('klvr-senior-shortcuts')) return;
    var card = document.createElement('div');
    card.className = 'card';
    card.id = 'klvr-senior-shortcuts';
    card.innerHTML = '<h3></h3><div class="btn-row">' +
      '<button type="button" data-nav="prayer"></button>' +
      '<button type="button" data-klvr-continue></button>' +
      '<button type="button" data-nav="adhkar"></button>' +
      '<button type="button" data-tool="tasbih"></button></div>';
    home.insertBefore(card, home.firstChild);
    card.querySelector('[data-klvr-continue]').addEventListener('click', function () {
      var openPage = featureOp('openPage');
      if (openPage) openPage(lastReadPage());
      else go('quran');
    });
    labelShortcuts();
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
    labelAccessCard();
  }

  try {
    feature({
      name: 'offline-privacy',
      keys: { raw: { seniorMode: 'klvr:seniorMode' } },
      language: { at: 200, name: 'ease-of-use cards', run: function () { labelShortcuts(); labelAccessCard(); } },
      // The offline and privacy buttons wait for their features.
      pending: ['[data-klvr-offline]', '[data-klvr-privacy]'],
    });
    addShortcuts();
    addAccessCard();
    // An absent value counts as off and is stored as such.
    applySenior(rawStore.get(RAW_KEYS.seniorMode, '0') === '1');
  } catch (e) {
    console.warn('[offline-privacy] failed:', e);
  }

  window.applySenior = applySenior;
  return { applySenior: applySenior };
})();
