/*
 * Checks the figures, names and lists a map is asked for with, and builds the calculation's
 * request from them. The limits sit in functions that take plain values; the cell and field checks
 * call them after reading a text, and RequestProblem calls them on a whole MapRequest, so typed
 * and loaded values meet the same limits. Faults travel as optional messages, with At putting the
 * place in front, and CheckRequest, FieldValue, FieldNumber, ParseLevels and SiteRequest throw
 * Error instead. The store's pollutants have to be read beforehand, since emissions and group
 * members are judged by their ПДК. SiteRequest expects a request that has passed the checks.
 */
#include "map/map_inputs.h"

#include <charconv>
#include <algorithm>
#include <cmath>

#include "core/error.h"
#include "core/numbers.h"
#include "store/ini_file.h"
#include "store/results_store.h"

namespace mirtal {

// The order is that of the SourceColumn numbers, because CellName picks the title by the column's
// index.
const std::array<const char*, kSourceColumns> kSourceColumnTitles = {
    "Название", "Вид",     "X, м",     "Y, м",      "H, м",      "D, м",
    "w0, м/с",  "Tg, °C", "Длина, м", "Ширина, м", "Поворот, °"};

const std::array<const char*, kGroupColumns> kGroupColumnTitles = {"Название",
                                                                   "Вещества (номера)"};

const char* const kNothingEmitted =
    "Ни один источник ничего не выбрасывает: введите выбросы, г/с, или возьмите их кнопкой "
    "«Из расчёта выбросов».";

namespace {

std::string Quoted(std::string_view text) { return "«" + std::string(text) + "»"; }

std::string CellName(int row, int column) {
  // Rows are counted from 0 in the code and from 1 in messages: row 0, column 2 reads «Строка 1,
  // «X, м»».
  return "Строка " + std::to_string(row + 1) + ", " + Quoted(kSourceColumnTitles[column]);
}

// Messages write figures with DecimalSeparator(), whichever separator the checked text was read
// with.
std::string Number(double v) { return NumberText(v, DecimalSeparator()); }

// Strips spaces and returns a view into the caller's text, which has to outlive the result. Tabs
// stay, unlike in SourceName.
std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// The leading ": " joins this to a field's name. Faults that At will place skip it with + 2, since
// At adds its own, so the prefix has to stay two bytes long.
constexpr const char* kTooManyDigits = ": в числе больше 15 значащих цифр.";

// The values a field or a column can take: from `low` to `high`, each bound itself in
// unless it is open.
struct Bounds {
  double low;
  double high;
  bool lowOpen = false;
  bool highOpen = false;
  const char* unit = "";  // after the high bound in the messages
};

// A NaN fails whichever comparison is made, so it lies outside any bounds.
bool Within(const Bounds& b, double v) {
  return (b.lowOpen ? v > b.low : v >= b.low) && (b.highOpen ? v < b.high : v <= b.high);
}

// There is wording for one open end but not for two, and no bounds in use here are open at both.
// The grid step, open at 0, reads "больше 0 и не больше 1000 м".
std::string RangeText(const Bounds& b) {
  const std::string low = Number(b.low);
  const std::string high = Number(b.high) + b.unit;
  if (b.lowOpen) return "больше " + low + " и не больше " + high;
  if (b.highOpen) return "не меньше " + low + " и меньше " + high;
  return "от " + low + " до " + high;
}

// The bounds come from the method's range of use: air of a climate, real stacks (the
// tallest stand about 400 m, their mouths under 50 m, their gases under 2000 °C), the
// coefficients of its tables, and winds it has formulas for.
constexpr Bounds kAirTemperature{-60, 60, false, false, " °C"};
constexpr Bounds kWindSpeed{0.5, kMaxUStar, false, false, " м/с"};
constexpr Bounds kStarPixel{0, 10000, false, false, " пикселей"};

struct FieldRule {
  const char* name;
  const char* must;              // "должен" or "должна", by the name's gender
  std::optional<Bounds> bounds;  // none: any number
};

const FieldRule& RuleOf(MapField field) {
  static const FieldRule rules[] = {
      {"Температура воздуха Tv", "должна", kAirTemperature},
      {"Коэффициент стратификации A", "должен", Bounds{100, 300}},
      {"Коэффициент рельефа η", "должен", Bounds{1, 5}},
      // The far axis factor has its two forms below and from 1,5 on; beyond 5 neither holds.
      {"Коэффициент оседания F", "должен", Bounds{1, 5, false, true}},
      {"Направление ветра", "", std::nullopt},  // taken modulo 360
      {"Скорость ветра", "должна", kWindSpeed},
      // The scan takes every half metre a second up to u*, each with its own working rows.
      {"Скорость u*", "должна", kWindSpeed},
      // A step beyond the largest plan's width leaves no node on it; a fine one is bounded
      // by the nodes it makes.
      {"Шаг сетки", "должен", Bounds{0, 1000, true, false, " м"}},
      {"Масштаб плана", "должен", Bounds{0.01, 100, false, false, " м на пиксель"}},
      {"Центр плана x", "должен", kStarPixel},
      {"Центр плана y", "должен", kStarPixel},
  };
  // The enumerator's value is the index, so the rules have to stand in the order of MapField; a
  // field added there needs its row at the same place here.
  return rules[static_cast<int>(field)];
}

// The bounds of the table's numbers, by column and kind: a stack or a vent stands at least a
// metre high, an unorganised source may lie near the ground; a side of an area source
// within the largest plan.
Bounds CellBounds(int column, SourceKind kind) {
  switch (column) {
    case SourceColumn::kH:
      return kind == SourceKind::kArea ? Bounds{0.5, 500} : Bounds{1, 500};
    case SourceColumn::kD:
      return {0.01, 50};
    case SourceColumn::kW0:
      return {0.01, 100};
    case SourceColumn::kTg:
      return {-60, 2000};
    case SourceColumn::kLength:
    case SourceColumn::kWidth:
      return {0, 10000, true, false};
    case SourceColumn::kRotation:
      return {-360, 360};
    // The coordinates X and Y come here. The name and the kind hold no number, and the callers
    // keep them away.
    default:
      return {-kCoordinateLimit, kCoordinateLimit};
  }
}

// A source emits at most this much of a pollutant, g/s, more than the largest stacks; the air
// of a site holds at most this much of one as its background, mg/m³.
constexpr Bounds kEmission{0, 10000};
constexpr Bounds kBackground{0, 1000, false, false, " мг/м³"};

std::string EmissionCell(int row, int pollutant, const StorePollutants& store) {
  return "Строка " + std::to_string(row + 1) + ", " + Quoted(EmissionTitle(store, pollutant));
}

std::string BackgroundCell(int pollutant, const StorePollutants& store) {
  return "Фон, строка " + std::to_string(pollutant) + " (" +
         Quoted(PollutantName(store, pollutant)) + ")";
}

std::string GroupCell(int row, int column) {
  return "Группа " + std::to_string(row + 1) + ", " + Quoted(kGroupColumnTitles[column]);
}

// A fault's message after the place it names.
std::optional<std::string> At(const std::string& place, std::optional<std::string> fault) {
  // Passing "no fault" through lets a caller wrap a check in one condition and return the result
  // as it is.
  if (!fault) return std::nullopt;
  return place + ": " + *fault;
}

std::string NoPollutant(std::string_view item) {
  return Quoted(item) + " — нет такого вещества (номера от 1 до " +
         std::to_string(kPollutantCount) + ").";
}

std::optional<std::string> LevelsValueProblem(const std::vector<double>& levels) {
  // An empty list has to be refused, because SiteRequest takes the first level as the lowest.
  if (levels.empty()) return "Уровни изолиний: список пуст.";
  for (std::size_t k = 0; k < levels.size(); ++k) {
    if (!(levels[k] > 0)) return "Уровни изолиний должны быть больше 0.";
    if (!KeepsInFile(levels[k])) return std::string("Уровни изолиний") + kTooManyDigits;
    // Strictly increasing, so a repeated level is refused too, and the first is certain to be the
    // lowest.
    if (k > 0 && !(levels[k] > levels[k - 1]))
      return "Уровни изолиний должны возрастать: " + Number(levels[k]) + " стоит после " +
             Number(levels[k - 1]) + ".";
  }
  return std::nullopt;
}

}  // namespace

const char* FieldName(MapField field) { return RuleOf(field).name; }

// Turns the Error of a text that is no number into an empty result, which lets the checks try a
// text without handling exceptions.
std::optional<double> NumberIn(std::string_view text, char separator) {
  try {
    return TextToNumber(text, separator);
  } catch (const Error&) {
    return std::nullopt;  // the caller names the field
  }
}

bool KeepsInFile(double v) {
  // The shortest text that reads back as v: with 15 significant digits or fewer, the
  // 15 digits of its file text are those same digits; with more, no 15 digits read as v.
  char text[64];
  // Without a precision, to_chars writes the shortest digits that read back as the same value: 0.1
  // takes one digit, while 0.1 + 0.2 takes 17 and is refused.
  const auto end = std::to_chars(text, text + sizeof text, v, std::chars_format::scientific).ptr;
  int digits = 0;
  // The sign and the point are not counted, and stopping at 'e' keeps the exponent's digits out.
  for (const char* c = text; c != end && *c != 'e'; ++c) digits += *c >= '0' && *c <= '9';
  return digits <= 15;
}

// For a number known by a label alone: it reads the text and applies no range, unlike FieldValue.
double FieldNumber(std::string_view field, std::string_view text, char separator) {
  const auto v = NumberIn(text, separator);
  if (!v) throw Error(std::string(field) + ": " + Quoted(text) + " — не число.");
  return *v;
}

std::optional<std::string> FieldValueProblem(MapField field, double v) {
  const FieldRule& rule = RuleOf(field);
  // The range is tested before the digits, so a value that fails both is reported by its range.
  // The wind direction has no bounds and goes straight to the digit test.
  if (rule.bounds && !Within(*rule.bounds, v))
    return std::string(rule.name) + " " + rule.must + " быть " + RangeText(*rule.bounds) + ".";
  if (!KeepsInFile(v)) return rule.name + std::string(kTooManyDigits);
  return std::nullopt;
}

std::optional<std::string> FieldProblem(MapField field, std::string_view text, char separator) {
  const auto v = NumberIn(text, separator);
  if (!v) return std::string(FieldName(field)) + ": " + Quoted(text) + " — не число.";
  return FieldValueProblem(field, *v);
}

double FieldValue(MapField field, std::string_view text, char separator) {
  if (auto problem = FieldProblem(field, text, separator)) throw Error(*problem);
  // Reading the text again cannot come back empty, since FieldProblem has just read the same text
  // with the same separator.
  return *NumberIn(text, separator);
}

// The message leaves out the place, which the caller adds through At. Passing no air temperature
// skips the comparison with the gas and leaves the other limits in force.
std::optional<std::string> SourceValueFault(int column, double v, SourceKind kind,
                                            std::optional<double> airTemperature) {
  // A figure that this kind of source does not use is not judged, whatever it holds.
  if (!ColumnCounts(column, kind)) return std::nullopt;
  const Bounds b = CellBounds(column, kind);
  if (!Within(b, v)) return "должно быть " + RangeText(b) + ".";
  if (!KeepsInFile(v)) return std::string(kTooManyDigits + 2);
  // Exactly 0 is allowed, but a nonzero coordinate closer to 0 than kLeastCoordinate is refused.
  if ((column == SourceColumn::kX || column == SourceColumn::kY) && v != 0 &&
      std::fabs(v) < kLeastCoordinate)
    return "должно быть 0 или по модулю не меньше " + Number(kLeastCoordinate) + ".";
  // Equal temperatures are refused as well: a gas at 20 °C in air at 20 °C has no overheating and
  // belongs to a cold source.
  if (column == SourceColumn::kTg && airTemperature && !(v > *airTemperature))
    return "газ должен быть теплее воздуха (Tv = " + Number(*airTemperature) +
           " °C); источник без перегрева — «точечный холодный».";
  return std::nullopt;
}

std::optional<std::string> EmissionValueFault(int pollutant, double v,
                                              const StorePollutants& store) {
  if (!Within(kEmission, v)) return "должно быть " + RangeText(kEmission) + ".";
  if (!KeepsInFile(v)) return std::string(kTooManyDigits + 2);
  // A pollutant with an unusable ПДК matters only once it is emitted, so a zero passes. The stored
  // problem has no full stop, which is added here.
  if (v > 0 && !store.pdkProblem[pollutant].empty()) return store.pdkProblem[pollutant] + ".";
  return std::nullopt;
}

std::optional<std::string> BackgroundValueFault(double v) {
  if (!Within(kBackground, v)) return "должно быть " + RangeText(kBackground) + ".";
  if (!KeepsInFile(v)) return std::string(kTooManyDigits + 2);
  return std::nullopt;
}

std::optional<std::string> MembersFault(const std::vector<int>& members,
                                        const StorePollutants& store) {
  if (members.empty()) return "нет ни одного вещества.";
  PerPollutant<bool> seen;
  for (const int p : members) {
    // The range has to be tested before `seen` and the store are indexed with the number.
    if (p < 1 || p > kPollutantCount) return NoPollutant(std::to_string(p));
    if (seen[p]) return "вещество " + std::to_string(p) + " указано дважды.";
    seen[p] = true;
    // Members need a usable ПДК even if no source emits them, because a group's share is a sum of
    // divisions by it.
    if (!store.pdkProblem[p].empty()) return store.pdkProblem[p] + ".";
  }
  return std::nullopt;
}

double AreaCells(const SiteSource& s, double F) {
  MapWeather weather;
  weather.F = F;
  // The emission of 1 is a placeholder, as just the plume's Xm is used here; a quarter of it is
  // the length of the finest cell.
  const double finest = AreaCellPlume(s.H, 1, weather).Xm / 4;
  // A side shorter than a cell still makes one. With cells of 2 m, a rectangle of 100 × 50 m makes
  // 50 × 25 = 1250. The product stays a double, so a huge count does not overflow an integer.
  return std::max(1.0, std::ceil(s.length / finest)) * std::max(1.0, std::ceil(s.width / finest));
}

std::optional<std::string> AreaSizeFault(const SiteSource& s, double F) {
  if (s.kind != SourceKind::kArea) return std::nullopt;
  const double cells = AreaCells(s, F);
  if (cells <= kMostAreaCells) return std::nullopt;
  // From 1e15 on the message gives a bound instead of the count itself.
  const std::string count = cells < 1e15 ? Number(cells) : "больше " + Number(1e15);
  return "источник " + Number(s.length) + " × " + Number(s.width) + " м при H = " + Number(s.H) +
         " м и F = " + Number(F) + " делится на " + count +
         " точечных частей, а допускается не более " + Number(kMostAreaCells) +
         "; разделите его на несколько.";
}

std::optional<std::string> SourceCellProblem(int row, int column, std::string_view text,
                                             char separator, SourceKind kind,
                                             std::optional<double> airTemperature) {
  if (column == SourceColumn::kName) return std::nullopt;
  if (column == SourceColumn::kKind) {
    if (KindNamed(text)) return std::nullopt;
    return CellName(row, column) + ": " + Quoted(text) + " — нет такого вида (" +
           kSourceKindNames[0] + ", " + kSourceKindNames[1] + ", " + kSourceKindNames[2] + ").";
  }
  // The text of a column this kind does not use is not even read, so something left there from
  // another kind raises no complaint.
  if (!ColumnCounts(column, kind)) return std::nullopt;
  const auto v = NumberIn(text, separator);
  if (!v) return CellName(row, column) + ": " + Quoted(text) + " — не число.";
  return At(CellName(row, column), SourceValueFault(column, *v, kind, airTemperature));
}

// X, Y and H count for all kinds. Typed cells and whole requests both ask here, so a new kind or
// column has to be settled in this one place.
bool ColumnCounts(int column, SourceKind kind) {
  switch (column) {
    case SourceColumn::kD:
    case SourceColumn::kW0:
      return kind != SourceKind::kArea;
    case SourceColumn::kTg:
      return kind == SourceKind::kHotPoint;
    case SourceColumn::kLength:
    case SourceColumn::kWidth:
    case SourceColumn::kRotation:
      return kind == SourceKind::kArea;
    default:
      return true;
  }
}

// The name has to match exactly, letter case and spaces included. The place in kSourceKindNames is
// the enumerator's value, so the two orders have to agree.
std::optional<SourceKind> KindNamed(std::string_view name) {
  for (int k = 0; k < kSourceKinds; ++k)
    if (name == kSourceKindNames[static_cast<std::size_t>(k)]) return static_cast<SourceKind>(k);
  return std::nullopt;
}

const char* KindName(SourceKind kind) { return kSourceKindNames[static_cast<std::size_t>(kind)]; }

StorePollutants ReadStorePollutants(const IniFile& store, std::string_view separators) {
  StorePollutants s;
  // The names have to come first, since the messages below call PollutantName on the same
  // structure.
  s.names = ReadPollutantNames(store);
  const std::string file = store.path().filename().string();
  for (int p = 1; p <= kPollutantCount; ++p) {
    const std::string text = ReadEntry(store, kPdkSection, p);
    const std::string what = "ПДК вещества " + Quoted(PollutantName(s, p)) + " в файле " + file;
    std::optional<double> pdk;
    // Separators are tried in the order given, and the first that makes the text a number settles
    // its value.
    for (const char separator : separators)
      if (!pdk) pdk = NumberIn(text, separator);
    if (text.empty()) {
      // A problem is recorded instead of thrown, so a store with one bad ПДК still serves a map
      // that does not use that pollutant. These texts end without a full stop, because the fault
      // functions add it.
      s.pdkProblem[p] = what + " нет";
    } else if (!pdk) {
      s.pdkProblem[p] = what + " — " + Quoted(text) + ", не число";
    } else if (!(*pdk > 0) || !std::isfinite(*pdk)) {
      // Zero, a negative number and infinity end here; `pdk` then keeps its default, so pdkProblem
      // has to be consulted before the figure is used.
      s.pdkProblem[p] = what + " — " + Number(*pdk) + " мг/м³, а должна быть больше 0";
    } else {
      s.pdk[p] = *pdk;
    }
  }
  return s;
}

std::string PollutantName(const StorePollutants& store, int pollutant) {
  const std::string& name = store.names[pollutant];
  return name.empty() ? "вещество " + std::to_string(pollutant) : name;
}

std::string EmissionTitle(const StorePollutants& store, int pollutant) {
  return PollutantName(store, pollutant) + ", г/с";
}

std::optional<std::string> EmissionCellProblem(int row, int pollutant, std::string_view text,
                                               char separator, const StorePollutants& store) {
  const auto v = NumberIn(text, separator);
  if (!v) return EmissionCell(row, pollutant, store) + ": " + Quoted(text) + " — не число.";
  // Reading is done here, while the limits are those RequestProblem applies to the stored
  // emission.
  return At(EmissionCell(row, pollutant, store), EmissionValueFault(pollutant, *v, store));
}

std::optional<std::string> BackgroundCellProblem(int pollutant, std::string_view text,
                                                 char separator, const StorePollutants& store) {
  const auto v = NumberIn(text, separator);
  if (!v) return BackgroundCell(pollutant, store) + ": " + Quoted(text) + " — не число.";
  return At(BackgroundCell(pollutant, store), BackgroundValueFault(*v));
}

std::string MembersText(const std::vector<int>& members) {
  std::string text;
  // The form "1; 3; 4" reads back through MembersIn, for which both the semicolon and the space
  // separate.
  for (const int p : members) text += (text.empty() ? "" : "; ") + std::to_string(p);
  return text;
}

// Splits and reads the numbers but does not judge them: 0, 99 and repeats pass here and are left
// to MembersFault. An empty text gives an empty list and not a failure, and `bad` may be null.
std::optional<std::vector<int>> MembersIn(std::string_view text, std::string* bad) {
  std::vector<int> members;
  const auto apart = [](char c) { return c == ';' || c == ',' || c == ' ' || c == '\t'; };
  std::size_t k = 0;
  while (k < text.size()) {
    if (apart(text[k])) {
      ++k;
      continue;
    }
    std::size_t end = k;
    while (end < text.size() && !apart(text[end])) ++end;
    const std::string_view item = text.substr(k, end - k);
    int v = 0;
    const auto [ptr, ec] = std::from_chars(item.data(), item.data() + item.size(), v);
    // The whole item has to be a number: "3x" stops short of its end, a number too large for int
    // sets the error, and "-3", which from_chars would accept, is caught by its sign.
    if (ec != std::errc() || ptr != item.data() + item.size() || item.front() == '-') {
      if (bad) *bad = std::string(item);
      return std::nullopt;
    }
    members.push_back(v);
    k = end;
  }
  return members;
}

std::optional<std::string> GroupCellProblem(int row, int column, std::string_view text,
                                            const StorePollutants& store) {
  // The name column is free text, so the members are the one thing to check.
  if (column != GroupColumn::kMembers) return std::nullopt;
  std::string bad;
  const auto members = MembersIn(text, &bad);
  if (!members) return GroupCell(row, column) + ": " + NoPollutant(bad);
  return At(GroupCell(row, column), MembersFault(*members, store));
}

// Spaces and tabs go from the ends, while those inside the name stay. The result is a copy,
// independent of the typed text.
std::string SourceName(std::string_view typed) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!typed.empty() && blank(typed.front())) typed.remove_prefix(1);
  while (!typed.empty() && blank(typed.back())) typed.remove_suffix(1);
  return std::string(typed);
}

double DirectionWithin360(double degrees) {
  // Both ends are kept, so 360 stays 360 and does not become 0.
  if (degrees >= 0 && degrees <= 360) return degrees;
  double within = std::fmod(degrees, 360.0);  // exact
  // fmod keeps the sign of its argument: -90 stays -90 and becomes 270, while 725.5 has already
  // become 5.5.
  if (within < 0) within += 360;
  // Going through the number text and back gives the value that the text stands for, without the
  // tail of digits the arithmetic can leave. Both calls have to use the same separator.
  return TextToNumber(NumberText(within, ','), ',');
}

// The semicolon keeps levels apart even where the separator is a comma, and BadLevel splits on it
// when reading the text back.
std::string LevelsText(const std::vector<double>& levels, char separator) {
  std::string text;
  for (const double level : levels) {
    if (!text.empty()) text += "; ";
    text += NumberText(level, separator);
  }
  return text;
}

// Returns the first item that is no number, and nothing when all were read. After a failure
// `levels` holds the items before the bad one.
std::optional<std::string> BadLevel(std::string_view text, char separator,
                                    std::vector<double>* levels) {
  levels->clear();
  while (!Trimmed(text).empty()) {
    const std::size_t end = text.find(';');
    const std::string_view item = Trimmed(text.substr(0, end));
    const auto v = NumberIn(item, separator);
    if (!v) return std::string(item);
    levels->push_back(*v);
    // After the last item the rest is empty and the loop ends. A semicolon at the end does no
    // harm: "0,5; 1;" gives 0.5 and 1.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  }
  return std::nullopt;
}

// Fails on an unreadable item alone; an empty list or a wrong order is left to LevelsProblem or
// RequestProblem.
std::vector<double> ParseLevels(std::string_view text, char separator) {
  std::vector<double> levels;
  if (const auto bad = BadLevel(text, separator, &levels))
    throw Error("Уровни изолиний: " + Quoted(*bad) + " — не число.");
  return levels;
}

std::optional<std::string> LevelsProblem(std::string_view text, char separator) {
  std::vector<double> levels;
  if (const auto bad = BadLevel(text, separator, &levels))
    return "Уровни изолиний: " + Quoted(*bad) + " — не число.";
  return LevelsValueProblem(levels);
}

// Reports the first fault it meets: the sources row by row, then the background, the groups, the
// weather, wind and step, and last the levels.
std::optional<std::string> RequestProblem(const MapRequest& r, const StorePollutants& store) {
  if (r.sources.empty()) return "Добавьте хотя бы один источник.";
  // The gas is compared with an air temperature that is one.
  const std::optional<double> air =
      FieldValueProblem(MapField::kTv, r.weather.Tv) ? std::nullopt
                                                      : std::optional<double>(r.weather.Tv);
  bool emits = false;
  for (std::size_t k = 0; k < r.sources.size(); ++k) {
    const SiteSource& s = r.sources[k];
    const int row = static_cast<int>(k);
    for (int c = SourceColumn::kX; c < kSourceColumns; ++c) {
      // kSourceNumbers holds pointers to the members of SiteSource, beginning with the one for
      // column X, hence the offset. Its order has to follow the columns, or a figure would be
      // judged by another's bounds.
      const double v = s.*kSourceNumbers[c - SourceColumn::kX];
      if (auto problem = At(CellName(row, c), SourceValueFault(c, v, s.kind, air)))
        return problem;
    }
    // The rectangle is weighed with a settling coefficient that is one.
    if (!FieldValueProblem(MapField::kF, r.weather.F))
      if (auto problem = At(CellName(row, SourceColumn::kLength), AreaSizeFault(s, r.weather.F)))
        return problem;
    for (int p = 1; p <= kPollutantCount; ++p) {
      if (auto problem = At(EmissionCell(row, p, store), EmissionValueFault(p, s.M[p], store)))
        return problem;
      // One positive emission anywhere is enough. The total is looked at after the loop, so a
      // fault in a cell is reported before the lack of emissions.
      emits = emits || s.M[p] > 0;
    }
  }
  if (!emits) return kNothingEmitted;
  for (int p = 1; p <= kPollutantCount; ++p)
    if (auto problem = At(BackgroundCell(p, store), BackgroundValueFault(r.background[p])))
      return problem;
  for (std::size_t k = 0; k < r.groups.size(); ++k)
    if (auto problem = At(GroupCell(static_cast<int>(k), GroupColumn::kMembers),
                          MembersFault(r.groups[k].members, store)))
      return problem;
  // The order of this list is the order in which faults are reported.
  std::vector<std::pair<MapField, double>> fields{{MapField::kTv, r.weather.Tv},
                                                  {MapField::kA, r.weather.A},
                                                  {MapField::kEta, r.weather.eta},
                                                  {MapField::kF, r.weather.F}};
  // The direction and the speed are optional in the request, and one that is absent has nothing to
  // check.
  if (r.wind.direction) fields.emplace_back(MapField::kDirection, *r.wind.direction);
  if (r.wind.speed) fields.emplace_back(MapField::kSpeed, *r.wind.speed);
  fields.emplace_back(MapField::kUStar, r.wind.uStar);
  fields.emplace_back(MapField::kStep, r.step);
  for (const auto& [field, v] : fields)
    if (auto problem = FieldValueProblem(field, v)) return problem;
  return LevelsValueProblem(r.levels);
}

void CheckRequest(const MapRequest& r, const StorePollutants& store) {
  if (auto problem = RequestProblem(r, store)) throw Error(*problem);
}

// `nodes` is the count for the least margin as SiteGrid gives it. From 1e15 on the message names
// that bound, as figures of such size say no more.
std::string TooManyNodes(double step, double nodes, char separator) {
  constexpr double kBeyondCounting = 1e15;
  const std::string count = nodes < kBeyondCounting
                                ? NumberText(std::ceil(nodes), separator)
                                : "больше " + NumberText(kBeyondCounting, separator);
  return "Шаг сетки " + NumberText(step, separator) + " м слишком мелкий: узлов было бы " + count +
         ", а допускается не более " + NumberText(kMaxMapNodes, separator) + ".";
}

// Precondition: the request has passed its checks. The first level is taken as the lowest, so an
// empty list would be read out of bounds.
SiteMapRequest SiteRequest(const MapRequest& request, const StorePollutants& store, double width,
                           double height, char separator) {
  SiteMapRequest site;
  site.sources = request.sources;
  site.weather = request.weather;
  site.wind = request.wind;
  site.pdk = store.pdk;
  site.background = request.background;
  site.groups = request.groups;
  // SiteGrid sets this even when it finds no grid, which is how the message below can name the
  // count.
  double nodes = 0;
  // The grid comes last because its margin depends on the sources, weather, wind, ПДК and groups
  // copied above.
  const auto grid =
      SiteGrid(site, width, height, request.step, request.levels.front(), &nodes);
  if (!grid) throw Error(TooManyNodes(request.step, nodes, separator));
  site.grid = *grid;
  return site;
}

}  // namespace mirtal
