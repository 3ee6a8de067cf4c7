// klvr-nine module: what the Android host needs of the settings (the snapshot it schedules its adhan
// alarms, widget and reminders from), sent through the bridge only when it changed, and the two
// entry points the host calls (KlvrNineSyncSnapshot, KlvrNineOpen). The module's tools add
// themselves to KlvrNine after this file.
var KlvrNine = (function () {
  // The first built-in city: the place when none can be read.
  var FALLBACK_PLACE = { lat: 30.04427, lng: 31.23525, timeZone: 'Africa/Cairo', label: 'القاهرة' };
  var lastSent = '';

  var attempt = function (fn, fallback) {
    try {
      return fn();
    } catch (e) {
      return fallback;
    }
  };

  function readSettings() {
    if (isRecord(S)) return S;
    var stored = attempt(function () { return store.get(STORE_NAMES.settings, {}); }, {});
    return isRecord(stored) ? stored : {};
  }

  function snapshotSettings() {
    var s = readSettings();
    var place = attempt(function () {
      var loc = currentLoc();
      if (typeof loc.lat !== 'number' || typeof loc.lon !== 'number') throw new Error('no place');
      return { lat: loc.lat, lng: loc.lon, timeZone: placeZone(), label: cityLabel() };
    }, FALLBACK_PLACE);
    return {
      adhanOn: s.adhanOn !== false,
      cityLabel: place.label,
      lat: place.lat,
      lng: place.lng,
      timeZone: place.timeZone,
      school: Number(s.school) || 0,
      voice: s.voice || 'teloran',
      perPrayer: isRecord(s.perPrayer) ? s.perPrayer : {},
    };
  }

  function snapshotWird() {
    var today = attempt(function () { return days[todayKey()]; }, null);
    return {
      juz: attempt(function () { return khatmahStart() ? currentJuz() : 0; }, 0),
      doneToday: isRecord(today) && today.wird === true,
      completedDays: attempt(wirdDaysDone, 0),
      updatedAt: Date.now(),
    };
  }

  // The user's own reminders that are still to come: each zakat asset's hawl at 09:00 local time
  // (when its reminder is on), then the fasting make-up reminder.
  function snapshotReminders(now) {
    var list = [];
    var ledger = attempt(function () { return store.get(STORE_NAMES.zakatLedger, {}); }, {});
    var assets = isRecord(ledger) && Array.isArray(ledger.assets) ? ledger.assets : [];
    assets.forEach(function (a) {
      if (!isRecord(a) || !a.id || !a.reminder || !/^\d{4}-\d{2}-\d{2}$/.test(String(a.hawlNext || ''))) return;
      var d = a.hawlNext;
      var at = new Date(Number(d.slice(0, 4)), Number(d.slice(5, 7)) - 1, Number(d.slice(8, 10)), 9, 0, 0).getTime();
      if (!(at > now)) return;
      var name = String(a.name || '');
      list.push({
        id: 'zakat:' + a.id,
        title: L('كلفارا — حول الزكاة', 'Kelvara — zakat hawl'),
        body: L('جه معاد الحول اللي سجلته لـ«' + name + '» — راجع دفترك.', 'The hawl date you saved for “' + name + '” has arrived — check your ledger.'),
        at: at,
      });
    });
    var qada = attempt(function () { return store.get(STORE_NAMES.fastingQada, {}); }, {});
    if (isRecord(qada) && typeof qada.reminderAt === 'number' && qada.reminderAt > now) {
      list.push({
        id: 'fasting-qada',
        title: L('كلفارا — تذكيرك', 'Kelvara — your reminder'),
        body: L('ده التذكير اللي اخترته بنفسك لقضاء الصيام.', 'This is the fasting make-up reminder you chose yourself.'),
        at: qada.reminderAt,
      });
    }
    return list;
  }

  function snapshot() {
    return {
      version: 1,
      language: attempt(isEn, false) ? 'en' : 'ar',
      settings: snapshotSettings(),
      wird: snapshotWird(),
      reminders: attempt(function () { return snapshotReminders(Date.now()); }, []),
    };
  }

  // Sends the snapshot when its content (apart from the building time) or the day changed since
  // the last one sent, so the host does not re-create its alarms for nothing.
  function syncSnapshot() {
    var snap = snapshot();
    try {
      if (nativeHas('syncAppSnapshot')) {
        var wird = Object.assign({}, snap.wird);
        delete wird.updatedAt;
        var key = todayKey() + '|' + JSON.stringify(Object.assign({}, snap, { wird: wird }));
        if (key !== lastSent) {
          lastSent = key;
          nativeCall('syncAppSnapshot', JSON.stringify(snap));
        }
      }
    } catch (e) { /* sent at the next change */ }
    return snap;
  }

  var ALIASES = {
    diagnostics: 'adhan-diag', adhan: 'adhan-diag', verify: 'before-post', downloads: 'recitation-download',
    recitation: 'recitation-download', umrah: 'umrah-companion', hifz: 'hifz-plan', memorization: 'hifz-plan',
    zakatLedger: 'zakat-ledger', fasting: 'fasting-qada', qada: 'fasting-qada',
  };
  var TOOL_SECTIONS = ['adhan-diag', 'before-post', 'recitation-download', 'umrah-companion', 'hifz-plan', 'zakat-ledger',
    'fasting-qada', 'tasbih', 'qibla', 'names', 'settings', 'calendar', 'zakat', 'guides', 'offline'];
  var VIEW_ALIASES = { prayer: 'home', prayers: 'home', tools: 'more' };

  // Opens a section for the host (a widget or a notification); false when it could not.
  function open(section) {
    try {
      var name = String(section || 'home');
      name = ALIASES[name] || name;
      // A section whose tool is not in this document but whose view is (qibla, names) opens its view.
      if (TOOL_SECTIONS.indexOf(name) >= 0 && (TOOLS[name] || !document.getElementById('view-' + name))) {
        openTool(name);
      } else if (name === 'wird') {
        openJuz(currentJuz());
      } else if (name === 'mushaf' || name === 'quran') {
        var openPage = featureOp('openPage');
        if (!openPage) return false;
        openPage(lastReadPage());
      } else {
        var view = VIEW_ALIASES[name] || name;
        // A name that is no view would leave the screen empty.
        if (!/^[a-z0-9-]+$/.test(view) || !document.getElementById('view-' + view)) return false;
        go(view);
      }
      return true;
    } catch (e) {
      return false;
    }
  }

  // Every picker, switch and field of the settings ends in a change event; the snapshot follows
  // once the event's own handlers have saved.
  document.addEventListener('change', function () { setTimeout(syncSnapshot, 0); });
  window.KlvrNineSyncSnapshot = syncSnapshot;
  window.KlvrNineOpen = open;
  // Only a host takes the snapshot; in a plain browser there is nothing to build at start-up.
  if (nativeHas('syncAppSnapshot')) syncSnapshot();

  return { snapshot: snapshot, syncSnapshot: syncSnapshot, open: open };
})();
