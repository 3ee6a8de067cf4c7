// The content-update module: escaping, search folding, and the source-and-grade lines.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { openFile, useBrowser } from './helpers.mjs';

const env = useBrowser();

async function page() {
  const r = await env.newPage({ clock: false });
  await openFile(r.page);
  return r.page;
}

test('klvrEsc and klvrNorm', async () => {
  const p = await page();
  const r = await p.evaluate(() => ({
    esc: [klvrEsc(`<a href="x">'&'</a>`), klvrEsc(undefined), klvrEsc(null), klvrEsc(0)],
    norm: [klvrNorm('الصَّلَاة'), klvrNorm('مُوسَىٰ'), klvrNorm('إِبْرَاهِيمَ'), klvrNorm('  Allah '), klvrNorm(undefined)],
    same: klvrNorm(klvrNorm('ٱلْحَمْدُ لِلَّهِ')) === klvrNorm('ٱلْحَمْدُ لِلَّهِ'),
  }));
  assert.deepEqual(r, {
    esc: ['&lt;a href=&quot;x&quot;&gt;&#39;&amp;&#39;&lt;/a&gt;', '', '', '0'],
    norm: ['الصلاه', 'موسي', 'ابراهيم', 'allah', ''],
    same: true,
  });
});

test('the hadith source-and-grade line, for the shapes a book record takes', async () => {
  const p = await page();
  const CASES = [
    // book, hadith record, lines expected
    [{ id: 'abudawud', ar: 'سنن أبي داود' }, { hadithnumber: 12, arabicnumber: 12, grades: [{ name: 'Al-Albani', grade: 'Sahih' }] },
      ['المصدر: سنن أبي داود — حديث رقم 12', 'الدرجة كما في مصدر البيانات: Al-Albani: Sahih']],
    [{ id: 'tirmidhi', ar: 'جامع الترمذي' }, { hadithnumber: 5, arabicnumber: '5a', reference: { book: 2, hadith: 3 }, grades: [{ grade: 'Hasan' }, {}] },
      ['المصدر: جامع الترمذي — حديث رقم 5', 'الترقيم العربي في مصدر البيانات: 5a', 'مرجع مصدر البيانات: كتاب 2، حديث 3',
        'الدرجة كما في مصدر البيانات: غير مسمّى في المصدر: Hasan']],
    [{ id: 'nasai', ar: 'سنن النسائي' }, { hadithnumber: 7 },
      ['المصدر: سنن النسائي — حديث رقم 7', 'لا درجة موثقة معروضة لهذا الحديث في مصدر البيانات الحالي، وغياب الدرجة هنا لا يعني الضعف.']],
    [{ id: 'bukhari', ar: 'صحيح البخاري' }, { hadithnumber: '<1>', grades: [] }, null],
  ];
  for (const [book, h, lines] of CASES) {
    const html = await p.evaluate(([b, x]) => KlvrUpdate.hadithHtml(b, x), [book, h]);
    assert.match(html, /^<div class="hsrc" lang="ar" dir="rtl">/);
    const inner = html.replace(/^<div[^>]*>|<\/div>$/g, '').split('<br>');
    if (lines) assert.deepEqual(inner, lines, book.id);
    else {
      assert.equal(inner[0], 'المصدر: صحيح البخاري — حديث رقم &lt;1&gt;');
      assert.match(inner[1], /لا درجة مفردة إضافية في مصدر البيانات لهذا العنصر\.$/);
    }
  }
});

test('the adhkar source line by grade key, with the authenticity badge', async () => {
  const p = await page();
  const r = await p.evaluate(() => ({
    me17: KlvrUpdate.adhkarSourceHtml({ gradeKey: 'me:17', source: 'رواه <أبو داود>' }),
    hisn: KlvrUpdate.adhkarSourceHtml({ gradeKey: 'hisn:98:0' }),
    plain: KlvrUpdate.adhkarSourceHtml({ gradeKey: 'other', source: '' }),
    quran: KlvrUpdate.adhkarSourceHtml({ gradeKey: 'me:2', source: 'س' }),
    title98: KLVR_ADHKAR.cats['98'].t,
    counts: kelvaraBookFieldCounts({ hadiths: [{ arabicnumber: 1, grades: [{ grade: 'x' }] }, { reference: { book: 1 } }, null] }),
  }));
  assert.match(r.me17, /^<div class="dsrc" lang="ar" dir="rtl"><b>المصدر والتخريج كما في بيانات التطبيق:<\/b> رواه &lt;أبو داود&gt;/);
  assert.match(r.me17, /data-klvr-card="hasbi-allah-seven"/);
  assert.ok(r.hisn.includes(`حصن المسلم — القسم 98: ${r.title98}. لم يُتحقق بعد`), r.hisn);
  assert.match(r.hisn, /data-klvr-card="market-dhikr"/);
  assert.equal(r.plain, '<div class="dsrc" lang="ar" dir="rtl">من كتاب «حصن المسلم»</div>');
  assert.match(r.quran, /النص القرآني: .+ — الدرجة في التخريج لحديث الفضل\/القراءة، لا للنص القرآني\./);
  assert.deepEqual(r.counts, { hadiths: 3, arabicnumber: 1, reference: 1, grades: 1 });
});
