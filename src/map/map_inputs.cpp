#include "map/map_inputs.h"

#include <charconv>
#include <cmath>

#include "core/error.h"
#include "core/numbers.h"

namespace mirtal {

const std::array<const char*, kSourceColumns> kSourceColumnTitles = {
    "Название", "X, м", "Y, м", "H, м", "D, м", "w0, м/с", "Tg, °C", "Доля, %"};

namespace {

std::string Quoted(std::string_view text) { return "«" + std::string(text) + "»"; }

std::string CellName(int row, int column) {
  return "Строка " + std::to_string(row + 1) + ", " + Quoted(kSourceColumnTitles[column]);
}

std::string Number(double v) { return NumberText(v, DecimalSeparator()); }

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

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

bool Within(const Bounds& b, double v) {
  return (b.lowOpen ? v > b.low : v >= b.low) && (b.highOpen ? v < b.high : v <= b.high);
}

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
  return rules[static_cast<int>(field)];
}

// The bounds of the table's numbers, by column; the name's entry is unused.
const std::array<Bounds, kSourceColumns> kCellBounds = {
    Bounds{0, 0},
    Bounds{-kCoordinateLimit, kCoordinateLimit},
    Bounds{-kCoordinateLimit, kCoordinateLimit},
    Bounds{1, 500},
    Bounds{0.01, 50},
    Bounds{0.01, 100},
    Bounds{-60, 2000},
    Bounds{0, 1000},  // a source may stand for several times the site's emission
};

// What is wrong with the value of a cell that holds a number.
std::optional<std::string> CellValueProblem(int row, int column, double v,
                                            const double* airTemperature) {
  const Bounds& b = kCellBounds[column];
  if (!Within(b, v)) return CellName(row, column) + ": должно быть " + RangeText(b) + ".";
  if (!KeepsInFile(v)) return CellName(row, column) + kTooManyDigits;
  if ((column == SourceColumn::kX || column == SourceColumn::kY) && v != 0 &&
      std::fabs(v) < kLeastCoordinate)
    return CellName(row, column) + ": должно быть 0 или по модулю не меньше " +
           Number(kLeastCoordinate) + ".";
  if (column == SourceColumn::kTg && airTemperature && !(v > *airTemperature))
    return CellName(row, column) +
           ": газ должен быть теплее воздуха (Tv = " + Number(*airTemperature) + " °C).";
  return std::nullopt;
}

std::optional<std::string> LevelsValueProblem(const std::vector<double>& levels) {
  if (levels.empty()) return "Уровни изолиний: список пуст.";
  for (std::size_t k = 0; k < levels.size(); ++k) {
    if (!(levels[k] > 0)) return "Уровни изолиний должны быть больше 0.";
    if (!KeepsInFile(levels[k])) return std::string("Уровни изолиний") + kTooManyDigits;
    if (k > 0 && !(levels[k] > levels[k - 1]))
      return "Уровни изолиний должны возрастать: " + Number(levels[k]) + " стоит после " +
             Number(levels[k - 1]) + ".";
  }
  return std::nullopt;
}

}  // namespace

const char* FieldName(MapField field) { return RuleOf(field).name; }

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
  const auto end = std::to_chars(text, text + sizeof text, v, std::chars_format::scientific).ptr;
  int digits = 0;
  for (const char* c = text; c != end && *c != 'e'; ++c) digits += *c >= '0' && *c <= '9';
  return digits <= 15;
}

double FieldNumber(std::string_view field, std::string_view text, char separator) {
  const auto v = NumberIn(text, separator);
  if (!v) throw Error(std::string(field) + ": " + Quoted(text) + " — не число.");
  return *v;
}

std::optional<std::string> FieldValueProblem(MapField field, double v) {
  const FieldRule& rule = RuleOf(field);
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
  return *NumberIn(text, separator);
}

std::optional<std::string> SourceCellProblem(int row, int column, std::string_view text,
                                             char separator, std::optional<double> airTemperature) {
  if (column == SourceColumn::kName) return std::nullopt;
  const auto v = NumberIn(text, separator);
  if (!v) return CellName(row, column) + ": " + Quoted(text) + " — не число.";
  return CellValueProblem(row, column, *v, airTemperature ? &*airTemperature : nullptr);
}

std::string SourceName(std::string_view typed) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!typed.empty() && blank(typed.front())) typed.remove_prefix(1);
  while (!typed.empty() && blank(typed.back())) typed.remove_suffix(1);
  return std::string(typed);
}

double DirectionWithin360(double degrees) {
  if (degrees >= 0 && degrees <= 360) return degrees;
  double within = std::fmod(degrees, 360.0);  // exact
  if (within < 0) within += 360;
  return TextToNumber(NumberText(within, ','), ',');
}

std::string LevelsText(const std::vector<double>& levels, char separator) {
  std::string text;
  for (const double level : levels) {
    if (!text.empty()) text += "; ";
    text += NumberText(level, separator);
  }
  return text;
}

std::optional<std::string> BadLevel(std::string_view text, char separator,
                                    std::vector<double>* levels) {
  levels->clear();
  while (!Trimmed(text).empty()) {
    const std::size_t end = text.find(';');
    const std::string_view item = Trimmed(text.substr(0, end));
    const auto v = NumberIn(item, separator);
    if (!v) return std::string(item);
    levels->push_back(*v);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  }
  return std::nullopt;
}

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

std::optional<std::string> RequestProblem(const MapRequest& r) {
  if (r.sources.empty()) return "Добавьте хотя бы один источник.";
  // The gas is compared with an air temperature that is one.
  const double* air = FieldValueProblem(MapField::kTv, r.weather.Tv) ? nullptr : &r.weather.Tv;
  for (std::size_t k = 0; k < r.sources.size(); ++k) {
    for (int c = SourceColumn::kX; c < kSourceColumns; ++c) {
      const double v = r.sources[k].*kSourceNumbers[c - SourceColumn::kX];
      if (auto problem = CellValueProblem(static_cast<int>(k), c, v, air)) return problem;
    }
  }
  std::vector<std::pair<MapField, double>> fields{{MapField::kTv, r.weather.Tv},
                                                  {MapField::kA, r.weather.A},
                                                  {MapField::kEta, r.weather.eta},
                                                  {MapField::kF, r.weather.F}};
  if (r.wind.direction) fields.emplace_back(MapField::kDirection, *r.wind.direction);
  if (r.wind.speed) fields.emplace_back(MapField::kSpeed, *r.wind.speed);
  fields.emplace_back(MapField::kUStar, r.wind.uStar);
  fields.emplace_back(MapField::kStep, r.step);
  for (const auto& [field, v] : fields)
    if (auto problem = FieldValueProblem(field, v)) return problem;
  return LevelsValueProblem(r.levels);
}

void CheckRequest(const MapRequest& r) {
  if (auto problem = RequestProblem(r)) throw Error(*problem);
}

std::string TooManyNodes(double step, double nodes, char separator) {
  constexpr double kBeyondCounting = 1e15;
  const std::string count = nodes < kBeyondCounting
                                ? NumberText(std::ceil(nodes), separator)
                                : "больше " + NumberText(kBeyondCounting, separator);
  return "Шаг сетки " + NumberText(step, separator) + " м слишком мелкий: узлов было бы " + count +
         ", а допускается не более " + NumberText(kMaxMapNodes, separator) + ".";
}

std::vector<MapSource> EmittingSources(const MapRequest& request, double secondEmission) {
  std::vector<MapSource> sources;
  for (const MapSourceRow& s : request.sources) {
    const double M = s.share / 100 * secondEmission;
    sources.push_back({s.X, s.Y, s.H, s.D, s.w0, s.Tg, M});
  }
  return sources;
}

MapGrid RequestGrid(const MapRequest& request, const std::vector<MapSource>& sources, double pdk,
                    double width, double height, char separator) {
  std::vector<SourcePlume> plumes;
  for (const MapSource& s : sources) plumes.push_back(PlumeOf(s, request.weather));
  double nodes = 0;
  const LowestLine lowest{request.levels.front() * pdk, request.weather, request.wind};
  const auto grid = GridOver(width, height, request.step, plumes, &nodes, &lowest);
  if (!grid) throw Error(TooManyNodes(request.step, nodes, separator));
  return *grid;
}

}  // namespace mirtal
