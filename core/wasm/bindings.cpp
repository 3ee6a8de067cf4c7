// The core's only JavaScript boundary: each function here has one documented signature.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kelvara/arabic.hpp"
#include "kelvara/cities.hpp"
#include "kelvara/corpus.hpp"
#include "kelvara/inflate.hpp"
#include "kelvara/julian.hpp"
#include "kelvara/prayer.hpp"
#include "kelvara/version.hpp"

namespace {
std::string version() { return kelvara::kVersion; }

// The day's record under `rule`: the eight times, then "adjusted", the keys the rule changed.
emscripten::val timesObject(double lat, double lon, int year, int month, int day,
                            double offsetHours, int asrFactor, kelvara::HighLatRule rule) {
  const kelvara::DayRecord r =
      kelvara::recordFor(year, month, day, lat, lon, offsetHours, asrFactor, rule);
  emscripten::val out = emscripten::val::object();
  emscripten::val adjusted = emscripten::val::array();
  for (std::size_t i = 0; i < kelvara::kTimeCount; ++i) {
    const std::string key(kelvara::kTimeKeys[i]);
    out.set(key, r.times[i]);
    if (r.adjusted[i]) adjusted.call<void>("push", key);
  }
  out.set("adjusted", adjusted);
  return out;
}

emscripten::val timesFor(double lat, double lon, int year, int month, int day, double offsetHours,
                         int asrFactor) {
  return timesObject(lat, lon, year, month, day, offsetHours, asrFactor,
                     kelvara::HighLatRule::kNone);
}

// The rule is a string naming it; any other value (undefined, null, a number, an unknown name)
// is no rule.
emscripten::val timesForRule(double lat, double lon, int year, int month, int day,
                             double offsetHours, int asrFactor, emscripten::val highLatRule) {
  const auto rule = highLatRule.isString()
                        ? kelvara::highLatRuleNamed(highLatRule.as<std::string>())
                        : std::nullopt;
  return timesObject(lat, lon, year, month, day, offsetHours, asrFactor,
                     rule.value_or(kelvara::HighLatRule::kNone));
}

emscripten::val cityTable() {
  emscripten::val rows = emscripten::val::array();
  for (const kelvara::City& c : kelvara::kCities) {
    emscripten::val row = emscripten::val::object();
    row.set("name", std::string(c.name));
    row.set("city", std::string(c.city));
    row.set("country", std::string(c.country));
    row.set("lat", c.lat);
    row.set("lon", c.lon);
    row.set("tz", std::string(c.tz));
    rows.call<void>("push", row);
  }
  return rows;
}
}  // namespace

// The Arabic text operations are bound on UTF-8 bytes both ways: each takes a Uint8Array (embind
// copies its bytes into the std::string as they are) and returns a Uint8Array of its own holding
// the result's bytes. instantiate.js publishes them as functions of strings, converting with the
// browser's TextEncoder and TextDecoder; embind's own string conversion is not used for them, as
// it misreads lone surrogates and drops a leading U+FEFF from a result.
namespace arabic {
emscripten::val bytes(const std::string& s) {
  const auto* data = reinterpret_cast<const unsigned char*>(s.data());
  return emscripten::val::global("Uint8Array").new_(emscripten::typed_memory_view(s.size(), data));
}
emscripten::val klvrNorm(std::string s) { return bytes(kelvara::klvrNorm(s)); }
emscripten::val normAr(std::string s) { return bytes(kelvara::normAr(s)); }
emscripten::val cardNorm(std::string s) { return bytes(kelvara::cardNorm(s)); }
emscripten::val stripTashkeel(std::string s) { return bytes(kelvara::stripTashkeel(s)); }
emscripten::val cleanAyahText(std::string s, int surahNum, int idxInSurah) {
  return bytes(kelvara::cleanAyahText(s, surahNum, idxInSurah));
}
}  // namespace arabic

// A data set the document carries compressed: base64 text of raw DEFLATE bytes, which must
// decode to exactly `size` bytes; null when it does not.
emscripten::val inflateText(std::string base64, double size) {
  if (!(size >= 0)) return emscripten::val::null();
  const auto packed = kelvara::decodeBase64(base64);
  if (!packed) return emscripten::val::null();
  const auto text = kelvara::inflateRaw(*packed, static_cast<std::size_t>(size));
  if (!text || static_cast<double>(text->size()) != size) return emscripten::val::null();
  return arabic::bytes(*text);
}

// Folded corpora, kept by the core between searches and named by small integer handles. The texts
// and the query cross as UTF-8 bytes, like the text operations above (instantiate.js converts).
namespace corpus {
std::vector<std::unique_ptr<kelvara::FoldedCorpus>>& table() {
  static std::vector<std::unique_ptr<kelvara::FoldedCorpus>> corpora;
  return corpora;
}
kelvara::FoldedCorpus* at(int id) {
  auto& t = table();
  if (id < 0 || static_cast<std::size_t>(id) >= t.size()) return nullptr;
  return t[static_cast<std::size_t>(id)].get();
}
int create(std::string foldName) {
  const auto fold = kelvara::corpusFoldNamed(foldName);
  if (!fold) return -1;
  table().push_back(std::make_unique<kelvara::FoldedCorpus>(*fold));
  return static_cast<int>(table().size()) - 1;
}
// `bytes` holds the texts one after another; `lengths` their byte counts in order.
int add(int id, std::string bytes, emscripten::val lengths) {
  kelvara::FoldedCorpus* c = at(id);
  if (!c) return -1;
  const auto sizes = emscripten::convertJSArrayToNumberVector<double>(lengths);
  std::size_t from = 0;
  for (double n : sizes) {
    const auto len = static_cast<std::size_t>(n);
    if (n < 0 || len > bytes.size() - from) return -1;
    c->add(std::string_view(bytes).substr(from, len));
    from += len;
  }
  return static_cast<int>(c->size());
}
emscripten::val find(int id, std::string query, double limit) {
  emscripten::val out = emscripten::val::array();
  const kelvara::FoldedCorpus* c = at(id);
  if (!c || !(limit > 0)) return out;
  for (std::uint32_t i : c->find(query, static_cast<std::size_t>(limit))) out.call<void>("push", i);
  return out;
}
int size(int id) {
  const kelvara::FoldedCorpus* c = at(id);
  return c ? static_cast<int>(c->size()) : -1;
}
void drop(int id) {
  if (at(id)) table()[static_cast<std::size_t>(id)].reset();
}
}  // namespace corpus

EMSCRIPTEN_BINDINGS(kelvara_core) {
  // julianDate(year, month, day) -> number: Julian date at 0h UT of a Gregorian day.
  emscripten::function("julianDate", &kelvara::julianDate);
  // version() -> string: the core's release number.
  emscripten::function("version", &version);
  // timesFor(lat, lon, year, month, day, offsetHours, asrFactor[, highLatRule]) -> object: the
  // day's prayer times {Fajr, Sunrise, Dhuhr, Asr, Maghrib, Isha, Imsak, Lastthird} (keys in
  // that order), each "HH:MM" (24-hour wall clock of the given offset) or "--:--" when it does
  // not occur, and then `adjusted`: an array of the keys the high-latitude rule changed, in that
  // order (only "Fajr", "Isha" and "Imsak" can be; [] with no rule). Degrees north/east, month
  // 1-12 (a day or month past the end rolls over, as with Date), offset in hours east of UTC
  // (fractions allowed), asrFactor 1 (Shafi'i) or 2 (Hanafi). highLatRule is 'none', 'middle',
  // 'seventh' or 'angle' (prayer.hpp: HighLatRule); missing, not a string or another string, it
  // is 'none'. The two arities are two embind overloads of one name.
  emscripten::function("timesFor", &timesFor);
  emscripten::function("timesFor", &timesForRule);
  // cityTable() -> array of {name, city, country, lat, lon, tz}: the 36 built-in cities in the
  // order of the stored index (name Arabic, city English, tz an IANA zone).
  emscripten::function("cityTable", &cityTable);
  // Arabic folding. As published by instantiate.js, each takes a string (the page's wrappers turn
  // a missing value into "" and anything else into its String() first; another value throws a
  // TypeError) and returns a string. The text reaches the core as its UTF-8, each lone surrogate
  // as U+FFFD and nothing else changed, and the result comes back exactly as the core wrote it.
  // klvrNorm(text) -> string: marks and tatweel dropped, alef forms, alef maksura and teh
  // marbuta merged, Latin capitals lower-cased, trimmed.
  emscripten::function("klvrNorm", &arabic::klvrNorm);
  // normAr(text) -> string: klvrNorm's folding without lower-casing or trimming.
  emscripten::function("normAr", &arabic::normAr);
  // cardNorm(text) -> string: the simplified-text card's norm(t); normAr's folding plus the
  // Quranic marks U+06D6-U+06ED dropped, white-space runs collapsed to one space, trimmed.
  emscripten::function("cardNorm", &arabic::cardNorm);
  // stripTashkeel(text) -> string: U+064B-U+065F, U+0670 and U+0640 removed.
  emscripten::function("stripTashkeel", &arabic::stripTashkeel);
  // cleanAyahText(text, surahNum, idxInSurah) -> string: the ayah as shown under a basmala
  // line; idxInSurah counts from 0, and only index 0 of a surah other than 1 and 9 whose first
  // four words are the basmala loses them (and the space after them).
  emscripten::function("cleanAyahText", &arabic::cleanAyahText);
  // Folded corpora (corpus.hpp), as published by instantiate.js:
  // corpusCreate(fold) -> id: an empty corpus folding with 'normAr' or 'card' (cardNorm); -1 for
  // another name. corpusAdd(id, texts) -> number of texts now in it (texts: an array of strings,
  // each folded once; -1 for an unknown id). corpusFind(id, query, limit) -> array of the
  // ascending indexes of the texts whose folded form contains the folded query, at most limit
  // (an empty folded query matches every text). corpusSize(id) -> count (-1 unknown id).
  // corpusDrop(id) frees it; the id then answers like an unknown one.
  // inflateText(base64, size) -> string: a compressed data set's text (base64 of raw DEFLATE
  // bytes that decode to exactly `size` bytes of UTF-8); throws an Error when it does not.
  emscripten::function("inflateText", &inflateText);
  emscripten::function("corpusCreate", &corpus::create);
  emscripten::function("corpusAdd", &corpus::add);
  emscripten::function("corpusFind", &corpus::find);
  emscripten::function("corpusSize", &corpus::size);
  emscripten::function("corpusDrop", &corpus::drop);
}
