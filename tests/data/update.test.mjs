// Structure, counts and cross-references of the content-update data set KLVR_UPDATE_DATA
// (data/update.json): source and grade notes of the morning/evening set, the authenticity cards,
// the daily-sunnah cards, their bibliography and the badges that tie a dhikr to a card.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';

const dataFile = (name) => new URL(`../../data/${name}`, import.meta.url);
const U = JSON.parse(fs.readFileSync(dataFile('update.json'), 'utf8'));
// The adhkar set is authored separately; the checks against it run once it exists.
const ADHKAR = fs.existsSync(dataFile('adhkar.json'))
  ? JSON.parse(fs.readFileSync(dataFile('adhkar.json'), 'utf8'))
  : null;
const needsAdhkar = { skip: ADHKAR ? false : 'data/adhkar.json is not there yet' };

const NE = 'not_established_per_source';
const D = 'disputed';
const range = (a, b) => Array.from({ length: b - a + 1 }, (_, i) => a + i);
const tally = (values) => values.reduce((m, v) => ({ ...m, [v]: (m[v] || 0) + 1 }), {});
const typeOf = (v) => (v === null ? 'null' : Array.isArray(v) ? 'array' : typeof v);
const toArabicDigits = (n) => String(n).replace(/[0-9]/g, (d) => '٠١٢٣٤٥٦٧٨٩'[d]);
// Letters only: marks and tatweel dropped, the alef forms merged and alef maksura read as ya, so a
// wording can be found in a fully vowelled or Uthmani text.
const fold = (t) => t.replace(/[\u064B-\u065F\u0670\u06D6-\u06ED\u0640]/g, '').replace(/[أإآٱ]/g, 'ا').replace(/ى/g, 'ي');

// Every record kind: its members in stored order, each with the types it may take.
const SHAPES = [
  ['data set', () => [U], { meMeta: 'object', disputed: 'object', sunnahs: 'object', sources: 'object', badges: 'object' }],
  ['meMeta entry', () => Object.values(U.meMeta), { kind: 'string', quran_ref: 'string|null', status: 'string', note_ar: 'string' }],
  ['authenticity section', () => [U.disputed], {
    sectionId: 'string', language: 'string', schemaVersion: 'number', preparedAt: 'string',
    editorialRuleAr: 'string', statusLabelsAr: 'object', items: 'array',
  }],
  ['status labels', () => [U.disputed.statusLabelsAr], { disputed: 'string', not_established_per_source: 'string' }],
  ['authenticity card', () => U.disputed.items, {
    id: 'string', titleAr: 'string', identifyingTextAr: 'string', contextAr: 'string', status: 'string',
    scholarlyPositions: 'array', neutralNoteAr: 'string', existingKelvara: 'object', sourceIds: 'array',
  }],
  ['scholarly position', () => U.disputed.items.flatMap((c) => c.scholarlyPositions), {
    attributedToAr: 'string', positionAr: 'string', referenceAr: 'string', sourceIds: 'array',
  }],
  ['occurrences in the application', () => U.disputed.items.map((c) => c.existingKelvara), { present: 'boolean', locationsAr: 'array' }],
  ['daily-sunnah section', () => [U.sunnahs], {
    sectionId: 'string', language: 'string', schemaVersion: 'number', preparedAt: 'string', designRuleAr: 'string', items: 'array',
  }],
  ['daily-sunnah card', () => U.sunnahs.items, {
    id: 'string', titleAr: 'string', timeHintAr: 'string', descriptionAr: 'string', evidence: 'object',
    rulingNoteAr: 'string', existingKelvaraLink: 'object|null',
  }],
  ['evidence', () => U.sunnahs.items.map((c) => c.evidence), { referenceAr: 'string', summaryAr: 'string', sourceIds: 'array' }],
  ['chapter link', () => U.sunnahs.items.map((c) => c.existingKelvaraLink).filter(Boolean), { id: 'string', labelAr: 'string', type: 'string' }],
  ['source', () => Object.values(U.sources), { label: 'string', url: 'string' }],
];

// Every string of the data set with the member name it sits under.
const strings = (node, key = '', path = 'data') => {
  if (typeof node === 'string') return [{ key, path, value: node }];
  if (Array.isArray(node)) return node.flatMap((v, i) => strings(v, key, `${path}[${i}]`));
  if (node && typeof node === 'object') return Object.entries(node).flatMap(([k, v]) => strings(v, k, `${path}.${k}`));
  return [];
};
const TEXT_KEY = /Ar$|^note_ar$|^quran_ref$|^label$/;

// Every list of source ids, named by where it sits.
const SOURCE_LISTS = [
  ...U.disputed.items.flatMap((c) => [
    [`card ${c.id}`, c.sourceIds],
    ...c.scholarlyPositions.map((p, i) => [`card ${c.id}, position ${i + 1}`, p.sourceIds]),
  ]),
  ...U.sunnahs.items.map((c) => [`sunnah ${c.id}`, c.evidence.sourceIds]),
];

describe('record shapes', () => {
  for (const [name, records, schema] of SHAPES) {
    test(`${name}: members in order, with their types`, () => {
      const list = records();
      assert.ok(list.length > 0, `no ${name} records`);
      for (const [i, r] of list.entries()) {
        assert.deepEqual(Object.keys(r), Object.keys(schema), `${name} #${i + 1} members`);
        for (const [k, types] of Object.entries(schema)) {
          assert.ok(types.split('|').includes(typeOf(r[k])), `${name} #${i + 1}: ${k} is ${typeOf(r[k])}, not ${types}`);
        }
      }
    });
  }

  test('every string is non-empty and trimmed', () => {
    for (const { path, value } of strings(U)) assert.ok(value.length > 0 && value === value.trim(), path);
  });

  test('texts are Arabic, with Arabic-Indic digits and no Latin letters', () => {
    const texts = strings(U).filter((s) => TEXT_KEY.test(s.key));
    assert.ok(texts.length > 200, `only ${texts.length} texts found`);
    for (const { path, value } of texts) {
      assert.match(value, /[\u0621-\u064A]/, path);
      assert.doesNotMatch(value, /[A-Za-z0-9]/, path);
    }
  });

  const SECTIONS = [
    ['authenticity notes', U.disputed, 'adhkar-authenticity-notes'],
    ['daily sunnahs', U.sunnahs, 'daily-sunnahs'],
  ];
  for (const [name, section, sectionId] of SECTIONS) {
    test(`${name} section header`, () => {
      assert.deepEqual([section.sectionId, section.language, section.schemaVersion], [sectionId, 'ar', 1]);
      assert.match(section.preparedAt, /^\d{4}-\d{2}-\d{2}$/);
      assert.equal(new Date(`${section.preparedAt}T00:00:00Z`).toISOString().slice(0, 10), section.preparedAt);
    });
  }
});

describe('meMeta', () => {
  const entries = Object.entries(U.meMeta);

  test('one entry per morning/evening order, keyed me:1 … me:34 in order', () => {
    assert.deepEqual(Object.keys(U.meMeta), range(1, 34).map((n) => `me:${n}`));
  });

  const COUNTS = [
    ['kind', { opening_formula: 1, quran_text_with_reported_virtue: 5, prophetic_dhikr_per_app_takhrij: 28 }],
    ['status', {
      explicit_grade_in_verbatim_takhrij: 13, sahih_collection_ref_in_verbatim_takhrij: 10,
      in_sahihayn_per_verbatim_takhrij: 9, formula_no_item_grade: 1, mixed_refs_show_verbatim: 1,
    }],
  ];
  for (const [member, expected] of COUNTS) {
    test(`${member} counts`, () => assert.deepEqual(tally(entries.map(([, m]) => m[member])), expected));
  }

  test('the opening formula is me:1 and has no grade; the Quranic texts are me:2 … me:6, each with its reference', () => {
    for (const [key, m] of entries) {
      const n = Number(key.slice(3));
      const kind = n === 1 ? 'opening_formula' : n <= 6 ? 'quran_text_with_reported_virtue' : 'prophetic_dhikr_per_app_takhrij';
      assert.equal(m.kind, kind, key);
      assert.equal(m.quran_ref !== null, kind === 'quran_text_with_reported_virtue', `${key} quran_ref`);
      assert.equal(m.status === 'formula_no_item_grade', kind === 'opening_formula', `${key} status`);
    }
  });
});

describe('authenticity cards', () => {
  // id, title, status, number of positions, chapters of Hisn al-Muslim where the wording also occurs
  const CARDS = [
    ['sadaqta-wa-bararta', 'الرد على «الصلاة خير من النوم»', NE, 3, []],
    ['aqamaha-allah-wa-adamaha', 'قول عند «قد قامت الصلاة»', NE, 2, []],
    ['rajab-dua', 'دعاء دخول رجب المشهور', NE, 2, []],
    ['market-dhikr', 'ذكر دخول السوق وفضله العددي', D, 3, [98]],
    ['ajirni-min-an-nar-seven', 'الاستجارة من النار سبع مرات بعد الصبح والمغرب', D, 2, []],
    ['hasbi-allah-seven', '«حسبي الله» سبع مرات صباحًا ومساءً', D, 2, [27]],
    ['wudu-tawwabin-addition', 'زيادة بعد الوضوء', D, 3, [9]],
    ['ayat-al-kursi-after-prayer', 'فضل آية الكرسي دبر كل صلاة مكتوبة', D, 3, [25]],
  ];
  const items = U.disputed.items;

  test('eight cards in stored order with their ids, titles, statuses and position counts', () => {
    assert.deepEqual(
      items.map((c) => [c.id, c.titleAr, c.status, c.scholarlyPositions.length]),
      CARDS.map(([id, title, status, n]) => [id, title, status, n]),
    );
  });

  test('three cards are not established per the sources and five are disputed', () => {
    assert.deepEqual(tally(items.map((c) => c.status)), { [NE]: 3, [D]: 5 });
  });

  test('status labels', () => {
    assert.deepEqual(U.disputed.statusLabelsAr, {
      disputed: 'مختلف في ثبوته',
      not_established_per_source: 'غير ثابت مرفوعًا بحسب المصادر المذكورة',
    });
  });

  test('ids are slugs; ids and identifying wordings are unique', () => {
    for (const c of items) assert.match(c.id, /^[a-z0-9]+(-[a-z0-9]+)*$/, c.id);
    assert.equal(new Set(items.map((c) => c.id)).size, items.length);
    assert.equal(new Set(items.map((c) => fold(c.identifyingTextAr))).size, items.length);
  });

  for (const [id, , , , chapters] of CARDS) {
    test(`${id}: occurrences in the application`, () => {
      const { present, locationsAr } = items.find((c) => c.id === id).existingKelvara;
      assert.equal(present, chapters.length > 0);
      assert.equal(locationsAr.length > 0, present, 'locations agree with present');
      for (const ch of chapters) {
        assert.ok(locationsAr.some((l) => l.includes(`القسم ${toArabicDigits(ch)}:`)), `chapter ${ch} named`);
      }
    });
  }
});

describe('daily-sunnah cards', () => {
  // id, title, time hint, [chapter id, button label] of the linked Hisn al-Muslim chapter
  const SUNNAHS = [
    ['siwak', 'سواك مع الصلاة', 'مع الصلاة', null],
    ['duha-two', 'ركعتا الضحى', 'الضحى', null],
    ['witr', 'ختم صلاة الليل بالوتر', 'الليل', null],
    ['answer-adhan', 'إجابة المؤذن', 'عند الأذان', ['15', 'أذكار الأذان']],
    ['spread-salam', 'ابدأ بالسلام', 'عند اللقاء', null],
    ['eat-with-bismillah', 'سمّ الله وكل بيمينك', 'عند الأكل', null],
    ['drink-in-three', 'اشرب على مهل', 'عند الشرب', null],
    ['tayamun', 'ابدأ باليمين', 'خلال اليوم', null],
    ['help-family', 'شارك في شغل البيت', 'في البيت', null],
    ['dua-for-absent', 'دعوة لشخص غائب', 'في أي وقت', null],
    ['remove-harm-kind-word', 'كلمة طيبة أو إزالة أذى', 'خلال اليوم', null],
    ['sleep-wudu-right', 'نوم على وضوء', 'قبل النوم', ['28', 'أذكار النوم']],
  ];

  test('twelve cards in stored order with their ids, titles, time hints and chapter links', () => {
    assert.deepEqual(
      U.sunnahs.items.map((c) => [c.id, c.titleAr, c.timeHintAr, c.existingKelvaraLink && [c.existingKelvaraLink.id, c.existingKelvaraLink.labelAr]]),
      SUNNAHS,
    );
    for (const c of U.sunnahs.items.filter((s) => s.existingKelvaraLink)) assert.equal(c.existingKelvaraLink.type, 'hisn', c.id);
  });
});

describe('sources', () => {
  const entries = Object.entries(U.sources);

  test('28 sources with slug ids', () => {
    assert.equal(entries.length, 28);
    for (const [id] of entries) assert.match(id, /^[a-z0-9]+(-[a-z0-9]+)*$/, id);
  });

  test('every address is a well-formed https URL, and no two sources share one', () => {
    for (const [id, { url }] of entries) {
      const u = new URL(url);
      assert.equal(u.protocol, 'https:', id);
      assert.equal(u.href, url, `${id}: written in normalised, encoded form`);
      assert.ok(u.hostname.includes('.') && !u.username && !u.password && !u.hash, id);
    }
    assert.equal(new Set(entries.map(([, s]) => s.url)).size, entries.length);
  });

  test('a search address carries the searched wording in Arabic', () => {
    const searches = entries.filter(([, s]) => new URL(s.url).pathname.endsWith('/search'));
    assert.ok(searches.length > 0);
    for (const [id, { url }] of searches) assert.match(new URL(url).searchParams.get('q') || '', /[\u0621-\u064A]{2}/, id);
  });

  test('every source id of a card, a position or an evidence resolves, and every source is cited', () => {
    const cited = new Set();
    for (const [where, ids] of SOURCE_LISTS) {
      assert.ok(ids.length > 0, `${where}: no sources`);
      assert.equal(new Set(ids).size, ids.length, `${where}: repeated id`);
      for (const id of ids) {
        assert.ok(Object.hasOwn(U.sources, id), `${where}: ${id} is not a source`);
        cited.add(id);
      }
    }
    assert.deepEqual(entries.map(([id]) => id).filter((id) => !cited.has(id)), [], 'uncited sources');
  });
});

describe('badges', () => {
  const BADGES = {
    'hisn:98:0': 'market-dhikr',
    'hisn:27:8': 'hasbi-allah-seven',
    'me:17': 'hasbi-allah-seven',
    'hisn:9:1': 'wudu-tawwabin-addition',
    'hisn:25:5': 'ayat-al-kursi-after-prayer',
  };

  test('the five badges', () => assert.deepEqual(U.badges, BADGES));

  test('every badge names a card whose wording occurs in the application, at the badge\'s place', () => {
    for (const [gradeKey, cardId] of Object.entries(U.badges)) {
      const c = U.disputed.items.find((x) => x.id === cardId);
      assert.ok(c, `${gradeKey}: no card ${cardId}`);
      assert.ok(c.existingKelvara.present, `${gradeKey}: card ${cardId} says it occurs nowhere`);
      const hisn = gradeKey.match(/^hisn:(\d+):(\d+)$/);
      if (hisn) {
        assert.ok(c.existingKelvara.locationsAr.some((l) => l.includes(`القسم ${toArabicDigits(hisn[1])}:`)), gradeKey);
      } else {
        assert.ok(Object.hasOwn(U.meMeta, gradeKey), `${gradeKey}: not a meMeta key`);
      }
    }
  });
});

describe('against the adhkar data set', () => {
  const meByOrder = () => new Map(ADHKAR.me.map((e) => [`me:${e.order}`, e]));
  const textOf = (gradeKey) => {
    const hisn = gradeKey.match(/^hisn:(\d+):(\d+)$/);
    if (hisn) return ADHKAR.cats[hisn[1]]?.items[Number(hisn[2])]?.[0];
    return meByOrder().get(gradeKey)?.content;
  };

  test('every order of the morning and evening set has exactly one meMeta key', needsAdhkar, () => {
    assert.deepEqual([...meByOrder().keys()].sort(), Object.keys(U.meMeta).sort());
    assert.equal(ADHKAR.me.length, 34);
  });

  // A word of the wording each key must carry: the badged dhikrs and the five Quranic entries.
  const WORDING = [
    ['hisn:98:0', 'وهو حي لا يموت'],
    ['hisn:27:8', 'حسبي الله'],
    ['me:17', 'حسبي الله'],
    ['hisn:9:1', 'التوابين'],
    ['hisn:25:5', 'الحي القيوم'],
    ['me:2', 'الحي القيوم'],
    ['me:3', 'امن الرسول'],
    ['me:4', 'الله احد'],
    ['me:5', 'برب الفلق'],
    ['me:6', 'برب الناس'],
  ];
  for (const [gradeKey, words] of WORDING) {
    test(`${gradeKey} is the dhikr with «${words}»`, needsAdhkar, () => {
      const text = textOf(gradeKey);
      assert.ok(text, `${gradeKey} has no text`);
      assert.ok(fold(text).includes(words), `${gradeKey}: ${text.slice(0, 60)}`);
    });
  }

  // What the stored source text must mention for the status given to it. An entry whose source text
  // does not name the two Sahih collections may still be marked as in them when its note gives the
  // numbered reference.
  const SAHIHAYN_REF_IN_NOTE = /صحيح (البخاري|مسلم) [٠-٩]+/;
  const STATUS_WORDS = [
    ['in_sahihayn_per_verbatim_takhrij', /البخاري|مسلم/],
    ['sahih_collection_ref_in_verbatim_takhrij', /صحيح/],
    ['explicit_grade_in_verbatim_takhrij', /صحح|حسن|جيد|صحيح/],
  ];
  for (const [status, words] of STATUS_WORDS) {
    test(`source texts of the ${status} entries`, needsAdhkar, () => {
      const me = meByOrder();
      for (const [key, m] of Object.entries(U.meMeta).filter(([, x]) => x.status === status)) {
        const source = fold(me.get(key)?.source || '');
        const byNote = status === 'in_sahihayn_per_verbatim_takhrij' && SAHIHAYN_REF_IN_NOTE.test(m.note_ar);
        assert.ok(words.test(source) || byNote, `${key}: ${source}`);
      }
    });
  }

  test('the linked chapters of the daily sunnahs exist', needsAdhkar, () => {
    for (const c of U.sunnahs.items.filter((s) => s.existingKelvaraLink)) {
      assert.ok(ADHKAR.cats[c.existingKelvaraLink.id], `${c.id}: chapter ${c.existingKelvaraLink.id}`);
    }
  });
});
