// Colour contrast of what the page really draws, in every theme: each text against the pixels behind
// it (the text hidden, its line boxes photographed, the worst pixel taken), and the borders that mark
// the next prayer and the prayer buttons against their neighbours.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import zlib from 'node:zlib';
import { openFile, pastSplash, useBrowser } from './helpers.mjs';

const env = useBrowser();

const THEMES = ['light', 'lavender', 'rose', 'sky', 'apricot', 'emerald', 'olive', 'sand', 'burgundy', 'midnight', 'charcoal', 'dark'];
// Arabic on a phone and English on a desktop; tall windows so that every measured box is on screen.
const SCREENS = [
  { lang: 'ar', width: 390, height: 1500 },
  { lang: 'en', width: 1280, height: 1300 },
];
const TEXT_MIN = 4.5;
const EDGE_MIN = 3;

const SPLASH_TEXTS = ['.sp-basmala', '.sp-verse', '.sp-ref', '.sp-tagline'].map((s) => '#klvr-splash ' + s);
const HERO_TEXTS = ['#hijri-date', '#greg-date', '#city-line', '#next-name', '#next-time', '#next-countdown'];
const ROW_TEXTS = ['#prayer-list .prayer-row .pname', '#prayer-list .prayer-row .ptime'];
const TAB_TEXTS = ['#tabbar .tlabel'];

// Decodes the 8-bit, non-interlaced RGB or RGBA PNG that a screenshot is.
function decodePng(buf) {
  let pos = 8;
  let width = 0;
  let height = 0;
  let bpp = 0;
  const idat = [];
  while (pos < buf.length) {
    const len = buf.readUInt32BE(pos);
    const kind = buf.toString('latin1', pos + 4, pos + 8);
    const data = buf.subarray(pos + 8, pos + 8 + len);
    if (kind === 'IHDR') {
      width = data.readUInt32BE(0);
      height = data.readUInt32BE(4);
      assert.ok(data[8] === 8 && data[12] === 0 && (data[9] === 2 || data[9] === 6), 'screenshot is 8-bit RGB(A)');
      bpp = data[9] === 6 ? 4 : 3;
    } else if (kind === 'IDAT') idat.push(data);
    pos += 12 + len;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * bpp;
  const px = Buffer.alloc(height * stride);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const src = y * (stride + 1) + 1;
    const o = y * stride;
    for (let i = 0; i < stride; i++) {
      const a = i >= bpp ? px[o + i - bpp] : 0;
      const b = y ? px[o - stride + i] : 0;
      const c = y && i >= bpp ? px[o - stride + i - bpp] : 0;
      let pred = 0;
      if (filter === 1) pred = a;
      else if (filter === 2) pred = b;
      else if (filter === 3) pred = (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c;
        const pa = Math.abs(p - a);
        const pb = Math.abs(p - b);
        const pc = Math.abs(p - c);
        pred = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      px[o + i] = (raw[src + i] + pred) & 255;
    }
  }
  return {
    width,
    height,
    at(x, y) {
      const i = y * stride + x * bpp;
      return [px[i], px[i + 1], px[i + 2]];
    },
  };
}

function luminance([r, g, b]) {
  const lin = (c) => {
    const s = c / 255;
    return s <= 0.04045 ? s / 12.92 : ((s + 0.055) / 1.055) ** 2.4;
  };
  return 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(b);
}

function ratio(a, b) {
  const [hi, lo] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (hi + 0.05) / (lo + 0.05);
}

// The colour a text of colour `rgb` and opacity `alpha` shows over the pixel `bg`.
function over(rgb, alpha, bg) {
  return rgb.map((c, i) => c * alpha + bg[i] * (1 - alpha));
}

// Every shown element of the selectors, as the parts of its text: each text node's colour, its
// effective opacity (its element's and the ancestors') and its line boxes in viewport pixels. Text
// inside a descendant with a background of its own (a chip) belongs to that descendant and is left out.
function textProbes(page, selectors) {
  return page.evaluate((sels) => {
    const parse = (s) => {
      const m = s.match(/^rgba?\(([^)]+)\)$/);
      if (m) {
        const v = m[1].split(/[ ,/]+/).map(Number);
        return { rgb: v.slice(0, 3), alpha: v.length > 3 ? v[3] : 1 };
      }
      const c = s.match(/^color\(srgb ([^)]+)\)$/);
      if (c) {
        const v = c[1].split(/[ /]+/).map(Number);
        return { rgb: v.slice(0, 3).map((x) => x * 255), alpha: v.length > 3 ? v[3] : 1 };
      }
      throw new Error('unread colour ' + s);
    };
    const paintsBackground = (n) => {
      const cs = getComputedStyle(n);
      return cs.backgroundImage !== 'none' || parse(cs.backgroundColor).alpha > 0;
    };
    const out = [];
    for (const sel of sels) {
      document.querySelectorAll(sel).forEach((el, i) => {
        const parts = [];
        const walker = document.createTreeWalker(el, NodeFilter.SHOW_TEXT);
        for (let t = walker.nextNode(); t; t = walker.nextNode()) {
          if (!t.data.trim()) continue;
          let chip = false;
          for (let n = t.parentElement; n !== el; n = n.parentElement) chip = chip || paintsBackground(n);
          if (chip) continue;
          const range = document.createRange();
          range.selectNodeContents(t);
          const rects = Array.from(range.getClientRects())
            .filter((r) => r.width > 0 && r.height > 0)
            .map((r) => ({ x: r.left, y: r.top, w: r.width, h: r.height }));
          if (!rects.length) continue;
          const { rgb, alpha } = parse(getComputedStyle(t.parentElement).color);
          let opacity = alpha;
          for (let n = t.parentElement; n; n = n.parentElement) opacity *= Number(getComputedStyle(n).opacity);
          parts.push({ rgb, alpha: opacity, rects });
        }
        if (!parts.length) return;
        el.setAttribute('data-contrast-probe', '');
        out.push({ label: `${sel}[${i}] "${el.textContent.trim().slice(0, 24)}"`, parts });
      });
    }
    return out;
  }, selectors);
}

// The lowest contrast of each probed text against the pixels drawn behind its lines: the texts are
// made transparent (their own backgrounds stay), the window photographed and every pixel under each
// line box taken.
async function textContrasts(page, selectors) {
  const probes = await textProbes(page, selectors);
  assert.ok(probes.length >= selectors.length, `texts of ${selectors.join(', ')} are shown`);
  await page.evaluate(() => {
    if (document.getElementById('contrast-probe-style')) return;
    const style = document.createElement('style');
    style.id = 'contrast-probe-style';
    style.textContent = '[data-contrast-probe], [data-contrast-probe] * { color: transparent !important; ' +
      '-webkit-text-fill-color: transparent !important; text-shadow: none !important; }';
    document.head.append(style);
  });
  const shot = decodePng(await page.screenshot());
  await page.evaluate(() => {
    document.querySelectorAll('[data-contrast-probe]').forEach((el) => el.removeAttribute('data-contrast-probe'));
  });
  return probes.map((p) => {
    let worst = Infinity;
    for (const part of p.parts) {
      for (const r of part.rects) {
        const x0 = Math.max(0, Math.floor(r.x));
        const y0 = Math.max(0, Math.floor(r.y));
        const x1 = Math.min(shot.width, Math.ceil(r.x + r.w));
        const y1 = Math.min(shot.height, Math.ceil(r.y + r.h));
        for (let y = y0; y < y1; y++) {
          for (let x = x0; x < x1; x++) {
            const bg = shot.at(x, y);
            worst = Math.min(worst, ratio(over(part.rgb, part.alpha, bg), bg));
          }
        }
      }
    }
    return { label: p.label, ratio: worst };
  });
}

function lowTexts(results) {
  return results.filter((r) => !(r.ratio >= TEXT_MIN)).map((r) => `text ${r.label} ${r.ratio.toFixed(2)}:1`);
}

// Pixel colours at the middle of the top edge of boxes: the border's first pixel row, and the
// pixel `gap` above the box (what the border stands out from).
function edgePoints(page, selector) {
  return page.evaluate((sel) => Array.from(document.querySelectorAll(sel)).map((el) => {
    const r = el.getBoundingClientRect();
    return { x: Math.round(r.left + r.width / 2), y: Math.round(r.top) };
  }), selector);
}

for (const theme of THEMES) {
  for (const screen of SCREENS) {
    test(`${theme}, ${screen.lang} at ${screen.width} px: texts reach ${TEXT_MIN}:1 and edges ${EDGE_MIN}:1 against what is drawn`, async () => {
      const { page } = await env.newPage({
        settings: { lang: screen.lang, theme },
        contextOptions: { viewport: { width: screen.width, height: screen.height } },
      });
      await openFile(page);
      assert.equal(await page.evaluate(() => document.documentElement.dataset.theme), theme);
      const low = lowTexts(await textContrasts(page, SPLASH_TEXTS));

      await pastSplash(page);
      low.push(...lowTexts(await textContrasts(page, [...HERO_TEXTS, ...TAB_TEXTS])));

      await page.evaluate(() => go('prayer'));
      low.push(...lowTexts(await textContrasts(page, ROW_TEXTS)));

      // The next prayer's row against the card around it and against the border of the other rows;
      // the enabled 🔊 and ✓ buttons against the row they sit on.
      const shot = decodePng(await page.screenshot());
      const [next] = await edgePoints(page, '#prayer-list .prayer-row.next');
      const others = await edgePoints(page, '#prayer-list .prayer-row:not(.next)');
      assert.ok(next && others.length, 'a next row and other rows are shown');
      const edges = [
        ['next row vs the card', shot.at(next.x, next.y), shot.at(next.x, next.y - 3)],
        ['next row vs another row\'s border', shot.at(next.x, next.y), shot.at(others[0].x, others[0].y)],
      ];
      for (const sel of ['#prayer-list .prayer-row .adhan-btn', '#prayer-list .prayer-row .done-check:not(:disabled)']) {
        const points = await edgePoints(page, sel);
        assert.ok(points.length, `${sel} is shown`);
        for (const p of points) edges.push([`${sel} border vs its row`, shot.at(p.x, p.y), shot.at(p.x, p.y - 3)]);
      }
      for (const [what, a, b] of edges) if (!(ratio(a, b) >= EDGE_MIN)) low.push(`edge ${what} ${ratio(a, b).toFixed(2)}:1`);
      assert.deepEqual(low, [], `texts under ${TEXT_MIN}:1 or edges under ${EDGE_MIN}:1`);
    });
  }
}
