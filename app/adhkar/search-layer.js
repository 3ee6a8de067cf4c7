// adhkar-search layer: the search box over the adhkar list, the rows' alternating tints and the
// timing subtitles under the chapter names.
klvrLayer('adhkar-search', function () {
  var cats = document.getElementById('adhkar-cats');
  if (!cats) return;

  // Keyword of the row's name → when the dhikr is said; the first keyword found wins.
  var TIMINGS = [
    ['الصباح', 'من بعد الفجر إلى طلوع الشمس'],
    ['المساء', 'من بعد العصر إلى غروب الشمس'],
    ['النوم', 'تُقال قبل النوم'],
    ['الاستيقاظ', 'عند الاستيقاظ من النوم'],
    ['بعد الصلاة', 'بعد كل صلاة مكتوبة'],
    ['الهم والحزن', 'وقت الضيق والحزن والقلق'],
    ['الكرب', 'وقت الضيق والقلق'],
    ['الاستغفار والتوبة', 'باب الرزق وراحة القلب'],
    ['السفر', 'الركوب والنزول والرجوع'],
    ['المطر', 'حين ينزل الغيث'],
    ['المرض', 'عند المرض وزيارة المريض'],
    ['المصيبة', 'عند المصيبة والتعزية'],
  ];
  var TINTS = ['linear-gradient(140deg,var(--surface),var(--green-soft))', 'linear-gradient(140deg,var(--surface),var(--surface2))'];

  var input = null;

  function placeholder() {
    if (input) input.setAttribute('placeholder', L('ابحث في الأذكار…', 'Search the adhkar…'));
  }

  // Labels only, not dhikr texts. A row's label is folded again only when its text changed (a new
  // list, a subtitle or a chip added), not at every keystroke.
  var folded = new WeakMap();
  function label(row) {
    var raw = row.textContent + ' ' + (row.getAttribute('data-search') || '');
    var f = folded.get(row);
    if (!f || f[0] !== raw) {
      f = [raw, klvrNorm(raw)];
      folded.set(row, f);
    }
    return f[1];
  }
  function filter() {
    var q = klvrNorm(input.value);
    cats.querySelectorAll('.list-row').forEach(function (row) {
      var show = !q || label(row).indexOf(q) >= 0;
      row.classList.toggle('hidden', !show);
    });
  }

  function decorate() {
    cats.querySelectorAll('.list-row').forEach(function (row, i) {
      var tint = TINTS[i % 2];
      if (row.style.background !== tint) row.style.background = tint;
      if (row.hasAttribute('data-timing-seen')) return;
      row.setAttribute('data-timing-seen', '');
      var grow = row.querySelector('.grow');
      if (!grow || grow.querySelector('.muted')) return;
      var name = grow.textContent.trim();
      for (var k = 0; k < TIMINGS.length; k++) {
        if (name.indexOf(TIMINGS[k][0]) >= 0) {
          var sub = document.createElement('small');
          sub.className = 'muted timing-sub';
          sub.lang = 'ar';
          sub.textContent = TIMINGS[k][1];
          grow.appendChild(sub);
          break;
        }
      }
    });
  }
  // The adhkar view is not on the first screen: the box is made with its list (a later step).
  function addSearch() {
    if (document.getElementById('adhkar-search')) return;
    input = document.createElement('input');
    input.type = 'search';
    input.id = 'adhkar-search';
    input.className = 'adhkar-search';
    cats.parentNode.insertBefore(input, cats);
    input.addEventListener('input', filter);
    new MutationObserver(decorate).observe(cats, { childList: true });
    decorate();
    placeholder();
  }

  feature({
    name: 'adhkar-search',
    start: { at: 25, name: 'adhkar search box', later: true, run: addSearch },
    language: { at: 25, name: 'adhkar search', run: placeholder },
  });
});
