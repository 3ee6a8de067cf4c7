// Arabic text operations: the normalisers' examples and character sets, idempotence, the
// normalisers on ill-formed UTF-8, the basmala display rule, and loops over every ayah of the
// embedded Quran data.
#include "kelvara/arabic.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "json_file.hpp"

namespace {

using kelvara::cardNorm;
using kelvara::cleanAyahText;
using kelvara::klvrNorm;
using kelvara::normAr;
using kelvara::stripTashkeel;

using Normaliser = std::string (*)(std::string_view);
struct Named {
  const char* name;
  Normaliser f;
};
const Named kNormalisers[] = {{"klvrNorm", klvrNorm},
                              {"normAr", normAr},
                              {"cardNorm", cardNorm},
                              {"stripTashkeel", stripTashkeel}};

std::string utf8(char32_t c) { return kelvara::encodeUtf8(std::u32string(1, c)); }

// The opening ayahs as the Uthmani data stores them.
const std::string kBasmala = "بِسْمِ ٱللَّهِ ٱلرَّحْمَٰنِ ٱلرَّحِيمِ";
const std::string kAyah2_1 = kBasmala + " الٓمٓ";
const std::string kAyah2_2 = "ذَٰلِكَ ٱلْكِتَٰبُ لَا رَيْبَ ۛ فِيهِ ۛ هُدًۭى لِّلْمُتَّقِينَ";
const std::string kAyah9_1 = "بَرَآءَةٌۭ مِّنَ ٱللَّهِ وَرَسُولِهِۦٓ إِلَى ٱلَّذِينَ عَٰهَدتُّم مِّنَ ٱلْمُشْرِكِينَ";
const std::string kAyah95_1 = "بِّسْمِ ٱللَّهِ ٱلرَّحْمَٰنِ ٱلرَّحِيمِ وَٱلتِّينِ وَٱلزَّيْتُونِ";
const std::string kAyah97_1 = "بِّسْمِ ٱللَّهِ ٱلرَّحْمَٰنِ ٱلرَّحِيمِ إِنَّآ أَنزَلْنَٰهُ فِى لَيْلَةِ ٱلْقَدْرِ";

// ---- examples -----------------------------------------------------------------------------------

struct Example {
  Normaliser f;
  std::string in, out;
  const char* what;
};

TEST(ArabicNormalisers, Examples) {
  const Example cases[] = {
      // klvrNorm
      {klvrNorm, "الصَّلَاةُ", "الصلاه", "everyday vowelled word for prayer"},
      {klvrNorm, "مُوسَىٰ", "موسي", "Moses: alef maksura and superscript alef"},
      {klvrNorm, "إِبْرَاهِيمَ", "ابراهيم", "Abraham: hamza-below alef"},
      {klvrNorm, "ٱلْقُرْآنُ أَحْمَدُ", "القران احمد", "wasla, madda and hamza-above alefs"},
      {klvrNorm, "الرحمـــن", "الرحمن", "tatweel"},
      {klvrNorm, "ا\u0653ية", "ايه", "alef with a combining maddah"},
      {klvrNorm, "مُؤْمِنٌ سَائِلٌ سَمَاءٌ", "مؤمن سائل سماء", "hamza and its seats kept"},
      {klvrNorm, "رَيْبَ ۛ فِيهِ ۞ ۩", "ريب ۛ فيه ۞ ۩", "Quranic marks kept"},
      {klvrNorm, "آية ١٢٣، 45!", "ايه ١٢٣، 45!", "digits and punctuation kept"},
      {klvrNorm, "ذكر   الصباح", "ذكر   الصباح", "inner run of spaces kept"},
      {klvrNorm, " \t\u00A0\uFEFFأذكار\u3000\n", "اذكار", "JavaScript white space trimmed"},
      {klvrNorm, "Morning ADHKAR", "morning adhkar", "Latin capitals lower-cased"},
      {klvrNorm, "ÀÉÞ × ß", "àéþ × ß", "Latin-1 capitals lower-cased, the sign × kept"},
      {klvrNorm, "ΑΒΓ Я", "ΑΒΓ Я", "other scripts kept"},
      {klvrNorm, "", "", "empty"},
      // normAr: klvrNorm's folding, no lower-casing, no trimming
      {normAr, "الصَّلَاةُ", "الصلاه", "everyday vowelled word for prayer"},
      {normAr, "مُوسَىٰ", "موسي", "Moses"},
      {normAr, "إِبْرَاهِيمَ", "ابراهيم", "Abraham"},
      {normAr, " Morning  ADHKAR ", " Morning  ADHKAR ", "no lower-casing, no trimming"},
      {normAr, kAyah2_2, "ذلك الكتب لا ريب ۛ فيه ۛ هدۭي للمتقين", "Quranic marks kept"},
      // stripTashkeel, then normAr: the whole-text search
      {[](std::string_view s) { return normAr(stripTashkeel(s)); }, "ٱلصَّلَوٰةَ", "الصلوه",
       "Uthmani spelling of the word for prayer"},
      // cardNorm: normAr's folding and the Quranic marks, white space collapsed and trimmed
      {cardNorm, "الصَّلَاةُ", "الصلاه", "everyday vowelled word for prayer"},
      {cardNorm, "مُوسَىٰ", "موسي", "Moses"},
      {cardNorm, "إِبْرَاهِيمَ", "ابراهيم", "Abraham"},
      {cardNorm, kAyah2_2, "ذلك الكتب لا ريب فيه هدي للمتقين",
       "pause marks and small meem dropped"},
      {cardNorm, "۞ إِنَّ ٱلَّذِينَ ۩", "ان الذين", "rub' al-hizb and sajda signs dropped"},
      {cardNorm, "  ذكر \t\n الصباح\u00A0 ", "ذكر الصباح", "white space collapsed and trimmed"},
      {cardNorm, "Morning ADHKAR", "Morning ADHKAR", "no lower-casing"},
      {cardNorm, "\u06D6 \u06ED", "", "only marks"},
      // stripTashkeel: marks only; letters as they are
      {stripTashkeel, "ٱلصَّلَوٰةَ", "ٱلصلوة", "wasla and teh marbuta kept"},
      {stripTashkeel, "إِبْرَاهِيمَ مُوسَىٰ آدَمَ", "إبراهيم موسى آدم", "alefs and alef maksura kept"},
      {stripTashkeel, kAyah2_2, "ذلك ٱلكتب لا ريب ۛ فيه ۛ هدۭى للمتقين", "Quranic marks kept"},
      {stripTashkeel, "الرحمـــن", "الرحمن", "tatweel"},
      {stripTashkeel, " A ", " A ", "no lower-casing, no trimming"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.f(c.in), c.out) << c.what << ": " << c.in;
}

TEST(ArabicNormalisers, VowelledAndBareQueriesFoldAlike) {
  const std::pair<std::string, std::string> pairs[] = {
      {"ٱلرَّحْمَٰنِ", "الرحمن"}, {"الصَّلَاةُ", "الصلاة"}, {"إِبْرَاهِيمَ", "ابراهيم"}, {"مُوسَىٰ", "موسى"}};
  for (const auto& [vowelled, bare] : pairs)
    for (const auto& n : {kNormalisers[0], kNormalisers[1], kNormalisers[2]})
      EXPECT_EQ(n.f(vowelled), n.f(bare)) << n.name << ": " << vowelled;
}

// ---- every code point ---------------------------------------------------------------------------

// The character sets as the normalisers are described, written out independently of the table.
bool isTashkeel(char32_t c) { return (c >= 0x064B && c <= 0x065F) || c == 0x0670 || c == 0x0640; }
bool isQuranicMark(char32_t c) { return c >= 0x06D6 && c <= 0x06ED; }
bool isLatinCapital(char32_t c) {
  return (c >= U'A' && c <= U'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7);
}
char32_t merged(char32_t c) {
  switch (c) {
    case 0x0671:
    case 0x0623:
    case 0x0625:
    case 0x0622:
      return 0x0627;  // ٱ أ إ آ -> ا
    case 0x0649:
      return 0x064A;  // ى -> ي
    case 0x0629:
      return 0x0647;  // ة -> ه
    default:
      return c;
  }
}

TEST(ArabicNormalisers, EveryCodePointAlone) {
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    const std::string s = utf8(c);
    const std::string folded = isTashkeel(c) ? "" : utf8(merged(c));
    const bool space = kelvara::isSpace(c);
    ASSERT_EQ(stripTashkeel(s), isTashkeel(c) ? "" : s) << std::hex << uint32_t(c);
    ASSERT_EQ(normAr(s), folded) << std::hex << uint32_t(c);
    ASSERT_EQ(klvrNorm(s), space               ? ""
                           : isLatinCapital(c) ? utf8(c + 0x20)
                                               : folded)
        << std::hex << uint32_t(c);
    ASSERT_EQ(cardNorm(s), space || isQuranicMark(c) ? "" : folded) << std::hex << uint32_t(c);
  }
}

TEST(ArabicNormalisers, WhiteSpaceIsJavaScriptWhiteSpace) {
  const char32_t spaces[] = {0x09,   0x0A,   0x0B,   0x0C,   0x0D,   0x20,   0xA0,   0x1680, 0x2000,
                             0x2005, 0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000, 0xFEFF};
  const char32_t others[] = {0x00, 0x1F, 0x85, 0x180E, 0x200B, 0x200C, 0x200D, 0x2060, 0x061C};
  for (char32_t c : spaces) EXPECT_TRUE(kelvara::isSpace(c)) << std::hex << uint32_t(c);
  for (char32_t c : others) EXPECT_FALSE(kelvara::isSpace(c)) << std::hex << uint32_t(c);
}

// ---- idempotence --------------------------------------------------------------------------------

TEST(ArabicNormalisers, FoldingTwiceChangesNothing) {
  const std::string inputs[] = {
      "",
      "   ",
      "الصَّلَاةُ",
      kAyah2_1,
      kAyah2_2,
      kAyah9_1,
      "۞ إِنَّ ٱلَّذِينَ ۩ ",
      "\u0653\u0670\u0640 \u06D6 \u06ED",
      " \t Morning ÀDHKAR  ذكر \u00A0\uFEFF",
      "ؤ ئ ء ١٢٣ «نص» 🕌",
      "\xFF\xC3(\xED\xA0\x80 \xF0\x9F\x95",
  };
  for (const auto& n : kNormalisers)
    for (const auto& in : inputs) {
      const std::string once = n.f(in);
      EXPECT_EQ(n.f(once), once) << n.name << ": " << in;
    }
}

// ---- ill-formed UTF-8 ---------------------------------------------------------------------------

TEST(ArabicUtf8, ArbitraryBytesGiveWellFormedIdempotentResults) {
  // Short strings from bytes that start, continue, break or complete sequences, with a fixed seed.
  const unsigned char alphabet[] = {0x20, 0x41, 0x80, 0x8F, 0x9F, 0xA0, 0xBF, 0xC0,
                                    0xC2, 0xD8, 0xD9, 0xDB, 0xE0, 0xED, 0xEF, 0xF0,
                                    0xF4, 0xF5, 0xFF, 0xB5, 0x8E, 0x9B};
  std::mt19937 random(20240611);
  for (int round = 0; round < 20000; ++round) {
    std::string in(random() % 12, '\0');
    for (char& b : in) b = static_cast<char>(alphabet[random() % std::size(alphabet)]);
    for (const auto& n : kNormalisers) {
      const std::string out = n.f(in);
      ASSERT_EQ(kelvara::findIllFormedUtf8(out), std::string_view::npos)
          << n.name << " gave ill-formed UTF-8";
      ASSERT_EQ(n.f(out), out) << n.name;
    }
    const std::string shown = cleanAyahText(in, 2, 0);
    ASSERT_EQ(kelvara::findIllFormedUtf8(shown), std::string_view::npos);
  }
}

TEST(ArabicUtf8, NormalisersFoldAroundIllFormedBytes) {
  const std::string bad =
      "\xFF"
      "الصَّلَاةُ"
      "\xC3";
  EXPECT_EQ(klvrNorm(bad), "\uFFFDالصلاه\uFFFD");
  EXPECT_EQ(normAr(bad), "\uFFFDالصلاه\uFFFD");
  EXPECT_EQ(cardNorm(bad), "\uFFFDالصلاه\uFFFD");
  EXPECT_EQ(stripTashkeel(bad), "\uFFFDالصلاة\uFFFD");
  EXPECT_EQ(cleanAyahText("\xED\xA0\x80 " + kAyah2_1, 2, 0), "\uFFFD\uFFFD\uFFFD " + kAyah2_1);
  EXPECT_EQ(cleanAyahText(kBasmala + " \xF0\x9F", 2, 0), "\uFFFD");
}

// ---- the basmala display rule -------------------------------------------------------------------

TEST(CleanAyahText, Cases) {
  const struct {
    std::string in;
    int surah, index;
    std::string out;
    const char* what;
  } cases[] = {
      {kAyah2_1, 2, 0, "الٓمٓ", "first ayah loses the basmala's four words"},
      {kAyah95_1, 95, 0, "وَٱلتِّينِ وَٱلزَّيْتُونِ", "extra shadda on the first letter"},
      {kAyah97_1, 97, 0, "إِنَّآ أَنزَلْنَٰهُ فِى لَيْلَةِ ٱلْقَدْرِ", "extra shadda on the first letter"},
      {"بِسْمِ اللَّهِ الرَّحْمَٰنِ الرَّحِيمِ الم", 2, 0, "الم", "simplified script, bare alef"},
      {"بِسْمِ ٱللَّهِ ٱلرَّحْمَـٰنِ ٱلرَّحِيمِ الٓمٓ", 2, 0, "الٓمٓ", "tatweel in the basmala"},
      {"بسم الله الرحمن الرحيم  الم", 2, 0, " الم", "everything after the fourth space"},
      {kBasmala, 1, 0, kBasmala, "surah 1: the basmala is the ayah"},
      {kAyah2_1, 1, 0, kAyah2_1, "surah 1 is never shortened"},
      {kAyah9_1, 9, 0, kAyah9_1, "surah 9 has no basmala"},
      {kAyah2_1, 9, 0, kAyah2_1, "surah 9 is never shortened"},
      {kAyah2_1, 2, 1, kAyah2_1, "not a first ayah"},
      {kAyah2_1, 2, -1, kAyah2_1, "not a first ayah"},
      {kAyah2_2, 2, 0, kAyah2_2, "first words are not the basmala"},
      {kBasmala, 2, 0, kBasmala, "fewer than four spaces"},
      {"", 2, 0, "", "empty"},
      {"۞ " + kAyah2_1, 2, 0, "۞ " + kAyah2_1, "the rub' al-hizb sign is part of the skeleton"},
      {"بِسْمِ ٱللَّهِ ٱلرَّحْمَٰنِ ٱلرَّحِيمِٓ الٓمٓ", 2, 0, "بِسْمِ ٱللَّهِ ٱلرَّحْمَٰنِ ٱلرَّحِيمِٓ الٓمٓ",
       "a maddah is part of the skeleton"},
      {"بسم\tالله الرحمن الرحيم الم ذلك", 2, 0, "بسم\tالله الرحمن الرحيم الم ذلك",
       "only U+0020 counts as the fourth space"},
      {"بسم الله الرحمنِ الرحيمِك الم", 2, 0, "بسم الله الرحمنِ الرحيمِك الم", "a longer last word"},
  };
  for (const auto& c : cases) EXPECT_EQ(cleanAyahText(c.in, c.surah, c.index), c.out) << c.what;
}

// ---- every ayah of the embedded data ------------------------------------------------------------

using kelvara::testing::Json;

class QuranData : public ::testing::Test {
 protected:
  // The data files are read from the source root (ctest runs this test there).
  static void SetUpTestSuite() {
    try {
      quran_ = new Json(kelvara::testing::readJsonFile(KELVARA_QURAN_JSON));
      simple_ = new Json(kelvara::testing::readJsonFile(KELVARA_SIMPLE_JSON));
    } catch (const std::exception& e) {
      error_ = std::string(e.what()) + " (generate the data sets with ./kelvara data)";
    }
  }
  static void TearDownTestSuite() {
    delete quran_;
    delete simple_;
    quran_ = simple_ = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(error_.empty()) << error_;
    ASSERT_EQ(quran_->at("surahs").size(), 114u);
    ASSERT_EQ(simple_->size(), 114u);
  }
  // The stored Uthmani text of ayah `index` (from 0) of surah `surah` (from 1).
  static const std::string& uthmani(std::size_t surah, std::size_t index) {
    return quran_->at("surahs").at(surah - 1).at(index).at(0).get_ref<const std::string&>();
  }
  static std::size_t ayahCount(std::size_t surah) {
    return quran_->at("surahs").at(surah - 1).size();
  }
  static const std::string& simplified(std::size_t surah, std::size_t index) {
    return simple_->at(surah - 1).at(index).get_ref<const std::string&>();
  }

  static inline Json* quran_ = nullptr;
  static inline Json* simple_ = nullptr;
  static inline std::string error_;
};

TEST_F(QuranData, EveryNormaliserIsIdempotentOnEveryAyah) {
  std::size_t ayahs = 0;
  for (std::size_t s = 1; s <= 114; ++s) {
    ASSERT_EQ(simple_->at(s - 1).size(), ayahCount(s)) << "surah " << s;
    for (std::size_t i = 0; i < ayahCount(s); ++i, ++ayahs)
      for (const std::string* text : {&uthmani(s, i), &simplified(s, i)})
        for (const auto& n : kNormalisers) {
          const std::string once = n.f(*text);
          ASSERT_EQ(n.f(once), once) << n.name << " on " << s << ":" << i + 1;
        }
  }
  EXPECT_EQ(ayahs, 6236u);
}

TEST_F(QuranData, ExactlyTheFirstAyahsLoseExactlyTheBasmala) {
  for (const bool simple : {false, true}) {
    std::vector<std::size_t> shortened;
    for (std::size_t s = 1; s <= 114; ++s)
      for (std::size_t i = 0; i < ayahCount(s); ++i) {
        const std::string& text = simple ? simplified(s, i) : uthmani(s, i);
        const std::string shown = cleanAyahText(text, int(s), int(i));
        if (shown == text) continue;
        ASSERT_EQ(i, 0u) << s << ":" << i + 1;
        shortened.push_back(s);
        // What was cut is four words, three spaces and the separating space, nothing more.
        ASSERT_LT(shown.size(), text.size());
        const std::string cut = text.substr(0, text.size() - shown.size());
        ASSERT_EQ(text.substr(cut.size()), shown) << s;
        ASSERT_EQ(std::count(cut.begin(), cut.end(), ' '), 4) << s;
        ASSERT_EQ(cut.back(), ' ') << s;
        EXPECT_EQ(normAr(cut), "بسم الله الرحمن الرحيم ") << s;
      }
    EXPECT_EQ(shortened.size(), 112u) << (simple ? "simplified" : "Uthmani");
    EXPECT_EQ(std::count(shortened.begin(), shortened.end(), 1), 0);
    EXPECT_EQ(std::count(shortened.begin(), shortened.end(), 9), 0);
    EXPECT_EQ(std::count(shortened.begin(), shortened.end(), 95), 1);
    EXPECT_EQ(std::count(shortened.begin(), shortened.end(), 97), 1);
  }
  // Surahs 95 and 97 open with the extra shadda, so their first ayah differs from 1:1 in
  // more than the ayah proper.
  for (const std::size_t s : {95u, 97u}) EXPECT_NE(uthmani(s, 0).rfind(uthmani(1, 0), 0), 0u) << s;
}

TEST_F(QuranData, EverydaySpellingOfPrayerFoundOnlyInTheSimplifiedText) {
  // The card finds the everyday spelling in 61 ayahs of the simplified text; the whole-text
  // search, over the Uthmani spelling, finds it in none.
  const std::string word = "الصلاة";
  const std::string cardQuery = cardNorm(word), wholeQuery = normAr(stripTashkeel(word));
  int card = 0, whole = 0;
  for (std::size_t s = 1; s <= 114; ++s)
    for (std::size_t i = 0; i < ayahCount(s); ++i) {
      card += cardNorm(simplified(s, i)).find(cardQuery) != std::string::npos;
      whole += normAr(stripTashkeel(uthmani(s, i))).find(wholeQuery) != std::string::npos;
    }
  EXPECT_EQ(card, 61);
  EXPECT_EQ(whole, 0);
}

}  // namespace
