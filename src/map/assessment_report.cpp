#include "map/assessment_report.h"

#include <algorithm>
#include <fstream>
#include <random>
#include <system_error>
#include <utility>

#include "core/error.h"
#include "core/file.h"
#include "core/numbers.h"
#include "map/map_calculation.h"
#include "map/map_inputs.h"
#include "map/map_workbook.h"

namespace mirtal {
namespace {

namespace fs = std::filesystem;

// The largest sources a point's row names; the rest are summed.
constexpr std::size_t kNamedSources = 5;

// The source table's numbers from X on, as the report's columns name them.
constexpr std::array<std::pair<const char*, const char*>, kSourceColumns - SourceColumn::kX>
    kSourceNumberColumns = {{{"X", "м"},
                             {"Y", "м"},
                             {"H", "м"},
                             {"D", "м"},
                             {"w0", "м/с"},
                             {"Tg", "°C"},
                             {"Длина", "м"},
                             {"Ширина", "м"},
                             {"Поворот", "°"}}};

std::string SourceLabel(const SiteMapRequest& request, std::size_t k) {
  const std::string& name = request.sources[k].name;
  return name.empty() ? "Источник " + std::to_string(k + 1) : name;
}

ReportCell Number(double v) { return v; }
ReportCell Text(std::string v) { return v; }

ReportTable SourcesTable(const SiteMapRequest& request, const SiteMap& map,
                         const StorePollutants& store) {
  ReportTable t{"Источники", "Источники выбросов и их параметры"};
  t.columns = {{"№", "", 0}, {"Название"}, {"Вид"}};
  for (const auto& [name, unit] : kSourceNumberColumns) t.columns.push_back({name, unit});
  for (const PollutantField& f : map.pollutants)
    t.columns.push_back({"M " + PollutantName(store, f.pollutant), "г/с"});
  for (std::size_t k = 0; k < request.sources.size(); ++k) {
    const SiteSource& s = request.sources[k];
    std::vector<ReportCell> row{Number(static_cast<double>(k + 1)), Text(SourceLabel(request, k)),
                                Text(KindName(s.kind))};
    for (std::size_t c = 0; c < kSourceNumbers.size(); ++c) {
      const int column = static_cast<int>(c) + SourceColumn::kX;
      row.push_back(ColumnCounts(column, s.kind) ? Number(s.*kSourceNumbers[c]) : ReportCell{});
    }
    for (const PollutantField& f : map.pollutants) row.push_back(Number(s.M[f.pollutant]));
    t.rows.push_back(std::move(row));
  }
  return t;
}

ReportTable WeatherTable(const MapSettings& settings, const SiteMapRequest& request,
                         const SiteMap& map, const StorePollutants& store) {
  ReportTable t{"Погода и ветер", "Метеорологические характеристики и перебор ветров"};
  t.columns = {{"Показатель"}, {"Значение"}, {"Единицы"}};
  const auto add = [&](const char* what, ReportCell value, const char* unit) {
    t.rows.push_back({Text(what), std::move(value), Text(unit)});
  };
  const MapWeather& w = request.weather;
  add("Температура воздуха Tv", Number(w.Tv), "°C");
  add("Коэффициент стратификации A", Number(w.A), "");
  add("Коэффициент рельефа η", Number(w.eta), "");
  add("Коэффициент оседания F", Number(w.F), "");
  add("Направление ветра", request.wind.direction ? Number(*request.wind.direction)
                                                  : Text("все, через 1° и на каждый источник"),
      request.wind.direction ? "°" : "");
  add("Скорость ветра", request.wind.speed ? Number(*request.wind.speed) : Text("опасная"),
      request.wind.speed ? "м/с" : "");
  add("Наибольшая скорость перебора u*", Number(request.wind.uStar), "м/с");
  std::string speeds;
  for (const double u : map.speeds) speeds += (speeds.empty() ? "" : "; ") + NumberText(u, ',');
  add("Перебранные скорости", Text(speeds), "м/с");
  add("Шаг сетки", Number(request.grid.step), "м");
  add("Узлов сетки", Number(static_cast<double>(request.grid.Nodes())), "");
  add("Шаг точек на границе СЗЗ", Number(settings.places.boundarySpacing), "м");
  for (const PollutantField& f : map.pollutants)
    if (f.background > 0)
      add(("Фон: " + PollutantName(store, f.pollutant)).c_str(), Number(f.background), "мг/м³");
  return t;
}

// A field's name, ПДК and concentration columns are the same in the maxima and points tables.
ReportTable MaximaTable(const SiteMapRequest& request, const SiteMap& map,
                        const StorePollutants& store) {
  ReportTable t{"Максимумы", "Наибольшие приземные концентрации на сетке"};
  t.columns = {{"Вещество или группа"},  {"ПДК", "мг/м³"},          {"C", "мг/м³"},
               {"Доля ПДК без фона"},   {"Доля ПДК с фоном"},     {"X", "м", 1},
               {"Y", "м", 1},           {"Направление ветра", "°", 1}, {"Скорость ветра", "м/с", 2}};
  for (const MapFieldRef field : FieldsOf(map)) {
    const FieldFacts f = FactsOf(map, request, store, field);
    const FieldMaximum& m = f.maximum;
    t.rows.push_back({Text(f.name), f.group ? ReportCell{} : Number(f.pdk),
                      f.group ? ReportCell{} : Number(m.value), Number(m.share),
                      Number(m.shareWithBackground), Number(m.x), Number(m.y),
                      Number(m.direction), Number(m.speed)});
  }
  return t;
}

ReportTable PointsTable(const AssessmentReport& r) {
  ReportTable t{"Точки", "Концентрации в расчётных точках и вклады источников"};
  t.columns = {{"Точка"}, {"Вид"}, {"X", "м", 1}, {"Y", "м", 1}, {"Вне сетки"},
               {"Вещество или группа"}, {"C", "мг/м³"}, {"Доля ПДК без фона"},
               {"Доля ПДК с фоном"}, {"Направление ветра", "°", 1}, {"Скорость ветра", "м/с", 2}};
  for (std::size_t k = 1; k <= kNamedSources; ++k) {
    t.columns.push_back({"Источник " + std::to_string(k) + ", №", "", 0});
    t.columns.push_back({"Вклад " + std::to_string(k), "%", 1});
  }
  t.columns.push_back({"Остальные", "%", 1});
  for (const PointResult& p : r.results) {
    for (std::size_t f = 0; f < p.fields.size(); ++f) {
      const PointFigure& figure = p.fields[f];
      const bool group = f >= r.map->pollutants.size();
      std::vector<ReportCell> row{Text(p.point.name),
                                  Text(kPointKindNames[static_cast<int>(p.point.kind)]),
                                  Number(p.point.x),
                                  Number(p.point.y),
                                  p.outsideGrid ? Text("да") : ReportCell{},
                                  Text(r.fieldNames[f]),
                                  group ? ReportCell{} : Number(figure.value),
                                  Number(figure.share),
                                  Number(figure.shareWithBackground),
                                  Number(figure.direction),
                                  Number(figure.speed)};
      double rest = 0;
      for (std::size_t k = 0; k < figure.sources.size(); ++k)
        if (k >= kNamedSources) rest += figure.sources[k].percent;
      for (std::size_t k = 0; k < kNamedSources; ++k) {
        if (k < figure.sources.size()) {
          row.push_back(Number(static_cast<double>(figure.sources[k].source + 1)));
          row.push_back(Number(figure.sources[k].percent));
        } else {
          row.insert(row.end(), 2, ReportCell{});
        }
      }
      row.push_back(figure.sources.size() > kNamedSources ? Number(rest) : ReportCell{});
      t.rows.push_back(std::move(row));
    }
  }
  return t;
}

const char* ZoneWord(PointKind kind) {
  return kind == PointKind::kSzzBoundary ? "граница СЗЗ" : "жилая зона";
}

ReportTable VerdictTable(const AssessmentReport& r) {
  ReportTable t{"Заключение", "Заключение: граница СЗЗ и жилая зона"};
  t.columns = {{"Зона"}, {"Вещество или группа"}, {"Наибольшая доля ПДК с фоном"},
               {"Точка"}, {"X", "м", 1}, {"Y", "м", 1}, {"Не более 1 ПДК"}};
  for (const ZoneVerdict& v : r.verdicts) {
    const MapPoint& p = r.results[v.point].point;
    t.rows.push_back({Text(ZoneWord(v.kind)), Text(r.fieldNames[v.field]),
                      Number(v.shareWithBackground), Text(p.name), Number(p.x), Number(p.y),
                      Text(v.withinLimit ? "да" : "нет")});
  }
  return t;
}

// A text field of the CSV, in quotes where it holds the separator, a quote or a line end.
std::string CsvText(const std::string& text) {
  if (text.find_first_of(";\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (const char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

std::string CsvCell(const ReportCell& cell) {
  if (const auto* v = std::get_if<double>(&cell)) return NumberText(*v, ',');
  if (const auto* s = std::get_if<std::string>(&cell)) return CsvText(*s);
  return {};
}

std::string Unable(const fs::path& folder) {
  std::error_code ec;
  return "Unable to write to " + PathUtf8(fs::absolute(folder, ec)) + ".";
}

std::string Suffix() {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::random_device random;
  std::string s;
  for (int k = 0; k < 6; ++k) s += kDigits[random() % 16];
  return s;
}

}  // namespace

AssessmentReport MakeAssessmentReport(const MapSettings& settings, const SiteMapRequest& request,
                                      const SiteMap& map, const StorePollutants& store,
                                      const ReportDetails& details, std::string date,
                                      unsigned threads) {
  if (const auto problem = PlacesProblem(settings.places)) throw Error(*problem);
  AssessmentReport r;
  r.details = details;
  r.date = std::move(date);
  r.settings = &settings;
  r.request = &request;
  r.map = &map;
  r.points = CalculationPoints(settings.places);
  r.results = ComputePointResults(request, map, r.points, threads);
  r.verdicts = Verdicts(r.results);
  for (const MapFieldRef field : FieldsOf(map))
    r.fieldNames.push_back(FactsOf(map, request, store, field).name);
  r.tables = {SourcesTable(request, map, store), WeatherTable(settings, request, map, store),
              MaximaTable(request, map, store), PointsTable(r), VerdictTable(r)};
  return r;
}

std::string TableCsv(const ReportTable& table) {
  std::string csv = "\xEF\xBB\xBF";
  const auto line = [&](const std::vector<std::string>& fields) {
    for (std::size_t k = 0; k < fields.size(); ++k) csv += (k ? ";" : "") + fields[k];
    csv += "\r\n";
  };
  std::vector<std::string> fields;
  for (const ReportColumn& c : table.columns) fields.push_back(CsvText(HeaderText(c)));
  line(fields);
  for (const auto& row : table.rows) {
    fields.clear();
    for (const ReportCell& cell : row) fields.push_back(CsvCell(cell));
    line(fields);
  }
  return csv;
}

std::string PointsCsv(const AssessmentReport& report) {
  for (const ReportTable& t : report.tables)
    if (t.sheet == "Точки") return TableCsv(t);
  return TableCsv(PointsTable(report));
}

std::vector<std::string> VerdictLines(const AssessmentReport& r) {
  std::vector<std::string> lines;
  for (const ZoneVerdict& v : r.verdicts) {
    const MapPoint& p = r.results[v.point].point;
    lines.push_back(std::string(ZoneWord(v.kind)) + "; " + r.fieldNames[v.field] +
                    "; наибольшая доля ПДК с фоном " + NumberText(v.shareWithBackground, ',') +
                    " в точке «" + p.name + "» (x = " + NumberText(p.x, ',') + " м, y = " +
                    NumberText(p.y, ',') + " м); " +
                    (v.withinLimit ? "не более 1 ПДК" : "больше 1 ПДК"));
  }
  return lines;
}

fs::path ReportPdfPath(const fs::path& folder, const std::string& stem) {
  return folder / PathFromUtf8(stem + ".pdf");
}
fs::path ReportWorkbookPath(const fs::path& folder, const std::string& stem) {
  return folder / PathFromUtf8(stem + ".xlsx");
}
fs::path ReportPointsCsvPath(const fs::path& folder, const std::string& stem) {
  return folder / PathFromUtf8(stem + "-tochki.csv");
}

void WriteAssessmentReport(const fs::path& folder, const std::string& stem,
                           const AssessmentReport& report, const ReportPdfWriter& pdf) {
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) throw Error(Unable(folder));
  const std::array<fs::path, 3> targets = {ReportPdfPath(folder, stem),
                                           ReportWorkbookPath(folder, stem),
                                           ReportPointsCsvPath(folder, stem)};
  // Each file is made under a name of its own beside its target, and the three take their
  // names only once all are whole.
  const std::string suffix = ".tmp-" + Suffix();
  std::array<fs::path, 3> made;
  for (std::size_t k = 0; k < targets.size(); ++k)
    made[k] = folder / PathFromUtf8("." + PathUtf8(targets[k].filename()) + suffix);
  std::vector<fs::path> renamed;
  try {
    if (!pdf) throw Error("no PDF writer");
    pdf(made[0], report);
    if (!fs::is_regular_file(made[0], ec)) throw Error("no PDF");
    WriteWorkbook(made[1], report.tables);
    {
      const std::string bytes = PointsCsv(report);
      std::ofstream file(made[2], std::ios::binary | std::ios::trunc);
      file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
      file.close();
      if (!file) throw Error("no CSV");
    }
    for (std::size_t k = 0; k < targets.size(); ++k) {
      fs::rename(made[k], targets[k]);
      renamed.push_back(targets[k]);
    }
  } catch (const std::exception&) {
    for (const fs::path& p : made) fs::remove(p, ec);
    for (const fs::path& p : renamed) fs::remove(p, ec);
    throw Error(Unable(folder));
  }
}

}  // namespace mirtal
