// main module: the shared audio player — one media element for every sound of the application (ayahs
// and their repetition, whole surahs, juz listening, the adhan), the floating audio bar with play and
// pause, playback speed, sleep timer and close, and the chaining of items through end callbacks.

// Ayah recitations of the audio CDN: edition → display name and bitrate. The first is the reader's
// ayah reciter and the fallback for an edition missing from the map.
const AYAH_RECITERS = {
  'ar.mahermuaiqly': { name: 'ماهر المعيقلي', en: 'Maher Al-Muaiqly', br: 64 },
  'ar.abdulbasitmurattal': { name: 'عبد الباسط عبد الصمد (مرتل)', en: 'Abdul Basit Abdus Samad (Murattal)', br: 64 },
  'ar.husary': { name: 'محمود خليل الحصري', en: 'Mahmoud Khalil Al-Husary', br: 64 },
  'ar.alafasy': { name: 'مشاري راشد العفاسي', en: 'Mishary Rashid Alafasy', br: 128 },
};
const ayahReciter = 'ar.mahermuaiqly';

// Whole-surah recitations: reciter id → folder of 001.mp3 … 114.mp3, in the order of the reader's
// reciter select; the first is chosen at start.
const SURAH_RECITERS = [
  { id: 'teloran', ar: 'مشاري راشد العفاسي', en: 'Mishary Rashid Alafasy', folder: KLVR_CONFIG.surahAudioTeloran },
  { id: 'omberlin', ar: 'محمود خليل الحصري', en: 'Mahmoud Khalil Al-Husary', folder: KLVR_CONFIG.surahAudioOmberlin },
  { id: 'surreno', ar: 'عبد الباسط عبد الصمد', en: 'Abdul Basit Abdus Samad', folder: KLVR_CONFIG.surahAudioSurreno },
  { id: 'quivel', ar: 'ماهر المعيقلي', en: 'Maher Al-Muaiqly', folder: KLVR_CONFIG.surahAudioQuivel },
];
const SURAH_SERVERS = Object.freeze(Object.fromEntries(SURAH_RECITERS.map((r) => [r.id, r.folder])));

// Recitation speeds of the bar; the adhan always plays at its own speed.
const PLAYBACK_RATES = [0.75, 1, 1.25, 1.5];

function ayahAudioURL(globalNum, edition) {
  const ed = AYAH_RECITERS[edition] ? edition : ayahReciter;
  return `${KLVR_CONFIG.ayahAudioCdn}/quran/audio/${AYAH_RECITERS[ed].br}/${ed}/${globalNum}.mp3`;
}

function surahAudioURL(reciterId, n) {
  const folder = SURAH_SERVERS[reciterId] || SURAH_RECITERS[0].folder;
  return folder + String(n).padStart(3, '0') + '.mp3';
}

function storedRate() {
  const r = parseFloat(rawStore.get(RAW_KEYS.playbackRate, '1'));
  return PLAYBACK_RATES.includes(r) ? r : 1;
}

const player = {
  audio: (() => {
    const a = new Audio();
    a.preload = 'auto';
    return a;
  })(),
  title: '',
  sub: '',
  onEnded: null,
  sleepTimer: null,
  // Internal: the address of the current item ('' after a stop), whether it is an adhan, and a
  // counter that changes with every new item so that late events of an old one are ignored.
  url: '',
  adhan: false,
  item: 0,
};

let audioBarBuilt = false;
function buildAudioBar() {
  const bar = document.getElementById('audiobar');
  if (!bar || audioBarBuilt) return bar;
  audioBarBuilt = true;
  bar.innerHTML =
    '<button type="button" id="ab-play" class="ab-btn" aria-label="تشغيل/إيقاف">⏸</button>' +
    '<div class="ab-text"><div id="ab-title"></div><div id="ab-sub" class="muted"></div></div>' +
    '<div class="ab-tools">' +
    '<span class="ab-rate-wrap"><select id="ab-rate">' +
    PLAYBACK_RATES.map((r) => `<option value="${r}">${r}×</option>`).join('') + '</select></span>' +
    '<div class="ab-sleep">' +
    [15, 30, 60, 0].map((m) => `<button type="button" class="ab-chip" data-absleep="${m}"></button>`).join('') +
    '<span id="ab-sleep-label"></span></div>' +
    '</div>' +
    '<button type="button" id="ab-close" class="ab-btn" aria-label="إغلاق">✕</button>';
  labelAudioBar();
  if (typeof ResizeObserver === 'function') new ResizeObserver(syncAudioBarHeight).observe(bar);
  return bar;
}

// Texts of the bar in the interface language.
function labelAudioBar() {
  const bar = document.getElementById('audiobar');
  if (!bar || !audioBarBuilt) return;
  const names = { 15: L('💤 ١٥د', '💤 15m'), 30: L('٣٠د', '30m'), 60: L('٦٠د', '60m'), 0: L('إيقاف المؤقّت', 'Timer off') };
  for (const b of $$('[data-absleep]', bar)) b.textContent = names[b.getAttribute('data-absleep')];
  const sel = document.getElementById('ab-rate');
  if (sel) {
    sel.value = String(storedRate());
    sel.setAttribute('aria-label', L('سرعة التلاوة', 'Recitation speed'));
  }
}

// The bar's real height, for the room the views keep free under their content.
function syncAudioBarHeight() {
  const bar = document.getElementById('audiobar');
  const shown = bar && bar.classList.contains('show');
  document.documentElement.style.setProperty('--audiobar-h', shown ? bar.offsetHeight + 'px' : '0px');
}

function showAudioBar() {
  const bar = buildAudioBar();
  if (!bar) return;
  setText('ab-title', player.title);
  setText('ab-sub', player.sub);
  // The speed belongs to recitations; the adhan's bar has none.
  const rate = document.getElementById('ab-rate');
  if (rate) rate.closest('.ab-rate-wrap').classList.toggle('hidden', player.adhan);
  bar.classList.add('show');
  bar.classList.remove('hidden');
  syncAudioBarHeight();
}

function hideAudioBar() {
  const bar = document.getElementById('audiobar');
  if (!bar) return;
  bar.classList.remove('show');
  bar.classList.add('hidden');
  syncAudioBarHeight();
}

function setPlayLabel(playing) {
  setText('ab-play', playing ? '⏸' : '▶');
}

function applyRate() {
  const r = player.adhan ? 1 : storedRate();
  const a = player.audio;
  a.defaultPlaybackRate = r;
  a.playbackRate = r;
  a.preservesPitch = true;
}

// Plays one item, replacing whatever played (its end callback is dropped, never called). Returns the
// play promise; a refusal or a failed source shows a toast and still rejects for the caller.
// `opts.adhan` marks the adhan, which always plays at normal speed.
function playAudio(url, title, sub, onEnded, skip, opts) {
  const a = player.audio;
  const item = ++player.item;
  player.onEnded = typeof onEnded === 'function' ? onEnded : null;
  player.title = title || '';
  player.sub = sub || '';
  player.adhan = !!(opts && opts.adhan);
  player.url = String(url || '');
  a.src = player.url;
  applyRate();
  showAudioBar();
  setPlayLabel(true);
  const offset = Number(skip) > 0 ? Number(skip) : 0;
  const start = () => {
    if (offset) {
      try {
        a.currentTime = offset;
      } catch (e) { /* a seek that fails plays from the start */ }
    }
    return a.play();
  };
  let p;
  if (!offset || a.readyState >= 1) {
    p = start();
  } else {
    // Seeking needs the metadata: wait for it once (or for the load to fail).
    p = new Promise((resolve, reject) => {
      const onMeta = () => {
        a.removeEventListener('error', onErr);
        if (item !== player.item) reject(new DOMException('replaced', 'AbortError'));
        else start().then(resolve, reject);
      };
      const onErr = () => {
        a.removeEventListener('loadedmetadata', onMeta);
        reject(a.error || new DOMException('load failed', 'NotSupportedError'));
      };
      a.addEventListener('loadedmetadata', onMeta, { once: true });
      a.addEventListener('error', onErr, { once: true });
    });
  }
  p.catch(() => {
    // A replaced or stopped item ends quietly; a source that failed has its own toast.
    if (item !== player.item || !player.url) return;
    setPlayLabel(false);
    if (a.error) return;
    toast(L('تعذّر تشغيل الصوت', 'Could not play the audio'));
  });
  return p;
}

function stopAudio() {
  const a = player.audio;
  player.item++;
  player.onEnded = null;
  player.url = '';
  // The bar is hidden before the element's pause event, so a listener tells a stop from a pause.
  hideAudioBar();
  a.pause();
  a.removeAttribute('src');
  a.load();
  setSleepTimer(0);
}

function setSleepTimer(min) {
  const m = Number(min) || 0;
  if (player.sleepTimer) clearTimeout(player.sleepTimer);
  player.sleepTimer = null;
  if (!m) {
    setText('sleep-label', '');
    setText('ab-sleep-label', '');
    return;
  }
  player.sleepTimer = setTimeout(() => {
    player.sleepTimer = null;
    stopAudio();
    toast(L('توقّف التشغيل — مؤقّت النوم', 'Playback stopped — sleep timer'));
  }, m * 60000);
  setText('sleep-label', L('سيتوقف بعد ' + toAr(m) + ' دقيقة', 'Stops in ' + m + ' min'));
  setText('ab-sleep-label', L('💤 ' + toAr(m) + 'د', '💤 ' + m + 'm'));
}

player.audio.addEventListener('ended', () => {
  const cb = player.onEnded;
  const item = player.item;
  player.onEnded = null;
  if (cb) {
    try {
      cb();
    } catch (e) {
      console.warn('[audio] end callback failed:', e);
    }
  }
  // Nothing followed: the bar goes.
  if (item === player.item) {
    player.url = '';
    hideAudioBar();
  }
});
player.audio.addEventListener('error', () => {
  // Only a load of a real address fails loudly; a stop (address removed) never does.
  if (!player.url) return;
  setPlayLabel(false);
  toast(L('تعذّر تحميل ملف الصوت', 'Could not load the audio file'));
});
player.audio.addEventListener('play', () => setPlayLabel(true));
player.audio.addEventListener('pause', () => setPlayLabel(false));

// The ayah element of a global number: in the active view first, else any line-layout ayah.
function ayahElement(globalNum) {
  const sel = `[data-global="${Number(globalNum)}"]`;
  return $('.view.active ' + sel) || $('.ayah-line' + sel) || $(sel);
}

// Plays an ayah `repeat` times in all (1 when not given), highlighted while it plays.
function playAyah(globalNum, repeat) {
  const n = Number(globalNum);
  for (const el of $$('.playing[data-global]')) el.classList.remove('playing');
  const el = ayahElement(n);
  if (el) el.classList.add('playing');
  let left = Math.max(1, Math.floor(Number(repeat) || 1));
  const url = ayahAudioURL(n);
  const title = 'الآية ' + toAr(n) + ' من المصحف';
  const sub = isEn() ? AYAH_RECITERS[ayahReciter].en : AYAH_RECITERS[ayahReciter].name;
  const once = () => playAudio(url, title, sub, () => {
    left--;
    if (left > 0) once();
    else if (el) el.classList.remove('playing');
  });
  return once();
}

// The reciter chosen in the reader's select (the first when there is none or it is unknown).
function chosenSurahReciter() {
  const sel = document.getElementById('surah-reciter');
  const id = sel && sel.value;
  return SURAH_RECITERS.find((r) => r.id === id) || SURAH_RECITERS[0];
}

// "سورة الناس" / "Surah An-Naas": the short name is the stored name without its marks and its own
// leading "سورة".
function surahTitle(n) {
  const row = QD.meta[n - 1];
  if (isEn()) return 'Surah ' + (row ? row[1] : n);
  return 'سورة ' + (row ? stripTashkeel(row[0]).replace(/^سورة\s+/, '') : toAr(n));
}

// Continuous recitation: surah n, then every following surah to the end of the mushaf, with the
// reciter read once at the start; with { once: true } only that surah.
function playSurahAudio(n, opts = {}) {
  const r = chosenSurahReciter();
  const label = isEn() ? r.en : r.ar;
  const play = (k) => playAudio(surahAudioURL(r.id, k), surahTitle(k),
    L('تلاوة مستمرة — ', 'Continuous recitation — ') + label, k < 114 && !opts.once ? () => play(k + 1) : null);
  const s = Math.floor(Number(n));
  if (!(s >= 1 && s <= 114)) return Promise.resolve();
  return play(s);
}

// The listening khatmah of a juz: each surah with an ayah in it, whole, one after another.
function playJuzAudio(juz) {
  const j = Number(juz);
  const list = juzSurahList(j);
  if (!list.length) {
    toast(L('تعذّر تحديد سور هذا الجزء', 'Could not determine the surahs of this juz'));
    return Promise.resolve();
  }
  const r = chosenSurahReciter();
  const m = list.length;
  const title = L('ختمة استماع — الجزء ' + toAr(j), 'Listening khatmah — Juz ' + j);
  const play = (i) => {
    const s = list[i];
    const sub = isEn()
      ? surahTitle(s) + ' — ' + (i + 1) + ' of ' + m + ' in this juz'
      : surahTitle(s) + ' — ' + toAr(i + 1) + ' من ' + toAr(m) + ' في هذا الجزء';
    return playAudio(surahAudioURL(r.id, s), title, sub, () => {
      if (i + 1 < m) play(i + 1);
      else toast(L('خلّصت استماع الجزء ' + toAr(j) + ' كاملاً — تقبّل الله', 'You finished listening to Juz ' + j + ' in full — may Allah accept it'));
    });
  };
  const p = play(0);
  toast(L('ختمة الاستماع: الجزء كاملاً — التلاوة تنتقل تلقائياً من سورة لأخرى، ومؤقّت النوم في شريط الصوت تحت',
    'Listening khatmah: the whole juz — recitation moves automatically from surah to surah; the sleep timer is in the audio bar below'));
  return p;
}

document.addEventListener('click', (ev) => {
  const t = ev.target;
  if (!t.closest) return;
  if (t.closest('#ab-play')) {
    const a = player.audio;
    if (a.paused && player.url) a.play().catch(() => toast(L('تعذّر تشغيل الصوت', 'Could not play the audio')));
    else a.pause();
    return;
  }
  if (t.closest('#ab-close')) {
    stopAudio();
    return;
  }
  const sleep = t.closest('[data-absleep], [data-sleep]');
  if (sleep) setSleepTimer(parseInt(sleep.getAttribute('data-absleep') || sleep.getAttribute('data-sleep'), 10));
});

document.addEventListener('change', (ev) => {
  if (!ev.target || ev.target.id !== 'ab-rate') return;
  const r = parseFloat(ev.target.value);
  if (!PLAYBACK_RATES.includes(r)) return;
  rawStore.set(RAW_KEYS.playbackRate, String(r));
  applyRate();
});

// The reader's reciter select: each reciter by name in the interface language, the choice kept
// across a language switch (it is not stored: every run starts with the first).
function fillSurahReciters() {
  const sel = document.getElementById('surah-reciter');
  if (!sel) return;
  const chosen = sel.value;
  sel.innerHTML = SURAH_RECITERS.map((r) => `<option value="${esc(r.id)}">${esc(isEn() ? r.en : r.ar)}</option>`).join('');
  if (SURAH_RECITERS.some((r) => r.id === chosen)) sel.value = chosen;
}

feature({
  name: 'audio',
  provides: { playAudio, stopAudio, playAyah, playSurah: playSurahAudio, playJuz: playJuzAudio },
  keys: { raw: { playbackRate: 'klvr:audioRate' } },
  strings: {
    reciterLabel: ['القارئ', 'Reciter'],
    playSurah: ['▶ شغّل السورة', '▶ Play Surah'],
    sleep15: ['مؤقّت نوم ١٥د', 'Sleep timer 15m'],
    sleep30: ['٣٠د', '30m'],
    sleep60: ['٦٠د', '60m'],
  },
  // The bar stays hidden until something plays (showAudioBar makes it then if it is not made yet),
  // and the reciter list is the reader's: both are made with the views kept for later.
  start: { at: 20, name: 'audio bar', later: true, run: () => { buildAudioBar(); fillSurahReciters(); } },
  language: { at: 60, name: 'audio bar', run: () => { labelAudioBar(); fillSurahReciters(); } },
});
