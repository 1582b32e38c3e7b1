#include "map/map_settings.h"

#include <cstdint>
#include <limits>
#include <system_error>
#include <unordered_map>
#include <utility>

#include "core/error.h"
#include "core/numbers.h"
#include "dispersion/dispersion.h"
#include "store/ini_file.h"

namespace mirtal {
namespace {

// The file is the same whatever the user's decimal separator, as the shipped files are.
constexpr char kComma = ',';
constexpr const char* kAllDirections = "все";
constexpr const char* kDangerousSpeed = "опасная";
// A notice names this many damaged entries and counts the rest.
constexpr std::size_t kNamedDamage = 3;

std::string Number(double v) { return NumberText(v, kComma); }

std::string SourceText(const MapSourceRow& s) {
  std::string text;
  for (const auto number : kSourceNumbers) text += Number(s.*number) + "; ";
  return text + s.name;
}

std::vector<IniSection> SectionsOf(const MapSettings& m) {
  const MapRequest& r = m.request;
  std::vector<IniSection> sections{
      {"Plan",
       {{"Scale", Number(m.scale)}, {"StarX", Number(m.starX)}, {"StarY", Number(m.starY)}}},
      {"Map",
       {{"Pollutant", IntegerText(m.pollutant)},
        {"Tv", Number(r.weather.Tv)},
        {"A", Number(r.weather.A)},
        {"Eta", Number(r.weather.eta)},
        {"F", Number(r.weather.F)},
        {"Direction", r.wind.direction ? Number(*r.wind.direction) : kAllDirections},
        {"Speed", r.wind.speed ? Number(*r.wind.speed) : kDangerousSpeed},
        {"UStar", Number(r.wind.uStar)},
        {"Step", Number(r.step)},
        {"Levels", LevelsText(r.levels, kComma)}}},
      {"Sources", {{"Count", IntegerText(static_cast<std::int64_t>(r.sources.size()))}}},
  };
  IniEntries& rows = sections.back().entries;
  for (std::size_t k = 0; k < r.sources.size(); ++k)
    rows.emplace_back(IntegerText(static_cast<std::int64_t>(k + 1)), SourceText(r.sources[k]));
  return sections;
}

// An entry as a notice names it: its key, and what it holds in the window's words.
std::string Described(const std::string& key) {
  static const std::unordered_map<std::string, const char*> kWhat = {
      {"Scale", "масштаб плана"},         {"StarX", "центр плана x"},
      {"StarY", "центр плана y"},         {"Pollutant", "вещество"},
      {"Tv", "температура воздуха"},      {"A", "коэффициент стратификации"},
      {"Eta", "коэффициент рельефа"},     {"F", "коэффициент оседания"},
      {"Direction", "направление ветра"}, {"Speed", "скорость ветра"},
      {"UStar", "скорость u*"},           {"Step", "шаг сетки"},
      {"Levels", "уровни изолиний"},      {"Count", "число источников"},
  };
  const auto what = kWhat.find(key);
  if (what == kWhat.end()) return "источника " + key;
  return key + " (" + what->second + ")";
}

// The entries of one section by their keys, with one read of the file. The first of a key
// counts, in whatever case its letters are, as Read finds it; an empty one is absent.
class Section {
 public:
  Section(const IniFile& file, const char* name) {
    for (auto& [key, value] : file.ReadSection(name))
      if (!value.empty()) entries_.emplace(Folded(key), std::move(value));
  }

  const std::string* Find(const std::string& key) const {
    const auto at = entries_.find(Folded(key));
    return at == entries_.end() ? nullptr : &at->second;
  }

 private:
  static std::string Folded(std::string key) {
    for (char& c : key)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return key;
  }

  std::unordered_map<std::string, std::string> entries_;
};

// Reads the file entry by entry over the defaults: each entry that is missing or damaged
// keeps its default, or for a source row is left out, and is noted.
class Loader {
 public:
  Loader(const std::filesystem::path& path, MapSettings defaults)
      : file_(path),
        plan_(file_, "Plan"),
        map_(file_, "Map"),
        sources_(file_, "Sources"),
        m_(std::move(defaults)) {}

  LoadedMapSettings Load(const MapSettings& defaults) {
    MapRequest& r = m_.request;
    Number(plan_, "Scale", &m_.scale);
    Number(plan_, "StarX", &m_.starX);
    Number(plan_, "StarY", &m_.starY);
    Integer(map_, "Pollutant", 1, kPollutants, &m_.pollutant);
    Number(map_, "Tv", &r.weather.Tv);
    Number(map_, "A", &r.weather.A);
    Number(map_, "Eta", &r.weather.eta);
    Number(map_, "F", &r.weather.F);
    NumberOr(map_, "Direction", kAllDirections, &r.wind.direction);
    NumberOr(map_, "Speed", kDangerousSpeed, &r.wind.speed);
    Number(map_, "UStar", &r.wind.uStar);
    Number(map_, "Step", &r.step);
    if (const std::string* text = Text(map_, "Levels")) {
      std::vector<double> levels;
      if (const auto bad = BadLevel(*text, kComma, &levels))
        Damaged("Levels", "«" + *bad + "» — не число");
      else r.levels = std::move(levels);
    }
    Sources(&r.sources);

    const std::string name = file_.path().filename().string();
    if (found_ == 0)
      return {defaults, "Файл " + name + " повреждён (" + problems_.front() +
                            "): взяты значения по умолчанию."};
    if (problems_.empty()) return {std::move(m_), {}};
    std::string listed;
    for (std::size_t k = 0; k < problems_.size() && k < kNamedDamage; ++k)
      listed += (k > 0 ? "; " : "") + problems_[k];
    if (problems_.size() > kNamedDamage)
      listed += " и ещё " + std::to_string(problems_.size() - kNamedDamage);
    const std::string cost = !skipped_ ? "для них взяты значения по умолчанию"
                             : !defaulted_ ? "эти источники пропущены"
                                           : "повреждённые источники пропущены, для остальных "
                                             "записей взяты значения по умолчанию";
    return {std::move(m_), "Файл " + name + " повреждён (" + listed + "): " + cost + "."};
  }

 private:
  static constexpr int kPollutants = 8;

  // The entry's text, or nothing, noted, when it is missing.
  const std::string* Text(const Section& section, const std::string& key) {
    const std::string* text = section.Find(key);
    if (!text) {
      problems_.push_back("нет записи " + Described(key));
      defaulted_ = true;
    } else {
      ++found_;
    }
    return text;
  }

  void Damaged(const std::string& key, const std::string& what) {
    problems_.push_back("запись " + Described(key) + ": " + what);
    defaulted_ = true;
  }

  void Number(const Section& section, const std::string& key, double* into) {
    const std::string* text = Text(section, key);
    if (!text) return;
    if (const auto v = NumberIn(*text, kComma)) *into = *v;
    else Damaged(key, "«" + *text + "» — не число");
  }

  void NumberOr(const Section& section, const std::string& key, const char* word,
                std::optional<double>* into) {
    const std::string* text = Text(section, key);
    if (!text) return;
    if (*text == word) *into = std::nullopt;
    else if (const auto v = NumberIn(*text, kComma)) *into = *v;
    else Damaged(key, "«" + *text + "» — не число");
  }

  // Whether the entry holds a whole number from `low` to `high`; it goes into `into` if so.
  bool Integer(const Section& section, const std::string& key, int low, int high, int* into) {
    const std::string* text = Text(section, key);
    if (!text) return false;
    int v = 0;
    try {
      v = TextToInteger(*text);
    } catch (const Error&) {
      Damaged(key, "«" + *text + "» — не целое число");
      return false;
    }
    if (v < low || v > high) {
      Damaged(key, "«" + *text + "» вне пределов");
      return false;
    }
    *into = v;
    return true;
  }

  // The rows up to the count, or as far as they go when the count is damaged; a damaged
  // row is left out, and when none is left the defaults' sources stay.
  void Sources(std::vector<MapSourceRow>* into) {
    int count = 0;
    const bool counted = Integer(sources_, "Count", 0, std::numeric_limits<int>::max(), &count);
    std::vector<MapSourceRow> rows;
    bool damaged = false;
    for (int k = 1; !counted || k <= count; ++k) {
      const std::string key = IntegerText(k);
      const std::string* text = sources_.Find(key);
      if (!text) {
        if (counted) problems_.push_back("нет записи " + Described(key));
        damaged = damaged || counted;
        break;
      }
      ++found_;
      if (auto row = Row(key, *text)) rows.push_back(std::move(*row));
      else damaged = true;
    }
    if (!rows.empty() || (counted && count == 0)) {
      *into = std::move(rows);
      skipped_ = skipped_ || damaged;
    } else {
      defaulted_ = defaulted_ || damaged;
    }
  }

  std::optional<MapSourceRow> Row(const std::string& key, const std::string& text) {
    std::string_view rest = text;
    MapSourceRow s;
    for (const auto number : kSourceNumbers) {
      const std::size_t end = rest.find(';');
      if (end == std::string_view::npos) {
        problems_.push_back("запись " + Described(key) + " неполна");
        return std::nullopt;
      }
      const std::string item = SourceName(rest.substr(0, end));
      const auto v = NumberIn(item, kComma);
      if (!v) {
        problems_.push_back("запись " + Described(key) + ": «" + item + "» — не число");
        return std::nullopt;
      }
      s.*number = *v;
      rest.remove_prefix(end + 1);
    }
    s.name = SourceName(rest);
    return s;
  }

  IniFile file_;
  Section plan_;
  Section map_;
  Section sources_;
  MapSettings m_;
  std::vector<std::string> problems_;
  int found_ = 0;           // entries that are there, readable or not
  bool defaulted_ = false;  // a setting took its default
  bool skipped_ = false;    // a source row was left out
};

}  // namespace

MapSourceRow SiteSourceRow(std::string name, PlanPoint at, double share) {
  return {std::move(name), at.x, at.y, kSourceHeight, kMouthDiameter, kExitVelocity,
          kGasTemperature, share};
}

MapSettings DefaultMapSettings(double starX, double starY, double pictureHeight) {
  MapSettings m;
  m.starX = starX;
  m.starY = starY;
  const PlanPoint star = PixelOnPlan(starX, starY, pictureHeight, m.scale);
  m.request.sources = {SiteSourceRow("Источник 1", star, 100)};
  m.request.levels = kDefaultLevels;
  return m;
}

std::optional<std::string> SettingsProblem(const MapSettings& settings) {
  if (auto problem = RequestProblem(settings.request)) return problem;
  for (const auto& [field, v] : {std::pair{MapField::kScale, settings.scale},
                                 {MapField::kStarX, settings.starX},
                                 {MapField::kStarY, settings.starY}})
    if (auto problem = FieldValueProblem(field, v)) return problem;
  return std::nullopt;
}

void CheckSettings(const MapSettings& settings) {
  if (auto problem = SettingsProblem(settings)) throw Error(*problem);
}

std::filesystem::path MapSettingsPath() { return ResultsStorePath().parent_path() / "karta.ini"; }

LoadedMapSettings ReadMapSettings(const std::filesystem::path& path, const MapSettings& defaults) {
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) {
    return {defaults, "Файла " + path.filename().string() + " нет: взяты значения по умолчанию."};
  }
  return Loader(path, defaults).Load(defaults);
}

void WriteMapSettings(const std::filesystem::path& path, const MapSettings& settings) {
  IniFile(path).WriteWhole(SectionsOf(settings));
}

}  // namespace mirtal
