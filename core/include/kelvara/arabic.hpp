// Arabic text operations of the core: the search normalisers, tashkeel removal and the basmala
// display rule, all driven by one folding table (arabic.cpp).
//
// Every function takes and returns UTF-8. Input that is not valid UTF-8 never fails: it is read
// with decodeUtf8 (utf8.hpp, included here), each maximal ill-formed subsequence becoming one
// U+FFFD, and the output is always valid UTF-8.
#pragma once

#include <string>
#include <string_view>

#include "kelvara/utf8.hpp"

namespace kelvara {

// The operations that read the folding table. Each row of the table names the operations it
// applies to; a character no row names for an operation passes through unchanged.
enum class Folding {
  Tashkeel,  // stripTashkeel: vowel signs, superscript alef, tatweel
  NormAr,    // normAr: Tashkeel plus the letter merges
  KlvrNorm,  // klvrNorm: NormAr plus Latin lower-casing
  Card,      // cardNorm: NormAr plus the Quranic marks U+06D6-U+06ED
  Basmala,   // the letter skeleton that cleanAyahText compares with the basmala
};

// What foldChar returns for a character that the folding drops.
inline constexpr char32_t kDropped = 0xFFFFFFFF;
// One character under a folding: its replacement (itself when no row names it), or kDropped.
char32_t foldChar(char32_t c, Folding folding);
// The text with every character folded and the dropped ones removed.
std::u32string fold(std::u32string_view text, Folding folding);

// White space as JavaScript's \s and String.prototype.trim see it.
bool isSpace(char32_t c);

// The shared search normaliser: marks dropped, letters merged, Latin capitals lower-cased,
// white space trimmed at both ends (inner runs kept).
std::string klvrNorm(std::string_view utf8);

// The folding of the whole-Quran and hadith searches: marks dropped and letters merged as in
// klvrNorm, without lower-casing and without trimming.
std::string normAr(std::string_view utf8);

// The simplified-text card's normaliser (JavaScript `norm` of that card): normAr's folding, the
// Quranic marks U+06D6-U+06ED dropped too, every run of white space collapsed to one space,
// trimmed.
std::string cardNorm(std::string_view utf8);

// The text without vowel signs and other marks of U+064B-U+065F, superscript alef and tatweel.
std::string stripTashkeel(std::string_view utf8);

// The text to show for an ayah when the basmala is drawn as a line of its own: for the first
// ayah (indexInSurah 0, counted from 0) of a surah other than 1 and 9 whose first four words
// have the basmala's letter skeleton, the text after the fourth space; otherwise the text as
// it is.
std::string cleanAyahText(std::string_view utf8, int surah, int indexInSurah);

}  // namespace kelvara
