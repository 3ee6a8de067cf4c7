// Deterministic JSON text for the data files: compact rows, one row per line, so that a change to
// one ayah shows as a one-line diff. The layout only adds newlines between values.
import fs from 'node:fs';

const row = (v) => JSON.stringify(v);

// [[a, b], [c]] -> "[\n[a,b],\n[c]\n]" with `inner` choosing how each element is written.
export function list(items, inner = row) {
  return items.length ? `[\n${items.map(inner).join(',\n')}\n]` : '[]';
}

export function object(entries, inner = row) {
  return `{\n${entries.map(([k, v]) => `${row(String(k))}:${inner(v)}`).join(',\n')}\n}`;
}

export function writeText(file, text) {
  JSON.parse(text); // never write a file that does not parse
  fs.writeFileSync(file, text.endsWith('\n') ? text : `${text}\n`);
}
