// Word alignment of two renderings of one ayah through their letter skeletons, so that marks
// present in one rendering can be carried to the matching place of the other.

// Letter skeleton of a word: the base letters only, with the spelling variants that differ between
// the Tanzil, QUL and KFGQPC renderings folded together.
export function skeleton(word) {
  return word
    .replace(/\u0649(?=\u0670)/g, '') // alef maksura carrying a dagger alef (Tanzil's صَىٰحِبَىِ) = dagger alef alone
    .replace(/[\u0649\u0626]/g, '\u064A') // alef maksura and yeh with hamza: yeh
    .replace(/\u0624/g, '\u0648') // waw with hamza: waw
    .replace(/[\u0622\u0623\u0625\u0671]/g, '\u0627') // alef with madda, hamza, hamza below, wasla: alef
    .replace(/[\u0621\u0640\u064B-\u065F\u0670\u06D6-\u06ED\u00A0]/g, ''); // hamza, tatweel, every mark
}

function offsets(words, what) {
  const out = [0];
  for (const w of words) {
    const s = skeleton(w);
    if (!s) throw new Error(`${what}: word without letters: ${JSON.stringify(w)}`);
    out.push(out[out.length - 1] + s.length);
  }
  return out;
}

// Splits two word lists of the same ayah into the smallest matching groups: each group is a run of
// words of `a` and a run of words of `b` with the same letters. Mostly one word each; where the two
// divide a phrase into words differently (بَعْدَمَا / بَعْدَ مَا) the group holds the whole phrase.
// Throws when the two do not have the same letters.
export function groups(a, b, what) {
  if (a.map(skeleton).join('') !== b.map(skeleton).join('')) {
    throw new Error(`${what}: the two texts do not have the same letters`);
  }
  const oa = offsets(a, what);
  const ob = offsets(b, what);
  const out = [];
  let i = 0;
  let j = 0;
  while (i < a.length) {
    const gi = i;
    const gj = j;
    i++;
    j++;
    while (oa[i] !== ob[j]) {
      if (oa[i] < ob[j]) i++;
      else j++;
    }
    out.push({ a: [gi, i], b: [gj, j] });
  }
  return out;
}

// Index k of `words` such that the first k words hold exactly `offset` letters; -1 when no word
// boundary of `words` falls there.
export function boundaryAt(words, offset, what) {
  const o = offsets(words, what);
  return o.indexOf(offset);
}
