// The page checker (tools/lint/lint.mjs) on small module trees made in a temporary folder: a
// module sees the names of the modules before it, and only those.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const LINT = fileURLToPath(new URL('../../tools/lint/lint.mjs', import.meta.url));

// Writes `files` (path -> text) into a new folder and runs the checker on it.
function lint(files) {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'klvr-lint-'));
  try {
    for (const [name, text] of Object.entries(files)) {
      fs.mkdirSync(path.dirname(path.join(root, name)), { recursive: true });
      fs.writeFileSync(path.join(root, name), text);
    }
    const r = spawnSync(process.execPath, [LINT, '--root', root], { encoding: 'utf8', env: { ...process.env, FORCE_COLOR: '0' } });
    return { status: r.status, out: r.stdout + r.stderr };
  } finally {
    fs.rmSync(root, { recursive: true, force: true });
  }
}

const list = (...lines) => lines.join('\n') + '\n';

test('a module uses the names of the modules before it', () => {
  const r = lint({
    'app/modules.txt': list(
      '# name kind files',
      'data-quran  data    var=KLVR_QURAN  data/q.json',
      'main        script  app/a.js app/b.js TABLE=data/t.json',
      'sections    script  app/c.js'),
    'data/q.json': '{}',
    'data/t.json': '[]',
    // A file sees the names of a later file of its module: they are one script.
    'app/a.js': 'function klvrLayer(name, body) { return body(fromB(name)); }\n',
    'app/b.js': 'var fromB = function (x) { return x; };\nconst fromBoth = KLVR_CONFIG.a + TABLE.length;\n',
    'app/c.js': list(
      'klvrLayer("sections", function () {',
      '  window.KlvrSections = function () { return fromBoth + KLVR_QURAN.length; };',
      '});',
      'KlvrSections();'),
  });
  assert.equal(r.status, 0, r.out);
});

test('a module that uses a name defined only by a later module fails', () => {
  const r = lint({
    'app/modules.txt': list('early-theme script app/a.js', 'main script app/b.js'),
    'app/a.js': 'applyTheme();\n',
    'app/b.js': 'function applyTheme() {}\n',
  });
  assert.equal(r.status, 1, r.out);
  assert.match(r.out, /app\/a\.js\n\s+1:1\s+error\s+'applyTheme' is not defined\s+no-undef/);
});

test('a misspelt operation fails, also behind typeof', () => {
  const r = lint({
    'app/modules.txt': list('main script app/a.js', 'sections script app/b.js'),
    'app/a.js': 'function openTool(name) { return name; }\n',
    'app/b.js': 'openTol("qibla");\nif (typeof openTols === "function") openTool("x");\n',
  });
  assert.equal(r.status, 1, r.out);
  assert.match(r.out, /1:1\s+error\s+'openTol' is not defined\s+no-undef/);
  assert.match(r.out, /2:12\s+error\s+'openTols' is not defined\s+no-undef/);
  assert.match(r.out, /typeof on names no module before defines: 1 place\(s\), 1 name\(s\): openTols/);
});

test('a name declared by two modules fails', () => {
  const r = lint({
    'app/modules.txt': list('main script app/a.js', 'sections script app/b.js'),
    'app/a.js': 'function render() {}\n',
    'app/b.js': 'function render() {}\n',
  });
  assert.equal(r.status, 1, r.out);
  assert.match(r.out, /app\/b\.js\n\s+1:10\s+error\s+'render' is already defined by module 'main' \(app\/a\.js:1\)/);
});
