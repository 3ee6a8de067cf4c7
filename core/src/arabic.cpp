// Arabic text operations: the folding table, the normalisers built on it and the basmala display
// rule.
#include "kelvara/arabic.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <iterator>
#include <vector>

#include "kelvara/utf8.hpp"

namespace kelvara {
namespace {

// ---- the folding table ------------------------------------------------------------------------

// Which operations a row applies to (bits of Folding).
constexpr unsigned bit(Folding f) { return 1u << static_cast<unsigned>(f); }
constexpr unsigned kTashkeel = bit(Folding::Tashkeel);
constexpr unsigned kSearch = bit(Folding::NormAr) | bit(Folding::KlvrNorm) | bit(Folding::Card);
constexpr unsigned kMarks = kTashkeel | kSearch;  // everything that strips tashkeel
constexpr unsigned kKlvr = bit(Folding::KlvrNorm);
constexpr unsigned kCard = bit(Folding::Card);
constexpr unsigned kBasmala = bit(Folding::Basmala);

// A row's `to`: kDropped, kLower (the Latin small letter of the capital), or one replacement
// character for every character of the range.
constexpr char32_t kLower = 0xFFFFFFFE;

struct Row {
  char32_t first, last;
  char32_t to;
  unsigned uses;
};

// Every search, matcher and display rule of the app folds Arabic text through this table.
// A character that no row names for an operation is kept as it is: hamza ء and the hamza
// seats ؤ ئ, digits, punctuation, white space and every other script.
constexpr Row kTable[] = {
    // --- marks dropped ---
    // Tatweel (kashida): a stretching stroke between letters, no sound of its own.
    {0x0640, 0x0640, kDropped, kMarks | kBasmala},
    // Fathatan, dammatan, kasratan, fatha, damma, kasra, shadda, sukun: the short vowels and
    // doubling that everyday text usually leaves out (the extra shadda on the first letter of
    // the basmala of surahs 95 and 97 included).
    {0x064B, 0x0652, kDropped, kMarks | kBasmala},
    // Maddah, hamza above and below, subscript alef and the rarer marks up to U+065F; the
    // basmala skeleton keeps them (the basmala carries none, so a word with one is another word).
    {0x0653, 0x065F, kDropped, kMarks},
    // Superscript (dagger) alef, the long a written above a letter (ٱلرَّحْمَٰن, مُوسَىٰ).
    {0x0670, 0x0670, kDropped, kMarks | kBasmala},
    // Pause marks of the Uthmani text (small high ligatures, U+06D6-U+06DC), standing as
    // words of their own between spaces.
    {0x06D6, 0x06DC, kDropped, kCard | kBasmala},
    // End-of-ayah sign and rub' al-hizb sign ۞; the basmala skeleton keeps them.
    {0x06DD, 0x06DE, kDropped, kCard},
    // Small high and low letters and signs inside Uthmani words: rounded and rectangular zero,
    // small alef, waw, yeh, high meem, high noon, madda (U+06DF-U+06E8).
    {0x06DF, 0x06E8, kDropped, kCard | kBasmala},
    // Sajda sign ۩ of the prostration ayahs; the basmala skeleton keeps it.
    {0x06E9, 0x06E9, kDropped, kCard},
    // Empty-centre stops, the filled high stop and small low meem (U+06EA-U+06ED).
    {0x06EA, 0x06ED, kDropped, kCard | kBasmala},
    // Extended letters and extended Arabic-Indic digits (U+06EE-U+06FC): dropped from the
    // basmala skeleton only; the search foldings keep them.
    {0x06EE, 0x06FC, kDropped, kBasmala},

    // --- letters merged ---
    // Alef wasla ٱ -> bare alef ا (the Uthmani definite article ٱل reads as ال).
    {0x0671, 0x0671, 0x0627, kSearch | kBasmala},
    // Alef with madda آ and alef with hamza above أ -> bare alef ا.
    {0x0622, 0x0623, 0x0627, kSearch},
    // Alef with hamza below إ -> bare alef ا.
    {0x0625, 0x0625, 0x0627, kSearch},
    // Alef maksura ى -> yeh ي (final ى and ي are often confused in typing).
    {0x0649, 0x0649, 0x064A, kSearch},
    // Teh marbuta ة -> heh ه (the same letter shape without its dots).
    {0x0629, 0x0629, 0x0647, kSearch},

    // --- case ---
    // Latin capitals A-Z -> a-z.
    {0x0041, 0x005A, kLower, kKlvr},
    // Latin-1 capitals À-Ö and Ø-Þ -> à-ö and ø-þ (the multiplication sign × in between stays).
    {0x00C0, 0x00D6, kLower, kKlvr},
    {0x00D8, 0x00DE, kLower, kKlvr},
};

// Every row lies below this bound, so the lookup is one array index for those characters and
// identity for all others.
constexpr char32_t kTableEnd = 0x0700;
constexpr std::size_t kFoldings = 5;

using Lookup = std::array<std::array<char32_t, kTableEnd>, kFoldings>;

constexpr Lookup buildLookup() {
  Lookup lookup{};
  for (std::size_t f = 0; f < kFoldings; ++f)
    for (char32_t c = 0; c < kTableEnd; ++c) lookup[f][c] = c;
  for (const Row& r : kTable)
    for (std::size_t f = 0; f < kFoldings; ++f) {
      if (!(r.uses & (1u << f))) continue;
      for (char32_t c = r.first; c <= r.last; ++c) lookup[f][c] = r.to == kLower ? c + 0x20 : r.to;
    }
  return lookup;
}

constexpr Lookup kLookup = buildLookup();

// The table's own consistency, checked by the compiler: rows within the lookup, no two rows
// naming the same character for the same operation, and every replacement a character that
// the same operation keeps (so each folding is one pass and folding twice changes nothing).
constexpr bool tableIsConsistent() {
  for (const Row& r : kTable) {
    if (r.first > r.last || r.last >= kTableEnd || r.uses == 0) return false;
    for (const Row& o : kTable)
      if (&o != &r && (o.uses & r.uses) && o.first <= r.last && r.first <= o.last) return false;
  }
  for (std::size_t f = 0; f < kFoldings; ++f)
    for (char32_t c = 0; c < kTableEnd; ++c) {
      const char32_t to = kLookup[f][c];
      if (to != kDropped && to < kTableEnd && kLookup[f][to] != to) return false;
    }
  return true;
}
static_assert(tableIsConsistent(), "folding table rows overlap or fold into folded characters");

// ---- white space ------------------------------------------------------------------------------

std::u32string_view trimmed(std::u32string_view t) {
  while (!t.empty() && isSpace(t.front())) t.remove_prefix(1);
  while (!t.empty() && isSpace(t.back())) t.remove_suffix(1);
  return t;
}

// Every run of white space as one U+0020, then trimmed.
std::u32string collapsed(std::u32string_view t) {
  std::u32string out;
  out.reserve(t.size());
  for (const char32_t c : trimmed(t)) {
    if (!isSpace(c))
      out += c;
    else if (out.back() != U' ')  // never empty here: the text was trimmed
      out += U' ';
  }
  return out;
}

}  // namespace

// ---- folding ----------------------------------------------------------------------------------

char32_t foldChar(char32_t c, Folding folding) {
  return c < kTableEnd ? kLookup[static_cast<std::size_t>(folding)][c] : c;
}

std::u32string fold(std::u32string_view text, Folding folding) {
  std::u32string out;
  out.reserve(text.size());
  for (const char32_t c : text)
    if (const char32_t to = foldChar(c, folding); to != kDropped) out += to;
  return out;
}

bool isSpace(char32_t c) {
  switch (c) {
    // clang-format off
    case 0x0009: case 0x000A: case 0x000B: case 0x000C: case 0x000D:  // tab, line feed .. return
    case 0x0020: case 0x00A0: case 0x1680:                            // space, no-break, ogham
    case 0x2028: case 0x2029:                                         // line, paragraph separator
    case 0x202F: case 0x205F: case 0x3000:                            // narrow, math, ideographic
    case 0xFEFF:                                                      // byte order mark
      // clang-format on
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;  // en quad .. hair space
  }
}

// ---- the normalisers --------------------------------------------------------------------------

std::string klvrNorm(std::string_view utf8) {
  return encodeUtf8(trimmed(fold(decodeUtf8(utf8), Folding::KlvrNorm)));
}

std::string normAr(std::string_view utf8) {
  return encodeUtf8(fold(decodeUtf8(utf8), Folding::NormAr));
}

std::string cardNorm(std::string_view utf8) {
  return encodeUtf8(collapsed(fold(decodeUtf8(utf8), Folding::Card)));
}

std::string stripTashkeel(std::string_view utf8) {
  return encodeUtf8(fold(decodeUtf8(utf8), Folding::Tashkeel));
}

// ---- the basmala display rule -----------------------------------------------------------------

std::string cleanAyahText(std::string_view utf8, int surah, int indexInSurah) {
  const std::u32string t = decodeUtf8(utf8);
  // Surah 1's first ayah is the basmala itself; surah 9 has none.
  if (indexInSurah != 0 || surah == 1 || surah == 9 || t.empty()) return encodeUtf8(t);

  std::size_t cut = std::u32string::npos;
  for (std::size_t i = 0, spaces = 0; i < t.size(); ++i)
    if (t[i] == U' ' && ++spaces == 4) {
      cut = i;
      break;
    }
  if (cut == std::u32string::npos) return encodeUtf8(t);

  // Compare letter skeletons, so that every vowelling of the basmala (the extra shadda of
  // surahs 95 and 97, wasla or bare alef) is recognised.
  static constexpr std::u32string_view kWords[] = {U"بسم", U"الله", U"الرحمن", U"الرحيم"};
  const std::u32string skeleton = fold(std::u32string_view(t).substr(0, cut), Folding::Basmala);
  std::vector<std::u32string_view> words;
  std::u32string_view rest = trimmed(skeleton);
  while (!rest.empty()) {
    std::size_t end = 0;
    while (end < rest.size() && !isSpace(rest[end])) ++end;
    words.push_back(rest.substr(0, end));
    rest = trimmed(rest.substr(end));
  }
  if (!std::equal(words.begin(), words.end(), std::begin(kWords), std::end(kWords)))
    return encodeUtf8(t);
  return encodeUtf8(std::u32string_view(t).substr(cut + 1));
}

}  // namespace kelvara
