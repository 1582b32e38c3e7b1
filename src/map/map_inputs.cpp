#include "map/map_inputs.h"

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

// What is wrong with the value of a cell that holds a number.
std::optional<std::string> ValueProblem(int row, int column, double v) {
  switch (column) {
    case SourceColumn::kH:
    case SourceColumn::kD:
    case SourceColumn::kW0:
      if (!(v > 0)) return CellName(row, column) + ": должно быть больше 0.";
      break;
    case SourceColumn::kShare:
      if (v < 0) return CellName(row, column) + ": не может быть меньше 0.";
      break;
    default:
      break;
  }
  return std::nullopt;
}

}  // namespace

std::optional<double> NumberIn(std::string_view text, char separator) {
  try {
    return TextToNumber(text, separator);
  } catch (const Error&) {
    return std::nullopt;  // the caller names the field
  }
}

double FieldNumber(std::string_view field, std::string_view text, char separator) {
  const auto v = NumberIn(text, separator);
  if (!v) throw Error(std::string(field) + ": " + Quoted(text) + " — не число.");
  return *v;
}

std::optional<std::string> SourceCellProblem(int row, int column, std::string_view text,
                                             char separator) {
  if (column == SourceColumn::kName) return std::nullopt;
  const auto v = NumberIn(text, separator);
  if (!v) return CellName(row, column) + ": " + Quoted(text) + " — не число.";
  return ValueProblem(row, column, *v);
}

std::string LevelsText(const std::vector<double>& levels, char separator) {
  std::string text;
  for (const double level : levels) {
    if (!text.empty()) text += "; ";
    text += NumberText(level, separator);
  }
  return text;
}

std::vector<double> ParseLevels(std::string_view text, char separator) {
  std::vector<double> levels;
  while (!Trimmed(text).empty()) {
    const std::size_t end = text.find(';');
    const std::string_view item = Trimmed(text.substr(0, end));
    const auto v = NumberIn(item, separator);
    if (!v) throw Error("Уровни изолиний: " + Quoted(item) + " — не число.");
    levels.push_back(*v);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  }
  return levels;
}

void CheckRequest(const MapRequest& r) {
  if (r.sources.empty()) throw Error("Добавьте хотя бы один источник.");
  for (std::size_t k = 0; k < r.sources.size(); ++k) {
    const MapSourceRow& s = r.sources[k];
    const int row = static_cast<int>(k);
    for (const auto& [column, v] : {std::pair{SourceColumn::kH, s.H},
                                    {SourceColumn::kD, s.D},
                                    {SourceColumn::kW0, s.w0},
                                    {SourceColumn::kShare, s.share}})
      if (auto problem = ValueProblem(row, column, v)) throw Error(*problem);
    if (!(s.Tg > r.weather.Tv))
      throw Error(CellName(row, SourceColumn::kTg) +
                  ": газ должен быть теплее воздуха (Tv = " + Number(r.weather.Tv) + " °C).");
  }
  if (!(r.weather.A > 0)) throw Error("Коэффициент стратификации A должен быть больше 0.");
  if (!(r.weather.eta > 0)) throw Error("Коэффициент рельефа η должен быть больше 0.");
  if (!(r.weather.F >= 1 && r.weather.F < 5))
    throw Error("Коэффициент оседания F должен быть не меньше 1 и меньше 5.");
  if (r.wind.speed && !(*r.wind.speed >= 0.5))
    throw Error("Скорость ветра должна быть не меньше " + Number(0.5) + " м/с.");
  if (!(r.wind.uStar >= 0.5))
    throw Error("Скорость u* должна быть не меньше " + Number(0.5) + " м/с.");
  // The scan takes every half metre a second up to u*, each with its own working rows.
  if (!(r.wind.uStar <= kMaxUStar))
    throw Error("Скорость u* должна быть не больше " + Number(kMaxUStar) + " м/с.");
  if (!(r.step > 0)) throw Error("Шаг сетки должен быть больше 0.");
  if (r.levels.empty()) throw Error("Уровни изолиний: список пуст.");
  for (std::size_t k = 0; k < r.levels.size(); ++k) {
    if (!(r.levels[k] > 0)) throw Error("Уровни изолиний должны быть больше 0.");
    if (k > 0 && !(r.levels[k] > r.levels[k - 1]))
      throw Error("Уровни изолиний должны возрастать: " + Number(r.levels[k]) + " стоит после " +
                  Number(r.levels[k - 1]) + ".");
  }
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
