// prayer-tab layer: moves the prayer card out of home into its own view, right after the home view.
klvrLayer('prayer-tab', function () {
  if (document.getElementById('view-prayer')) return;
  var home = document.getElementById('view-home');
  var list = document.getElementById('prayer-list');
  var card = list && list.closest('.card');
  if (!home || !card) return;
  var view = document.createElement('section');
  view.className = 'view';
  view.id = 'view-prayer';
  view.innerHTML =
    '<div class="backbar" lang="ar" dir="rtl"><button type="button" class="back-btn" data-nav="home">‹ رجوع</button><h1>الصلاة</h1></div>';
  view.appendChild(card);
  var row = document.createElement('div');
  row.className = 'btn-row prayer-tools';
  row.lang = 'ar';
  row.dir = 'rtl';
  row.innerHTML = '<button type="button" data-tool="qibla">🧭 اتجاه القبلة</button>' +
    '<button type="button" data-tool="rawatib">🕌 السنن الرواتب</button>';
  view.appendChild(row);
  home.insertAdjacentElement('afterend', view);
});
