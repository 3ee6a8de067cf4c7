// main module: the tool view and the dispatcher that opens a tool by its id.
function openToolView(title, draw) {
  const h = document.getElementById('tool-title');
  if (h) h.textContent = title;
  const body = document.getElementById('tool-body');
  if (body) {
    body.innerHTML = '';
    draw(body);
  }
  go('tool');
}

// TOOLS (tool id → { ar, en, draw(body) } or { open() }) is filled by the features' declarations.
function openTool(id) {
  const t = TOOLS[id];
  if (!t) {
    toast(L('الأداة دي لسه مش متاحة', 'This tool is not available yet'));
    return;
  }
  if (t.open) t.open();
  else openToolView(L(t.ar, t.en), t.draw);
}

document.addEventListener('click', (ev) => {
  const el = ev.target.closest('[data-tool]');
  if (el) openTool(el.getAttribute('data-tool'));
});
