// Read-only reader for SQLite 3 database files: walks table b-trees and decodes records.
// Enough for the plain tables of a data package (no WAL, no index lookups, no SQL); it needs
// nothing beyond node's standard library, so the text is read byte for byte as stored.
import fs from 'node:fs';

const MAGIC = 'SQLite format 3\0';

function readVarint(buf, pos) {
  let value = 0n;
  for (let i = 0; i < 8; i++) {
    const byte = buf[pos + i];
    value = (value << 7n) | BigInt(byte & 0x7f);
    if ((byte & 0x80) === 0) return [value, pos + i + 1];
  }
  value = (value << 8n) | BigInt(buf[pos + 8]);
  return [value, pos + 9];
}

function readSignedBE(buf, pos, len) {
  let v = 0n;
  for (let i = 0; i < len; i++) v = (v << 8n) | BigInt(buf[pos + i]);
  const bits = BigInt(len * 8);
  if (v >= 1n << (bits - 1n)) v -= 1n << bits;
  return v;
}

function toNumber(big) {
  if (big > BigInt(Number.MAX_SAFE_INTEGER) || big < BigInt(Number.MIN_SAFE_INTEGER)) {
    throw new Error(`integer ${big} does not fit a JavaScript number`);
  }
  return Number(big);
}

function decodeRecord(payload) {
  const [headerSize, afterSize] = readVarint(payload, 0);
  const types = [];
  let pos = afterSize;
  while (pos < Number(headerSize)) {
    const [t, next] = readVarint(payload, pos);
    types.push(Number(t));
    pos = next;
  }
  if (pos !== Number(headerSize)) throw new Error('record header overruns its size');
  const values = [];
  let body = Number(headerSize);
  const decoder = new TextDecoder('utf-8', { fatal: true });
  for (const t of types) {
    if (t === 0) values.push(null);
    else if (t >= 1 && t <= 6) {
      const len = [0, 1, 2, 3, 4, 6, 8][t];
      values.push(toNumber(readSignedBE(payload, body, len)));
      body += len;
    } else if (t === 7) {
      values.push(payload.readDoubleBE(body));
      body += 8;
    } else if (t === 8) values.push(0);
    else if (t === 9) values.push(1);
    else if (t >= 12 && t % 2 === 0) {
      const len = (t - 12) / 2;
      values.push(Buffer.from(payload.subarray(body, body + len)));
      body += len;
    } else if (t >= 13) {
      const len = (t - 13) / 2;
      values.push(decoder.decode(payload.subarray(body, body + len)));
      body += len;
    } else throw new Error(`reserved serial type ${t}`);
  }
  if (body !== payload.length) throw new Error('record body length does not match its header');
  return values;
}

export class SqliteFile {
  constructor(path) {
    this.buf = fs.readFileSync(path);
    const b = this.buf;
    if (b.subarray(0, 16).toString('latin1') !== MAGIC) throw new Error(`${path}: not an SQLite 3 file`);
    const raw = b.readUInt16BE(16);
    this.pageSize = raw === 1 ? 65536 : raw;
    this.usable = this.pageSize - b[20];
    if (b.readUInt32BE(56) !== 1) throw new Error(`${path}: text encoding is not UTF-8`);
    if (b[18] !== 1 || b[19] !== 1) throw new Error(`${path}: write-ahead-log databases are not read here`);
    this.pageCount = b.length / this.pageSize;
    if (!Number.isInteger(this.pageCount)) throw new Error(`${path}: size is not a whole number of pages`);
  }

  page(n) {
    if (n < 1 || n > this.pageCount) throw new Error(`page ${n} outside the file`);
    return this.buf.subarray((n - 1) * this.pageSize, n * this.pageSize);
  }

  // The payload of a table-leaf cell, following its overflow chain when it does not fit the page.
  cellPayload(page, pos) {
    const [size, p1] = readVarint(page, pos);
    const [, p2] = readVarint(page, p1);
    const total = Number(size);
    const U = this.usable;
    const maxLocal = U - 35;
    if (total <= maxLocal) return page.subarray(p2, p2 + total);
    const minLocal = Math.floor(((U - 12) * 32) / 255) - 23;
    let local = minLocal + ((total - minLocal) % (U - 4));
    if (local > maxLocal) local = minLocal;
    const parts = [page.subarray(p2, p2 + local)];
    let remaining = total - local;
    let next = page.readUInt32BE(p2 + local);
    while (remaining > 0) {
      if (next === 0) throw new Error('overflow chain ends early');
      const ov = this.page(next);
      const take = Math.min(remaining, U - 4);
      parts.push(ov.subarray(4, 4 + take));
      remaining -= take;
      next = ov.readUInt32BE(0);
    }
    return Buffer.concat(parts);
  }

  // Records of the table b-tree rooted at `root`, in rowid order.
  *tableRows(root) {
    const stack = [root];
    const seen = new Set();
    while (stack.length) {
      const n = stack.pop();
      if (seen.has(n)) throw new Error(`page ${n} reached twice`);
      seen.add(n);
      const page = this.page(n);
      const h = n === 1 ? 100 : 0;
      const type = page[h];
      const cells = page.readUInt16BE(h + 3);
      if (type === 0x0d) {
        for (let i = 0; i < cells; i++) {
          const at = page.readUInt16BE(h + 8 + 2 * i);
          yield decodeRecord(this.cellPayload(page, at));
        }
      } else if (type === 0x05) {
        const children = [];
        for (let i = 0; i < cells; i++) children.push(page.readUInt32BE(page.readUInt16BE(h + 12 + 2 * i)));
        children.push(page.readUInt32BE(h + 8));
        for (let i = children.length - 1; i >= 0; i--) stack.push(children[i]);
      } else throw new Error(`page ${n}: not a table b-tree page (type ${type})`);
    }
  }

  // Rows of sqlite_master: {type, name, tbl_name, rootpage, sql}.
  schema() {
    return [...this.tableRows(1)].map(([type, name, tblName, rootpage, sql]) => ({
      type, name, tbl_name: tblName, rootpage, sql,
    }));
  }

  // All rows of a table as objects keyed by the column names of its CREATE TABLE statement.
  table(name) {
    const entry = this.schema().find((e) => e.type === 'table' && e.name === name);
    if (!entry) throw new Error(`no table ${name}`);
    const cols = /\(([^)]*)\)/.exec(entry.sql)[1].split(',').map((c) => c.trim().split(/\s+/)[0]);
    return [...this.tableRows(entry.rootpage)].map((values) => {
      if (values.length > cols.length) throw new Error(`${name}: record has more values than columns`);
      return Object.fromEntries(cols.map((c, i) => [c, i < values.length ? values[i] : null]));
    });
  }
}
