// main module: the digital tasbih (free counter, guided after-prayer sequence, daily istighfar), the
// per-formula running totals and the istighfar goal ring on the home view.
const TASBIH_DHIKRS = [
  'سُبْحَانَ الله', 'الْحَمْدُ لِلَّه', 'الله أَكْبَر', 'لَا إِلَهَ إِلَّا الله',
  'أَسْتَغْفِرُ الله', 'اللَّهُمَّ صَلِّ عَلَى مُحَمَّد', 'سُبْحَانَ الله وَبِحَمْدِه', 'لَا حَوْلَ وَلَا قُوَّةَ إِلَّا بِالله',
];
const ISTIGHFAR_DHIKR = TASBIH_DHIKRS[4];
const SALAWAT_IDX = 5;
const POST_STEPS = [
  { t: 'سُبْحَانَ الله', n: 33 },
  { t: 'الْحَمْدُ لِلَّه', n: 33 },
  { t: 'الله أَكْبَر', n: 34 },
];
const TASBIH_TARGETS = [33, 100, 500, 1000];
const ISTIGHFAR_GOALS = [100, 300, 500, 1000, 2000];
const RING_LEN = 213.6;

// The live counter; it lives in memory and starts afresh with every start of the application.
const tasbih = { mode: 'free', count: 0, target: 100, dhikrIdx: 0, postStep: 0, postCount: 0 };

function istighfarGoal() {
  const g = parseInt(S.istighfarGoal, 10);
  return g > 0 ? g : 1000;
}

// Today's istighfar count, read without creating a record for the day.
function istighfarToday() {
  const rec = days[todayKey()];
  const n = rec && rec.istighfar;
  return typeof n === 'number' && Number.isFinite(n) && n > 0 ? Math.floor(n) : 0;
}

function tasbihTotals() {
  const t = store.get(STORE_NAMES.tasbihTotals, {});
  return isRecord(t) ? t : {};
}

function addTotal(totals, text) {
  const n = Number(totals[text]);
  totals[text] = (Number.isFinite(n) && n > 0 ? Math.floor(n) : 0) + 1;
}

function updateTasbih() {
  const m = tasbih.mode;
  if (m === 'post') {
    const finished = tasbih.postStep >= POST_STEPS.length;
    const step = POST_STEPS[Math.min(tasbih.postStep, POST_STEPS.length - 1)];
    setText('tasbih-dhikr', finished ? L('أتممت التسبيح ✓', 'Tasbih complete ✓') : step.t);
    setText('tasbih-count', toAr(tasbih.postCount));
    setText('tasbih-sub', finished
      ? L('تقبّل الله — ١٠٠ تسبيحة بعد الصلاة', 'May Allah accept it — 100 tasbih after prayer')
      : (isEn() ? `Step ${tasbih.postStep + 1} of 3 — target ${step.n}`
        : `الخطوة ${toAr(tasbih.postStep + 1)} من ٣ — الهدف ${toAr(step.n)}`));
  } else if (m === 'istighfar') {
    setText('tasbih-dhikr', ISTIGHFAR_DHIKR);
    setText('tasbih-count', toAr(istighfarToday()));
    setText('tasbih-sub', L('هدف اليوم: ', "Today's goal: ") + toAr(istighfarGoal()) + L(' مرة', ' times'));
  } else {
    setText('tasbih-dhikr', TASBIH_DHIKRS[tasbih.dhikrIdx]);
    setText('tasbih-count', toAr(tasbih.count));
    setText('tasbih-sub', L('الهدف: ', 'Target: ') + toAr(tasbih.target) +
      L(' — دوس في أي مكان هنا للعدّ', ' — tap anywhere here to count'));
  }
  // The formula shown is Arabic in both languages; the completion line follows the interface.
  const dh = document.getElementById('tasbih-dhikr');
  if (dh) dh.setAttribute('lang', m === 'post' && tasbih.postStep >= POST_STEPS.length ? S.lang : 'ar');
  const sum = Object.values(tasbihTotals()).reduce((a, v) => a + (Number.isFinite(Number(v)) ? Number(v) : 0), 0);
  setText('tasbih-total-line', L('مجموع تسبيحاتك المحفوظة على الجهاز: ', 'Total tasbih saved on this device: ') + toAr(sum));
  setText('tasbih-target-label', toAr(tasbih.target));
  setText('tasbih-vib-label', S.vibrate ? L('يعمل', 'On') : L('متوقف', 'Off'));
}

function renderTasbihBtns() {
  const box = document.getElementById('tasbih-dhikr-btns');
  if (!box) return;
  box.innerHTML = TASBIH_DHIKRS.map((d, i) =>
    `<button type="button" class="btn small${i === tasbih.dhikrIdx && tasbih.mode === 'free' ? ' primary' : ''}" lang="ar" data-tdhikr="${i}">${esc(d)}</button>`).join('');
}

function setTasbihMode(mode) {
  tasbih.mode = mode === 'post' || mode === 'istighfar' ? mode : 'free';
  tasbih.count = 0;
  tasbih.postStep = 0;
  tasbih.postCount = 0;
  $$('#tasbih-mode-seg [data-tmode]').forEach((b) => b.classList.toggle('active', b.getAttribute('data-tmode') === tasbih.mode));
  updateTasbih();
}

function renderIstighfar() {
  const goal = istighfarGoal();
  const count = istighfarToday();
  setText('istighfar-count', toAr(count));
  setText('istighfar-goal-label', toAr(goal));
  const ring = document.getElementById('istighfar-ring');
  if (ring) ring.setAttribute('stroke-dashoffset', (RING_LEN * (1 - Math.min(1, count / goal))).toFixed(1));
}

// One tap on the counting area.
function tasbihTap() {
  vibrate(12);
  const totals = tasbihTotals();
  if (tasbih.mode === 'post') {
    if (tasbih.postStep >= POST_STEPS.length) return;
    const step = POST_STEPS[tasbih.postStep];
    tasbih.postCount += 1;
    addTotal(totals, step.t);
    if (tasbih.postCount >= step.n) {
      tasbih.postStep += 1;
      tasbih.postCount = 0;
      vibrate([40, 40, 40]);
      if (tasbih.postStep === POST_STEPS.length) {
        toast(L('أتممت تسبيح ما بعد الصلاة — تقبّل الله', 'You completed the after-prayer tasbih — may Allah accept it'));
      }
    }
  } else if (tasbih.mode === 'istighfar') {
    const rec = dayRec();
    rec.istighfar = istighfarToday() + 1;
    saveDays();
    addTotal(totals, ISTIGHFAR_DHIKR);
    if (rec.istighfar === istighfarGoal()) {
      vibrate([60, 40, 60]);
      toast(L('ما شاء الله — كمّلت هدف الاستغفار اليوم 🎉', "Masha Allah — you reached today's istighfar goal 🎉"));
    }
    renderIstighfar();
  } else {
    tasbih.count += 1;
    addTotal(totals, TASBIH_DHIKRS[tasbih.dhikrIdx]);
    if (tasbih.count === tasbih.target) {
      vibrate([50, 40, 50]);
      toast(isEn() ? `You reached the target ${tasbih.target} — may Allah accept it`
        : `وصلت للهدف ${toAr(tasbih.target)} — تقبّل الله`);
    }
  }
  store.set(STORE_NAMES.tasbihTotals, totals);
  updateTasbih();
}

function openTasbihPreset(el) {
  go('tasbih');
  if (!el.hasAttribute('data-tasbih-preset')) return;
  setTasbihMode('free');
  tasbih.dhikrIdx = SALAWAT_IDX;
  tasbih.count = 0;
  renderTasbihBtns();
  updateTasbih();
}

document.addEventListener('click', (ev) => {
  const t = ev.target;
  if (t.closest('#tasbih-area')) {
    tasbihTap();
    return;
  }
  const mode = t.closest('#tasbih-mode-seg [data-tmode]');
  if (mode) {
    setTasbihMode(mode.getAttribute('data-tmode'));
    return;
  }
  const dh = t.closest('[data-tdhikr]');
  if (dh) {
    const i = parseInt(dh.getAttribute('data-tdhikr'), 10);
    if (i >= 0 && i < TASBIH_DHIKRS.length) {
      tasbih.dhikrIdx = i;
      tasbih.count = 0;
      updateTasbih();
      renderTasbihBtns();
    }
    return;
  }
  if (t.closest('#tasbih-reset')) {
    tasbih.count = 0;
    tasbih.postCount = 0;
    tasbih.postStep = 0;
    updateTasbih();
  } else if (t.closest('#tasbih-target')) {
    const i = TASBIH_TARGETS.indexOf(tasbih.target);
    tasbih.target = i < 0 ? TASBIH_TARGETS[0] : TASBIH_TARGETS[(i + 1) % TASBIH_TARGETS.length];
    updateTasbih();
  } else if (t.closest('#tasbih-vibrate')) {
    S.vibrate = !S.vibrate;
    saveSettings();
    updateTasbih();
  } else if (t.closest('#istighfar-go')) {
    go('tasbih');
    setTasbihMode('istighfar');
  } else if (t.closest('#istighfar-set')) {
    const i = ISTIGHFAR_GOALS.indexOf(parseInt(S.istighfarGoal, 10));
    S.istighfarGoal = i < 0 ? ISTIGHFAR_GOALS[0] : ISTIGHFAR_GOALS[(i + 1) % ISTIGHFAR_GOALS.length];
    saveSettings();
    renderIstighfar();
    if (tasbih.mode === 'istighfar') updateTasbih();
    toast(L('هدف الاستغفار: ', 'Istighfar goal: ') + toAr(S.istighfarGoal) + L(' مرة', ' times'));
  } else {
    const preset = t.closest('[data-tasbih-preset], [data-tasbih-preset-text]');
    if (preset) openTasbihPreset(preset);
  }
});

feature({
  name: 'tasbih',
  views: {
    // The istighfar count belongs to the current date: opening the view after midnight shows the new day's.
    tasbih: { tab: 'adhkar', show: updateTasbih },
  },
  start: { at: 45, name: 'tasbih', later: true, run: () => { renderTasbihBtns(); updateTasbih(); } },
  language: { at: 45, name: 'tasbih', run: () => { updateTasbih(); renderIstighfar(); } },
  on: { home: renderIstighfar },
  keys: { store: { tasbihTotals: 'tasbihTotals' } },
  tools: { tasbih: { open: () => go('tasbih') } },
  strings: {
    tasbihTitle: ['السبحة الإلكترونية', 'Digital Tasbih'],
    tmodeFree: ['سبحة حرة', 'Free Tasbih'],
    tmodePost: ['تسبيح بعد الصلاة', 'After-Prayer Tasbih'],
    tmodeIst: ['الاستغفار اليومي', 'Daily Istighfar'],
    tasbihReset: ['↺ صفّر العداد', '↺ Reset Counter'],
    targetWord: ['الهدف:', 'Target:'],
    vibWord: ['📳 الاهتزاز:', '📳 Vibration:'],
    istighfarTitle: ['هدف الاستغفار اليومي', 'Daily Istighfar Goal'],
    ofWord: ['من', 'of'],
    goTasbih: ['اذهب للسبحة', 'Go to Tasbih'],
    editGoal: ['تعديل الهدف', 'Change Goal'],
  },
  a11y: {
    groups: { 'tasbih-mode-seg': ['وضع السبحة', 'Tasbih mode'] },
    keys: ['#tasbih-area'],
  },
});
