// The core's Arabic normalisers on any bytes. The first two bytes choose the surah and the index
// for cleanAyahText, the rest is the text. Every output must be well-formed UTF-8 (judged by the
// harness's own validator), the four normalisers must be idempotent and agree with each other as
// arabic.hpp describes them, and cleanAyahText must give the text or exactly what follows a
// basmala of four words.
#include "kelvara/arabic.hpp"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "support.hpp"

using namespace kelvara::fuzz;

namespace {

using Normaliser = std::string (*)(std::string_view);

// JavaScript's white space, listed here rather than taken from kelvara::isSpace.
bool jsSpace(char32_t c) {
  static constexpr char32_t kSpaces[] = {0x09,   0x0A,   0x0B,   0x0C,   0x0D,   0x20,   0xA0,
                                         0x1680, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000, 0xFEFF};
  return std::find(std::begin(kSpaces), std::end(kSpaces), c) != std::end(kSpaces) ||
         (c >= 0x2000 && c <= 0x200A);
}

bool tashkeel(char32_t c) { return (c >= 0x064B && c <= 0x065F) || c == 0x0670 || c == 0x0640; }
// The letters normAr merges into others: ٱ آ أ إ ى ة.
bool mergedAway(char32_t c) {
  return c == 0x0671 || c == 0x0622 || c == 0x0623 || c == 0x0625 || c == 0x0649 || c == 0x0629;
}
bool latinCapital(char32_t c) {
  return (c >= U'A' && c <= U'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7);
}
bool quranicMark(char32_t c) { return c >= 0x06D6 && c <= 0x06ED; }

std::u32string checkedOutput(const std::string& out, const char* name) {
  check(isValidUtf8(out), name, "output is not well-formed UTF-8");
  return decodeWhatwg(out);
}

// A normaliser's output `once`, checked: well-formed, no longer than the input, unchanged by a
// second pass, without vowel signs or tatweel; returned as code points.
std::u32string checkNormaliser(Normaliser f, const char* name, const std::string& once,
                               std::size_t inLength) {
  const std::u32string text = checkedOutput(once, name);
  check(text.size() <= inLength, name, "output has more characters than the input");
  check(f(once) == once, name, "normalising twice differs from once");
  for (char32_t c : text) check(!tashkeel(c), name, "a vowel sign or tatweel is left");
  return text;
}

// The words of the basmala, each by its letter skeleton.
const std::u32string kBasmalaWords[] = {U"بسم", U"الله", U"الرحمن", U"الرحيم"};

void checkCleanAyahText(std::string_view in, int surah, int index) {
  const std::string out = kelvara::cleanAyahText(in, surah, index);
  check(isValidUtf8(out), "cleanAyahText: output is not well-formed UTF-8");
  const std::string whole = encodeScalars(decodeWhatwg(in));
  if (out == whole) return;
  check(index == 0 && surah != 1 && surah != 9, "cleanAyahText shortened a text it must keep");
  check(out.size() < whole.size() && whole.ends_with(out), "cleanAyahText: not a suffix");
  // What was cut is four words separated and followed by U+0020, the first four spaces.
  const std::string_view cut = std::string_view(whole).substr(0, whole.size() - out.size());
  check(std::count(cut.begin(), cut.end(), ' ') == 4 && cut.back() == ' ',
        "cleanAyahText did not cut at the fourth space");
  const std::u32string skeleton =
      kelvara::fold(decodeWhatwg(cut.substr(0, cut.size() - 1)), kelvara::Folding::Basmala);
  std::vector<std::u32string> words(1);
  for (char32_t c : skeleton) {
    if (!jsSpace(c))
      words.back() += c;
    else if (!words.back().empty())
      words.emplace_back();
  }
  if (words.back().empty()) words.pop_back();
  check(std::equal(words.begin(), words.end(), std::begin(kBasmalaWords), std::end(kBasmalaWords)),
        "cleanAyahText cut words that are not the basmala");
}

int surahFrom(std::uint8_t b) { return b == 255 ? INT_MAX : b == 254 ? INT_MIN : int(b) - 2; }
// Mostly 0 (the first ayah), otherwise -64..63.
int indexFrom(std::uint8_t b) { return b < 128 ? 0 : int(b) - 192; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const int surah = surahFrom(data[0]), index = indexFrom(data[1]);
  const std::string_view in(reinterpret_cast<const char*>(data) + 2, size - 2);
  const std::size_t inLength = decodeWhatwg(in).size();

  const std::string klvr = kelvara::klvrNorm(in), ar = kelvara::normAr(in),
                    card = kelvara::cardNorm(in), strip = kelvara::stripTashkeel(in);
  const std::u32string klvrText = checkNormaliser(kelvara::klvrNorm, "klvrNorm", klvr, inLength);
  const std::u32string arText = checkNormaliser(kelvara::normAr, "normAr", ar, inLength);
  const std::u32string cardText = checkNormaliser(kelvara::cardNorm, "cardNorm", card, inLength);
  checkNormaliser(kelvara::stripTashkeel, "stripTashkeel", strip, inLength);

  // normAr: no merged letter left; stripTashkeel drops marks only, so normAr after it is normAr.
  for (char32_t c : arText) check(!mergedAway(c), "normAr left a letter it merges");
  check(kelvara::normAr(strip) == ar, "normAr(stripTashkeel(x)) != normAr(x)");

  // klvrNorm is normAr's folding plus lower-casing and trimming.
  for (char32_t c : klvrText) {
    check(!mergedAway(c) && !latinCapital(c), "klvrNorm left a letter it folds");
  }
  check(klvrText.empty() || (!jsSpace(klvrText.front()) && !jsSpace(klvrText.back())),
        "klvrNorm did not trim");
  check(kelvara::klvrNorm(ar) == klvr, "klvrNorm(normAr(x)) != klvrNorm(x)");

  // cardNorm: no Quranic mark, single U+0020 between words, trimmed.
  for (std::size_t i = 0; i < cardText.size(); ++i) {
    const char32_t c = cardText[i];
    check(!mergedAway(c) && !quranicMark(c), "cardNorm left a character it folds");
    if (!jsSpace(c)) continue;
    check(c == U' ' && i > 0 && i + 1 < cardText.size() && cardText[i + 1] != U' ',
          "cardNorm did not collapse or trim white space");
  }
  check(kelvara::cardNorm(ar) == card, "cardNorm(normAr(x)) != cardNorm(x)");

  checkCleanAyahText(in, surah, index);
  return 0;
}
