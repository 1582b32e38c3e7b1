#include "map/map_settings.h"

#include <system_error>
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

struct Entry {
  const char* section;
  std::string key;
  std::string text;
};

std::string Number(double v) { return NumberText(v, kComma); }

std::string SourceText(const MapSourceRow& s) {
  std::string text;
  for (const auto number : kSourceNumbers) text += Number(s.*number) + "; ";
  return text + s.name;
}

std::vector<Entry> EntriesOf(const MapSettings& m) {
  const MapRequest& r = m.request;
  std::vector<Entry> entries{
      {"Plan", "Scale", Number(m.scale)},
      {"Plan", "StarX", Number(m.starX)},
      {"Plan", "StarY", Number(m.starY)},
      {"Map", "Pollutant", IntegerText(m.pollutant)},
      {"Map", "Tv", Number(r.weather.Tv)},
      {"Map", "A", Number(r.weather.A)},
      {"Map", "Eta", Number(r.weather.eta)},
      {"Map", "F", Number(r.weather.F)},
      {"Map", "Direction", r.wind.direction ? Number(*r.wind.direction) : kAllDirections},
      {"Map", "Speed", r.wind.speed ? Number(*r.wind.speed) : kDangerousSpeed},
      {"Map", "UStar", Number(r.wind.uStar)},
      {"Map", "Step", Number(r.step)},
      {"Map", "Levels", LevelsText(r.levels, kComma)},
      {"Sources", "Count", IntegerText(static_cast<std::int64_t>(r.sources.size()))},
  };
  for (std::size_t k = 0; k < r.sources.size(); ++k)
    entries.push_back(
        {"Sources", IntegerText(static_cast<std::int64_t>(k + 1)), SourceText(r.sources[k])});
  return entries;
}

// Reads the file's entries, failing with a note of the first that is absent or damaged.
class Reader {
 public:
  explicit Reader(const std::filesystem::path& path) : file_(path) {}

  std::string Text(const char* section, const std::string& key) const {
    std::string text = file_.Read(section, key);
    if (text.empty()) throw Error("нет записи " + key);
    return text;
  }
  double Number(const char* section, const std::string& key) const {
    return NumberOf(key, Text(section, key));
  }
  std::optional<double> NumberOr(const char* section, const std::string& key,
                                 const char* word) const {
    const std::string text = Text(section, key);
    if (text == word) return std::nullopt;
    return NumberOf(key, text);
  }
  int Integer(const char* section, const std::string& key, int low, int high) const {
    const std::string text = Text(section, key);
    int v = 0;
    try {
      v = TextToInteger(text);
    } catch (const Error&) {
      throw Error("запись " + key + ": «" + text + "» — не целое число");
    }
    if (v < low || v > high) throw Error("запись " + key + ": «" + text + "» вне пределов");
    return v;
  }

  MapSourceRow Source(const std::string& key) const {
    const std::string text = Text("Sources", key);
    std::string_view rest = text;
    MapSourceRow s;
    for (const auto number : kSourceNumbers) {
      const std::size_t end = rest.find(';');
      if (end == std::string_view::npos) throw Error("запись источника " + key + " неполна");
      s.*number = NumberOf(key, rest.substr(0, end));
      rest.remove_prefix(end + 1);
    }
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    s.name = std::string(rest);
    return s;
  }

 private:
  static double NumberOf(const std::string& key, std::string_view text) {
    if (const auto v = NumberIn(text, kComma)) return *v;
    throw Error("запись " + key + ": «" + std::string(text) + "» — не число");
  }

  IniFile file_;
};

MapSettings Read(const std::filesystem::path& path) {
  const Reader in(path);
  MapSettings m;
  MapRequest& r = m.request;
  m.scale = in.Number("Plan", "Scale");
  m.starX = in.Number("Plan", "StarX");
  m.starY = in.Number("Plan", "StarY");
  m.pollutant = in.Integer("Map", "Pollutant", 1, 8);
  r.weather.Tv = in.Number("Map", "Tv");
  r.weather.A = in.Number("Map", "A");
  r.weather.eta = in.Number("Map", "Eta");
  r.weather.F = in.Number("Map", "F");
  r.wind.direction = in.NumberOr("Map", "Direction", kAllDirections);
  r.wind.speed = in.NumberOr("Map", "Speed", kDangerousSpeed);
  r.wind.uStar = in.Number("Map", "UStar");
  r.step = in.Number("Map", "Step");
  try {
    r.levels = ParseLevels(in.Text("Map", "Levels"), kComma);
  } catch (const Error& e) {
    throw Error(std::string("запись Levels: ") + e.what());
  }
  const int count = in.Integer("Sources", "Count", 0, 10000);
  for (int k = 1; k <= count; ++k) r.sources.push_back(in.Source(IntegerText(k)));
  return m;
}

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

void CheckSettings(const MapSettings& settings) {
  if (!(settings.scale > 0)) throw Error("Масштаб плана должен быть больше 0.");
  CheckRequest(settings.request);
}

std::filesystem::path MapSettingsPath() { return ResultsStorePath().parent_path() / "karta.ini"; }

LoadedMapSettings ReadMapSettings(const std::filesystem::path& path, const MapSettings& defaults) {
  const std::string name = path.filename().string();
  std::error_code ec;
  if (!std::filesystem::exists(path, ec))
    return {defaults, "Файла " + name + " нет: взяты значения по умолчанию."};
  try {
    return {Read(path), {}};
  } catch (const Error& e) {
    return {defaults,
            "Файл " + name + " повреждён (" + e.what() + "): взяты значения по умолчанию."};
  }
}

void WriteMapSettings(const std::filesystem::path& path, const MapSettings& settings) {
  IniFile file(path);
  const std::vector<Entry> entries = EntriesOf(settings);
  for (const Entry& e : entries) {
    if (file.Read(e.section, e.key) != e.text) file.Write(e.section, e.key, e.text);
  }
  // Rows of a longer table before stay in the file, emptied, past its count.
  for (std::size_t k = settings.request.sources.size() + 1;; ++k) {
    const std::string key = IntegerText(static_cast<std::int64_t>(k));
    if (file.Read("Sources", key).empty()) break;
    file.Write("Sources", key, "");
  }
}

}  // namespace mirtal
