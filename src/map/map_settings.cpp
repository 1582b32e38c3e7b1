/*
 * Turns the map's settings into the sections of an ini file and back. Writing goes through
 * SectionsOf, which lists the sections in order. Reading goes through Loader, which takes in the
 * whole file, indexes its sections by name and then lays the entries over a copy of the defaults.
 * One Loader serves two readings: without a store it gathers damage into one notice and goes on,
 * with a store it throws at the first fault. The order of steps in Load matters, since sources
 * start from the star's place and the air temperature, and the shown group is checked against the
 * groups read.
 */
#include "map/map_settings.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <system_error>
#include <unordered_map>
#include <utility>

#include "core/error.h"
#include "core/numbers.h"
#include "dispersion/dispersion.h"
#include "isolines/isolines.h"
#include "map/pass_sources.h"
#include "store/ini_file.h"

namespace mirtal {
namespace {

// The file is the same whatever the user's decimal separator, as the shipped files are.
constexpr char kComma = ',';
// This word and the next stand in the file for a value that is not set. They are written by
// SectionsOf and compared exactly in NumberOr, so files already saved depend on their spelling.
constexpr const char* kAllDirections = "все";
constexpr const char* kDangerousSpeed = "опасная";
// A notice names this many damaged entries and counts the rest.
constexpr std::size_t kNamedDamage = 3;
// A plan picture's side in pixels, at most.
constexpr int kLargestPlan = 100000;

// Loader has a method of the same name that hides this one, so code inside that class calls
// NumberText directly.
std::string Number(double v) { return NumberText(v, kComma); }
std::string Integer(std::int64_t v) { return IntegerText(v); }

// The section names are built here for both writing and reading, with `k` counted from 1. Those of
// the lists are also handed to Loader::List as functions, so they keep one signature.
std::string SourceSection(std::size_t k) { return "Source " + Integer(static_cast<std::int64_t>(k)); }
std::string GroupSection(std::size_t k) { return "Group " + Integer(static_cast<std::int64_t>(k)); }
std::string EmissionKey(int p) { return "M" + Integer(p); }
std::string PointSection(std::size_t k) { return "Point " + Integer(static_cast<std::int64_t>(k)); }
std::string ZoneSection(std::size_t k) { return "Zone " + Integer(static_cast<std::int64_t>(k)); }
// An axis with the vertex's number from 1: "X1", "Y1", "X2" and so on.
std::string VertexKey(const char* axis, std::size_t k) {
  return axis + Integer(static_cast<std::int64_t>(k));
}
// The report dialog's lines by their keys.
constexpr std::array<std::pair<const char*, std::string ReportDetails::*>, 4> kReportKeys = {{
    {"Site", &ReportDetails::site},
    {"Address", &ReportDetails::address},
    {"Organisation", &ReportDetails::organisation},
    {"Author", &ReportDetails::author},
}};

// A source's keys for its numbers, in the order of the table's columns from X on.
constexpr std::array<const char*, kSourceColumns - SourceColumn::kX> kSourceKeys = {
    "X", "Y", "H", "D", "W0", "Tg", "Length", "Width", "Rotation"};

IniSection SourceSectionOf(std::size_t k, const SiteSource& s) {
  IniSection section{SourceSection(k), {{"Name", s.name}, {"Kind", KindName(s.kind)}}};
  // kSourceKeys and kSourceNumbers run in parallel, so a new number goes at the same place in
  // both. The numbers are written whatever the source's kind, and a stack keeps its length and
  // width through the file.
  for (std::size_t c = 0; c < kSourceKeys.size(); ++c)
    section.entries.emplace_back(kSourceKeys[c], Number(s.*kSourceNumbers[c]));
  // Most sources emit a few of the pollutants: the others are left out, as 0.
  for (int p = 1; p <= kPollutantCount; ++p)
    if (s.M[p] != 0) section.entries.emplace_back(EmissionKey(p), Number(s.M[p]));
  return section;
}

std::vector<IniSection> SectionsOf(const MapSettings& m) {
  const MapRequest& r = m.request;
  // The lists write their Count ahead of their numbered sections. Reading uses it to tell a
  // section that has been lost from the end of the list.
  std::vector<IniSection> sections{
      {"Plan",
       {{"Scale", Number(m.scale)},
        {"StarX", Number(m.starX)},
        {"StarY", Number(m.starY)},
        {"Width", Integer(m.planWidth)},
        {"Height", Integer(m.planHeight)}}},
      {"Map",
       {{"Pollutant", Integer(m.pollutant)},
        {"Group", Integer(m.group)},
        {"Tv", Number(r.weather.Tv)},
        {"A", Number(r.weather.A)},
        {"Eta", Number(r.weather.eta)},
        {"F", Number(r.weather.F)},
        {"Direction", r.wind.direction ? Number(*r.wind.direction) : kAllDirections},
        {"Speed", r.wind.speed ? Number(*r.wind.speed) : kDangerousSpeed},
        {"UStar", Number(r.wind.uStar)},
        {"Step", Number(r.step)},
        {"Levels", LevelsText(r.levels, kComma)}}},
      {"Background", {}},
  };
  // Relies on [Background] being the last section of the list above; another one put after it
  // would receive these entries. Zeros are written here too, unlike a source's emissions.
  for (int p = 1; p <= kPollutantCount; ++p)
    sections.back().entries.emplace_back(Integer(p), Number(r.background[p]));
  sections.push_back(
      {"Sources", {{"Count", Integer(static_cast<std::int64_t>(r.sources.size()))}}});
  for (std::size_t k = 0; k < r.sources.size(); ++k)
    sections.push_back(SourceSectionOf(k + 1, r.sources[k]));
  sections.push_back({"Groups", {{"Count", Integer(static_cast<std::int64_t>(r.groups.size()))}}});
  for (std::size_t k = 0; k < r.groups.size(); ++k)
    sections.push_back({GroupSection(k + 1),
                        {{"Name", r.groups[k].name}, {"Members", MembersText(r.groups[k].members)}}});
  const AssessmentPlaces& places = m.places;
  sections.push_back(
      {"Points", {{"Count", Integer(static_cast<std::int64_t>(places.points.size()))}}});
  for (std::size_t k = 0; k < places.points.size(); ++k) {
    const MapPoint& p = places.points[k];
    sections.push_back({PointSection(k + 1),
                        {{"Name", p.name},
                         {"Kind", kPointKindNames[static_cast<int>(p.kind)]},
                         {"X", Number(p.x)},
                         {"Y", Number(p.y)}}});
  }
  sections.push_back({"Zones",
                      {{"Count", Integer(static_cast<std::int64_t>(places.zones.size()))},
                       {"Spacing", Number(places.boundarySpacing)}}});
  for (std::size_t k = 0; k < places.zones.size(); ++k) {
    const MapZone& z = places.zones[k];
    IniSection section{ZoneSection(k + 1),
                       {{"Name", z.name},
                        {"Kind", kZoneKindNames[static_cast<int>(z.kind)]},
                        {"Count", Integer(static_cast<std::int64_t>(z.vertices.size()))}}};
    // Vertices are kept in their order, X and Y side by side, since the numbers in the keys are
    // what restores the outline.
    for (std::size_t v = 0; v < z.vertices.size(); ++v) {
      section.entries.emplace_back(VertexKey("X", v + 1), Number(z.vertices[v].x));
      section.entries.emplace_back(VertexKey("Y", v + 1), Number(z.vertices[v].y));
    }
    sections.push_back(std::move(section));
  }
  // Left empty for a moment: the loop below fills the last section, which has to be this one.
  sections.push_back({"Report", {}});
  for (const auto& [key, field] : kReportKeys)
    sections.back().entries.emplace_back(key, m.report.*field);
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
      {"Width", "ширина плана"},          {"Height", "высота плана"},
      {"Group", "группа суммации"},
  };
  // A key outside the table is taken for a row of the form with shares, whose keys are the
  // sources' numbers: "5" becomes "источника 5". Callers with other such keys give Damaged a
  // description of their own.
  const auto what = kWhat.find(key);
  if (what == kWhat.end()) return "источника " + key;
  return key + " (" + what->second + ")";
}

// A line that a person wrote for people: a key that begins with ";".
bool Comment(const IniLine& line) { return line.key.starts_with(';'); }

// Changes the Latin capitals alone. The bytes of Cyrillic letters in UTF-8 pass through untouched,
// and the locale plays no part.
std::string Folded(std::string key) {
  for (char& c : key)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return key;
}

// The entries of one section by their keys. The first of a key counts, in whatever case its
// letters are, as Read finds it; an empty one is absent.
class Section {
 public:
  Section() = default;
  // Keeps pointers to the section and its lines without copying them, so it may be used only while
  // the list of sections it came from stays unchanged.
  explicit Section(const IniLinedSection* section) : section_(section) {
    if (!section) return;
    // emplace leaves an earlier entry in place, which is how the first one wins. Empty values are
    // passed over before that, so "Tv=" followed by "Tv=20" gives 20.
    for (const IniLine& line : section->entries)
      if (!line.value.empty() && !Comment(line)) entries_.emplace(Folded(line.key), &line);
  }

  const IniLine* Find(const std::string& key) const {
    const auto at = entries_.find(Folded(key));
    return at == entries_.end() ? nullptr : at->second;
  }
  const IniLinedSection* Lines() const { return section_; }
  // Tells whether the section is in the file, even if it has no usable entry. A missing section
  // can still be searched and finds nothing.
  explicit operator bool() const { return section_ != nullptr; }

 private:
  const IniLinedSection* section_ = nullptr;
  std::unordered_map<std::string, const IniLine*> entries_;
};

// Reads the file over the defaults, all of it at once. The window's reading notes each
// entry that is damaged, which keeps its default, or for a source or a group whose section
// is missing leaves it out; the command's fails at the first.
class Loader {
 public:
  Loader(const std::filesystem::path& path, MapSettings defaults, const PollutantValues& second,
         const StorePollutants* strict)
      : file_(path.filename().string()),
        sections_(IniFile(path).ReadAll()),
        second_(second),
        strict_(strict),
        m_(std::move(defaults)) {
    // Of two sections with the same name the first is kept. The map holds pointers into
    // `sections_`, which therefore must not change from here on.
    for (const IniLinedSection& s : sections_) byName_.emplace(Folded(s.name), &s);
    plan_ = SectionNamed("Plan");
    map_ = SectionNamed("Map");
    sources_ = SectionNamed("Sources");
  }

  // The defaults are passed again because the copy in `m_` is changed along the way, and a file
  // that gives nothing needs them whole.
  LoadedMapSettings Load(const MapSettings& defaults) {
    MapRequest& r = m_.request;
    if (strict_) RefuseUnknown();
    // The scale, the star and the plan's height come before the sources: a source without
    // coordinates is put at the star, and the star's place on the plan is worked out from these
    // values.
    Number(plan_, "Scale", &m_.scale, MapField::kScale);
    Number(plan_, "StarX", &m_.starX, MapField::kStarX);
    Number(plan_, "StarY", &m_.starY, MapField::kStarY);
    // A missing Width or Height passes without a notice, while a missing scale or star is noted.
    Whole(plan_, "Width", 1, kLargestPlan, &m_.planWidth, false);
    Whole(plan_, "Height", 1, kLargestPlan, &m_.planHeight, false);
    Whole(map_, "Pollutant", 1, kPollutantCount, &m_.pollutant, true);
    Number(map_, "Tv", &r.weather.Tv, MapField::kTv);
    Number(map_, "A", &r.weather.A, MapField::kA);
    Number(map_, "Eta", &r.weather.eta, MapField::kEta);
    Number(map_, "F", &r.weather.F, MapField::kF);
    NumberOr(map_, "Direction", kAllDirections, &r.wind.direction, MapField::kDirection);
    NumberOr(map_, "Speed", kDangerousSpeed, &r.wind.speed, MapField::kSpeed);
    Number(map_, "UStar", &r.wind.uStar, MapField::kUStar);
    Number(map_, "Step", &r.step, MapField::kStep);
    // Three outcomes: an item that is not a number is damage; a list of numbers that breaks the
    // rules for levels stops the strict reading; the window's reading takes such a list as it
    // stands.
    if (const IniLine* line = Text(map_, "Levels", true)) {
      std::vector<double> levels;
      if (const auto bad = BadLevel(line->value, kComma, &levels)) {
        Damaged(map_, *line, "«" + *bad + "» — не число");
      } else if (const auto problem = LevelsProblem(line->value, kComma); problem && strict_) {
        Fail(map_, *line, *problem);
      } else {
        r.levels = std::move(levels);
      }
    }
    Background(&r.background);
    // Both forms of [Sources] end in the same list of sources. The caller learns from
    // `fromShares_` that the emissions were worked out from shares.
    if (SharesForm()) {
      fromShares_ = true;
      ShareRows(&r.sources);
    } else {
      Sources(&r.sources);
    }
    Groups(&r.groups);
    // The group shown is one of those there are.
    const int groups = static_cast<int>(r.groups.size());
    // Read after the groups because their number is the upper bound. With two groups, 0 to 2 are
    // accepted, and 3 is damage that leaves the default.
    Whole(map_, "Group", 0, groups, &m_.group, false);
    Points(&m_.places.points);
    Zones(&m_.places);
    Report(&m_.report);

    // Not one expected entry was found, so the untouched defaults are returned and the notice
    // gives the first problem alone. Sections without a readable entry may have put items into
    // `m_`; these are dropped with it.
    if (found_ == 0 && !problems_.empty())
      return {defaults,
              "Файл " + file_ + " повреждён (" + problems_.front() + "): взяты значения по умолчанию.",
              false};
    if (problems_.empty()) return {std::move(m_), {}, fromShares_};
    std::string listed;
    // With five problems, three are named and the notice ends the list with "и ещё 2".
    for (std::size_t k = 0; k < problems_.size() && k < kNamedDamage; ++k)
      listed += (k > 0 ? "; " : "") + problems_[k];
    if (problems_.size() > kNamedDamage)
      listed += " и ещё " + std::to_string(problems_.size() - kNamedDamage);
    // The two flags are independent: a section can be left out while an entry elsewhere takes its
    // default. Each combination gets its own wording, so the notice tells what the damage cost.
    const std::string cost = !skipped_ ? "для них взяты значения по умолчанию"
                             : !defaulted_ ? "эти источники пропущены"
                                           : "повреждённые источники пропущены, для остальных "
                                             "записей взяты значения по умолчанию";
    return {std::move(m_), "Файл " + file_ + " повреждён (" + listed + "): " + cost + ".",
            fromShares_};
  }

 private:
  // Builds a new index of the section at each call. A missing section gives an empty Section and
  // no error, so callers test it where that matters.
  Section SectionNamed(const std::string& name) const {
    const auto at = byName_.find(Folded(name));
    return Section(at == byName_.end() ? nullptr : at->second);
  }

  // Where an entry stands, as the command's messages name it.
  std::string Where(const Section& section, const IniLine& line) const {
    return file_ + ", строка " + std::to_string(line.line) + ", [" + section.Lines()->name +
           "] " + line.key;
  }

  [[noreturn]] void Fail(const Section& section, const IniLine& line,
                         const std::string& what) const {
    // Some of the messages passed in end with a full stop of their own, which is not doubled.
    throw Error(Where(section, line) + ": " + what + (what.ends_with('.') ? "" : "."));
  }

  // The command takes no section and no key that the map does not know: a slip in a name
  // would be a setting silently left at its default.
  void RefuseUnknown() const {
    // The names here are in small letters, as Folded returns them, while the keys are folded when
    // compared. A new setting has to be added here as well as to SectionsOf and Load, or the
    // strict reading refuses the files that the program itself writes.
    static const std::unordered_map<std::string, std::vector<std::string>> kKeys = {
        {"plan", {"Scale", "StarX", "StarY", "Width", "Height"}},
        {"map",
         {"Pollutant", "Group", "Tv", "A", "Eta", "F", "Direction", "Speed", "UStar", "Step",
          "Levels"}},
        {"background", {"1", "2", "3", "4", "5", "6", "7", "8"}},
        {"groups", {"Count"}},
        {"points", {"Count"}},
        {"zones", {"Count", "Spacing"}},
        {"report", {"Site", "Address", "Organisation", "Author"}},
    };
    std::vector<std::string> sourceKeys{"Name", "Kind"};
    for (const char* key : kSourceKeys) sourceKeys.emplace_back(key);
    for (int p = 1; p <= kPollutantCount; ++p) sourceKeys.push_back(EmissionKey(p));
    for (const IniLinedSection& s : sections_) {
      const std::string name = Folded(s.name);
      const std::vector<std::string>* keys = nullptr;
      // Declared outside the branches because `keys` may point to it until the section's entries
      // have been checked.
      std::vector<std::string> rows;
      if (const auto known = kKeys.find(name); known != kKeys.end()) {
        keys = &known->second;
      } else if (name == "sources") {
        // A key that reads as a number is let through here; whether the rows agree with Count is
        // settled in ShareRows.
        rows = {"Count"};
        // The form with shares has a row per source.
        for (const IniLine& line : s.entries)
          if (NumberIn(line.key, kComma)) rows.push_back(line.key);
        keys = &rows;
      } else if (name.starts_with("source ")) {
        // The space in the prefix is what tells "source 1" from "sources". The number after it is
        // not examined here.
        keys = &sourceKeys;
      } else if (name.starts_with("group ")) {
        rows = {"Name", "Members"};
        keys = &rows;
      } else if (name.starts_with("point ")) {
        rows = {"Name", "Kind", "X", "Y"};
        keys = &rows;
      } else if (name.starts_with("zone ")) {
        // A vertex's keys are X and Y with its number from 1.
        rows = {"Name", "Kind", "Count"};
        for (const IniLine& line : s.entries) {
          // "X1" and "y12" pass; "X", "X0", "X01" and "X1a" do not, and are then reported as
          // unknown.
          const std::string key = Folded(line.key);
          if (key.size() > 1 && (key[0] == 'x' || key[0] == 'y') && key[1] != '0' &&
              key.find_first_not_of("0123456789", 1) == std::string::npos)
            rows.push_back(line.key);
        }
        keys = &rows;
      }
      if (!keys)
        throw Error(file_ + ", строка " + std::to_string(s.line) + ": неизвестный раздел [" +
                    s.name + "].");
      // Names are checked even where the value is empty, although such an entry counts as absent
      // when it is read.
      for (const IniLine& line : s.entries) {
        if (Comment(line)) continue;
        bool known = false;
        for (const std::string& key : *keys) known = known || Folded(key) == Folded(line.key);
        if (!known)
          throw Error(file_ + ", строка " + std::to_string(line.line) + ": неизвестная запись " +
                      line.key + " в [" + s.name + "].");
      }
    }
  }

  // The entry's line, or nothing when it is missing; a missing entry that the file always
  // holds is noted by the window's reading.
  const IniLine* Text(const Section& section, const std::string& key, bool always) {
    // The one way to most entries, which keeps `found_` right: an entry is counted when it is
    // there, before its value is read. The strict reading lets a missing entry keep its default
    // without a word.
    const IniLine* line = section ? section.Find(key) : nullptr;
    if (line) {
      ++found_;
    } else if (always && !strict_) {
      problems_.push_back("нет записи " + Described(key));
      defaulted_ = true;
    }
    return line;
  }

  // A damaged entry keeps its default; `described` names it in the notice.
  void Damaged(const Section& section, const IniLine& line, const std::string& what,
               const std::string& described = {}) {
    // Does not return in the strict reading, so the lines after it serve the window's notice.
    // Callers must leave the target unchanged when they report damage.
    if (strict_) Fail(section, line, what);
    problems_.push_back("запись " + (described.empty() ? Described(line.key) : described) + ": " +
                        what);
    defaulted_ = true;
  }

  // The command's reading checks each value as the window checks its field.
  void Checked(const Section& section, const IniLine& line, std::optional<std::string> problem) {
    // The window's reading ignores the problem, and the caller goes on to store the value. A
    // number out of range is therefore not damage there, while text that is not a number is.
    if (strict_ && problem) Fail(section, line, *problem);
  }

  void Number(const Section& section, const std::string& key, double* into, MapField field) {
    // Text notes a missing entry, so there is nothing left to do here but keep the default.
    const IniLine* line = Text(section, key, true);
    if (!line) return;
    if (const auto v = NumberIn(line->value, kComma)) {
      Checked(section, *line, FieldValueProblem(field, *v));
      *into = *v;
    } else {
      Damaged(section, *line, "«" + line->value + "» — не число");
    }
  }

  void NumberOr(const Section& section, const std::string& key, const char* word,
                std::optional<double>* into, MapField field) {
    const IniLine* line = Text(section, key, true);
    if (!line) return;
    // The word is tried before the number and clears the value. Without that order it would be
    // reported as text that is not a number.
    if (line->value == word) {
      *into = std::nullopt;
    } else if (const auto v = NumberIn(line->value, kComma)) {
      Checked(section, *line, FieldValueProblem(field, *v));
      *into = *v;
    } else {
      Damaged(section, *line, "«" + line->value + "» — не число");
    }
  }

  // Whether the entry holds a whole number from `low` to `high`; it goes into `into` if so.
  bool Whole(const Section& section, const std::string& key, int low, int high, int* into,
             bool always) {
    // Unlike Number, a value out of range is damage in both readings, because these values serve
    // as indexes and counts and must stay within `low` and `high`.
    const IniLine* line = Text(section, key, always);
    if (!line) return false;
    int v = 0;
    // TextToInteger reports bad text by throwing. It is caught here so that the window's reading
    // can note it and go on.
    try {
      v = TextToInteger(line->value);
    } catch (const Error&) {
      Damaged(section, *line, "«" + line->value + "» — не целое число");
      return false;
    }
    if (v < low || v > high) {
      Damaged(section, *line, "«" + line->value + "» вне пределов");
      return false;
    }
    *into = v;
    return true;
  }

  void Background(PollutantValues* into) {
    // The keys are the pollutants' numbers. A missing entry, or a missing section, leaves the
    // default background without a notice.
    const Section background = SectionNamed("Background");
    for (int p = 1; p <= kPollutantCount; ++p) {
      const IniLine* line = Text(background, IntegerText(p), false);
      if (!line) continue;
      if (const auto v = NumberIn(line->value, kComma)) {
        Checked(background, *line, BackgroundValueFault(*v));
        (*into)[p] = *v;
      } else {
        // Described in full because Described would take the bare number for that of a source.
        Damaged(background, *line, "«" + line->value + "» — не число",
                line->key + " (фон вещества " + std::to_string(p) + ")");
      }
    }
  }

  // Whether [Sources] gives each source a share on a line of its own, as the file did before
  // each source had its own emissions.
  bool SharesForm() const { return sources_ && sources_.Find("1") != nullptr; }

  // How many entries a list has: its count, or, when that is missing or damaged, nothing.
  std::optional<int> Count(const Section& section) {
    // Whole has already noted a missing or damaged count, so the empty result tells the caller
    // just to go by what the file holds. A count of 0 is a valid answer and differs from no
    // answer.
    int count = 0;
    if (Whole(section, "Count", 0, std::numeric_limits<int>::max(), &count, true)) return count;
    return std::nullopt;
  }

  // The numbered sections of a list up to its count, or as far as they go when the count is
  // missing or damaged; a missing one is noted and left out.
  template <class Item, class ReadItem>
  bool List(const Section& list, const char* what, std::string (*name)(std::size_t),
            std::vector<Item>* into, ReadItem read) {
    // `name` builds the section's name from its number and `read` turns the section into an item.
    // Items are gathered apart, so the defaults stay in `into` until it is known that something
    // replaces them.
    const std::optional<int> count = Count(list);
    std::vector<Item> items;
    bool damaged = false;
    // With Count = 3 and the second section missing, the first and third are kept and the second
    // is noted. Without a count, the first gap ends the list. `k` is the number in the file, so
    // the third item is still named as the third.
    for (int k = 1; !count || k <= *count; ++k) {
      const Section section = SectionNamed(name(static_cast<std::size_t>(k)));
      if (!section) {
        if (count) {
          if (strict_)
            throw Error(file_ + ": нет раздела [" + name(static_cast<std::size_t>(k)) + "]" +
                        ", а в [" + list.Lines()->name + "] Count = " + std::to_string(*count) +
                        ".");
          problems_.push_back(std::string("нет ") + what + " " + std::to_string(k));
          damaged = true;
        }
        if (!count) break;
        continue;
      }
      items.push_back(read(section, k));
    }
    // An explicit count of 0 empties the list. If the count promises items and none was found, the
    // defaults stay, and the notice speaks of defaults and not of items left out.
    if (!items.empty() || (count && *count == 0)) {
      *into = std::move(items);
      skipped_ = skipped_ || damaged;
    } else {
      defaulted_ = defaulted_ || damaged;
    }
    return damaged;
  }

  void Sources(std::vector<SiteSource>* into) {
    // Without the section the strict reading stops. The window's reading asks for Count just to
    // have its absence noted, and keeps the default sources.
    if (!sources_) {
      if (strict_) throw Error(file_ + ": нет раздела [Sources].");
      Text(sources_, "Count", true);
      return;
    }
    List(sources_, "источника", SourceSection, into,
         [this](const Section& s, int k) { return SourceOf(s, k); });
  }

  SiteSource SourceOf(const Section& section, int k) {
    // A source starts as the default stack at the star, so an entry missing from its section keeps
    // a usable value and is not noted.
    SiteSource s = SiteStackAt("Источник " + std::to_string(k), StarOnPlan(m_));
    if (const IniLine* line = Text(section, "Name", false)) s.name = SourceName(line->value);
    // The kind is read ahead of the numbers, since both the defaults below and the check of each
    // number depend on it.
    if (const IniLine* line = Text(section, "Kind", false)) {
      if (const auto kind = KindNamed(line->value)) s.kind = *kind;
      else SourceDamaged(section, *line, k, "«" + line->value + "» — нет такого вида");
    }
    // An area has its own default height and sides. They are set before the numbers are read, so
    // that those given in the file replace them.
    if (s.kind == SourceKind::kArea) {
      s.H = kDefaultAreaHeight;
      s.length = kDefaultAreaSide;
      s.width = kDefaultAreaSide;
    }
    // The air temperature is handed to the checks only if it is itself acceptable; a source is not
    // judged against a wrong one.
    const std::optional<double> air =
        FieldValueProblem(MapField::kTv, m_.request.weather.Tv)
            ? std::nullopt
            : std::optional<double>(m_.request.weather.Tv);
    for (std::size_t c = 0; c < kSourceKeys.size(); ++c) {
      const IniLine* line = Text(section, kSourceKeys[c], false);
      if (!line) continue;
      // The first key belongs to the table's column X, so an index of 0 is column kX.
      const int column = static_cast<int>(c) + SourceColumn::kX;
      if (const auto v = NumberIn(line->value, kComma)) {
        Checked(section, *line, SourceValueFault(column, *v, s.kind, air));
        s.*kSourceNumbers[c] = *v;
      } else {
        SourceDamaged(section, *line, k, "«" + line->value + "» — не число");
      }
    }
    // The command weighs an area's size as the window does, at the line of its length.
    if (strict_ && !FieldValueProblem(MapField::kF, m_.request.weather.F))
      if (const auto fault = AreaSizeFault(s, m_.request.weather.F)) {
        // A section without a Length has no line to point to, so the message names the section.
        const IniLine* length = section.Find("Length");
        if (length) Fail(section, *length, *fault);
        throw Error(file_ + ", [" + section.Lines()->name + "]: " + *fault);
      }
    for (int p = 1; p <= kPollutantCount; ++p) {
      const IniLine* line = Text(section, EmissionKey(p), false);
      if (!line) continue;
      if (const auto v = NumberIn(line->value, kComma)) {
        // The argument is worked out in both readings, even though Checked ignores it in the
        // window's. That is why Store must return something that can be dereferenced.
        Checked(section, *line, EmissionValueFault(p, *v, *Store()));
        s.M[p] = *v;
      } else {
        SourceDamaged(section, *line, k, "«" + line->value + "» — не число");
      }
    }
    return s;
  }

  void SourceDamaged(const Section& section, const IniLine& line, int k, const std::string& what) {
    Damaged(section, line, what, line.key + " источника " + std::to_string(k));
  }

  // The store's pollutants for the command's checks; the window's reading checks nothing.
  const StorePollutants* Store() const {
    // An empty store in place of a null pointer, shared by all calls and kept for the whole run.
    static const StorePollutants kNone;
    return strict_ ? strict_ : &kNone;
  }

  void Groups(std::vector<SummationGroup>* into) {
    // A file without [Groups] keeps the default groups and is not called damaged; [Points] and
    // [Zones] are treated the same way.
    const Section groups = SectionNamed("Groups");
    if (!groups) return;
    List(groups, "группы", GroupSection, into, [this](const Section& s, int k) {
      SummationGroup g;
      g.name = "Группа " + std::to_string(k);
      if (const IniLine* line = Text(s, "Name", false)) g.name = SourceName(line->value);
      if (const IniLine* line = Text(s, "Members", false)) {
        // Filled by MembersIn with the item it could not read, so the notice can quote that item
        // and not the whole list. The group itself stays, with its default members.
        std::string bad;
        if (const auto members = MembersIn(line->value, &bad)) {
          Checked(s, *line, MembersFault(*members, *Store()));
          g.members = *members;
        } else {
          Damaged(s, *line, "«" + bad + "» — нет такого вещества",
                  "Members группы " + std::to_string(k));
        }
      }
      return g;
    });
  }

  // A coordinate of a point or a vertex; `described` names it in the notice.
  void Coordinate(const Section& section, const std::string& key, const std::string& described,
                  double* into) {
    const IniLine* line = Text(section, key, false);
    if (!line) return;
    if (const auto v = NumberIn(line->value, kComma)) {
      // Put as a negation so that a NaN fails as well. The limit holds in both readings, unlike
      // the checks passed to Checked, and a refused value leaves `into` as it was.
      if (!(std::abs(*v) <= kCoordinateLimit))
        return Damaged(section, *line, "должно быть от −100000 до 100000 м", described);
      *into = *v;
    } else {
      Damaged(section, *line, "«" + line->value + "» — не число", described);
    }
  }

  // A point's or zone's name and kind; an unknown kind keeps the default.
  template <class Kind>
  void NameAndKind(const Section& s, const std::string& of,
                   std::optional<Kind> (*named)(std::string_view), std::string* name,
                   Kind* kind) {
    // One body for points and zones: `named` looks a kind up by its word, and `of` ends the
    // notice's description with the item's number.
    if (const IniLine* line = Text(s, "Name", false)) *name = SourceName(line->value);
    if (const IniLine* line = Text(s, "Kind", false)) {
      if (const auto known = named(SourceName(line->value))) *kind = *known;
      else Damaged(s, *line, "«" + line->value + "» — нет такого вида", "Kind" + of);
    }
  }

  void Points(std::vector<MapPoint>* into) {
    const Section points = SectionNamed("Points");
    if (!points) return;
    List(points, "точки", PointSection, into, [this](const Section& s, int k) {
      // A point with a damaged or missing coordinate is kept with the default for it, where a
      // vertex in the same state is dropped.
      MapPoint p;
      p.name = "Точка " + std::to_string(k);
      const std::string of = " точки " + std::to_string(k);
      NameAndKind(s, of, PointKindNamed, &p.name, &p.kind);
      Coordinate(s, "X", "X" + of, &p.x);
      Coordinate(s, "Y", "Y" + of, &p.y);
      return p;
    });
  }

  void Zones(AssessmentPlaces* into) {
    const Section zones = SectionNamed("Zones");
    if (!zones) return;
    // Belongs to the list's own section, so it is read before the zones. Zero, negative and
    // infinite spacings are refused in both readings.
    if (const IniLine* line = Text(zones, "Spacing", false)) {
      const auto v = NumberIn(line->value, kComma);
      if (!v) Damaged(zones, *line, "«" + line->value + "» — не число", "Spacing (шаг точек СЗЗ)");
      else if (!(*v > 0) || !std::isfinite(*v))
        Damaged(zones, *line, "должно быть больше 0", "Spacing (шаг точек СЗЗ)");
      else into->boundarySpacing = *v;
    }
    List(zones, "зоны", ZoneSection, &into->zones, [this](const Section& s, int k) {
      MapZone z;
      z.name = "Зона " + std::to_string(k);
      const std::string of = " зоны " + std::to_string(k);
      NameAndKind(s, of, ZoneKindNamed, &z.name, &z.kind);
      // A zone without its count of vertices has none, which the window then refuses.
      int count = 0;
      // Read by hand and not through Whole, so that the notice can say which zone the count
      // belongs to. After any damage the count is 0 and no vertex is looked for.
      if (const IniLine* line = Text(s, "Count", false)) {
        try {
          count = TextToInteger(line->value);
          if (count < 0 || count > static_cast<int>(kMostZoneVertices)) {
            Damaged(s, *line, "«" + line->value + "» вне пределов", "Count" + of);
            count = 0;
          }
        } catch (const Error&) {
          Damaged(s, *line, "«" + line->value + "» — не целое число", "Count" + of);
        }
      } else if (!strict_) {
        problems_.push_back("нет записи Count" + of);
        defaulted_ = true;
      }
      for (int v = 1; v <= count; ++v) {
        // NaN marks a number not yet read; 0 would not do, being a proper coordinate.
        PlanPoint at{std::nan(""), std::nan("")};
        for (const auto& [axis, value] : {std::pair{"X", &at.x}, std::pair{"Y", &at.y}}) {
          const std::string key = VertexKey(axis, static_cast<std::size_t>(v));
          // In the window's reading the gap is noted, and Coordinate then finds nothing and leaves
          // the NaN. With Count = 4 and Y3 missing, vertices 1, 2 and 4 remain.
          if (!s.Find(key)) {
            if (strict_)
              throw Error(file_ + ", [" + s.Lines()->name + "]: нет записи " + key + ", а Count = " +
                          std::to_string(count) + ".");
            problems_.push_back("нет записи " + key + of);
            defaulted_ = true;
          }
          Coordinate(s, key, key + of, value);
        }
        // A vertex without both of its numbers is left out.
        if (!std::isnan(at.x) && !std::isnan(at.y)) z.vertices.push_back(at);
      }
      // The zone can be judged as a whole only after its vertices are in. The window's reading
      // keeps a faulty zone as it is.
      if (strict_)
        if (const auto problem = ZoneProblem(static_cast<std::size_t>(k), z))
          throw Error(file_ + ", строка " + std::to_string(s.Lines()->line) + ", [" +
                      s.Lines()->name + "]: " + *problem);
      return z;
    });
  }

  void Report(ReportDetails* into) {
    const Section report = SectionNamed("Report");
    if (!report) return;
    // Free text, taken without checks. An empty line counts as absent, so it leaves the default's
    // text in place.
    for (const auto& [key, field] : kReportKeys)
      if (const IniLine* line = Text(report, key, false)) into->*field = line->value;
  }

  // The rows of the form with shares, up to the count, or as far as they go when the count is
  // damaged; a damaged row is left out, and when none is left the defaults' sources stay.
  void ShareRows(std::vector<SiteSource>* into) {
    // Unlike the numbered sections, the rows end at the first gap even when there is a count: with
    // Count = 4 and row 3 missing, row 4 is not read.
    const std::optional<int> count = Count(sources_);
    std::vector<SiteSource> rows;
    bool damaged = false;
    for (int k = 1; !count || k <= *count; ++k) {
      const std::string key = IntegerText(k);
      const IniLine* line = sources_.Find(key);
      if (!line) {
        if (count) {
          if (strict_) throw Error(file_ + ": нет записи " + key + " в [Sources].");
          problems_.push_back("нет записи " + Described(key));
        }
        damaged = damaged || count.has_value();
        break;
      }
      // The row was found without Text, so it is counted here. Otherwise a file with nothing but
      // rows could pass for one in which nothing was found.
      ++found_;
      if (auto row = ShareRow(*line)) rows.push_back(std::move(*row));
      else damaged = true;
    }
    // The same rule as in List: rows that were read, or a count of 0, replace the defaults, and
    // anything else leaves them.
    if (!rows.empty() || (count && *count == 0)) {
      *into = std::move(rows);
      skipped_ = skipped_ || damaged;
    } else {
      defaulted_ = defaulted_ || damaged;
    }
  }

  // "X; Y; H; D; w0; Tg; share; name": a stack emitting its share of each pollutant's total.
  std::optional<SiteSource> ShareRow(const IniLine& line) {
    std::string_view rest = line.value;
    SiteSource s;
    // The six numbers of the stack, then its share in percent. A share of 25 of a pollutant's
    // total of 2 gives 25 / 100 * 2 = 0.5.
    double numbers[7] = {};
    for (double& number : numbers) {
      const std::size_t end = rest.find(';');
      // Seven semicolons are required, the last of them even before an empty name. What follows
      // the seventh is the name in full, so a name may contain semicolons.
      if (end == std::string_view::npos) {
        if (strict_) Fail(sources_, line, "запись неполна");
        problems_.push_back("запись " + Described(line.key) + " неполна");
        return std::nullopt;
      }
      const std::string item = SourceName(rest.substr(0, end));
      const auto v = NumberIn(item, kComma);
      if (!v) {
        if (strict_) Fail(sources_, line, "«" + item + "» — не число");
        problems_.push_back("запись " + Described(line.key) + ": «" + item + "» — не число");
        return std::nullopt;
      }
      number = *v;
      rest.remove_prefix(end + 1);
    }
    s.name = SourceName(rest);
    s.kind = SourceKind::kHotPoint;
    s.X = numbers[0];
    s.Y = numbers[1];
    s.H = numbers[2];
    s.D = numbers[3];
    s.w0 = numbers[4];
    s.Tg = numbers[5];
    // To the 15 digits that the file and the table keep of it.
    for (int p = 1; p <= kPollutantCount; ++p)
      s.M[p] = TextToNumber(NumberText(numbers[6] / 100 * second_[p], kComma), kComma);
    return s;
  }

  std::string file_;
  // Owns the lines that `byName_` and the Section objects point into. It is filled once, in the
  // constructor.
  std::vector<IniLinedSection> sections_;
  std::unordered_map<std::string, const IniLinedSection*> byName_;
  Section plan_;
  Section map_;
  Section sources_;
  // Each pollutant's total emission, needed to turn the shares of the form with shares into
  // emissions.
  PollutantValues second_;
  // Chooses the reading as well as holding the data: null means the window's reading. It is not
  // owned.
  const StorePollutants* strict_;
  MapSettings m_;
  // In the order of reading, which decides the problems that the notice names and the ones it
  // merely counts.
  std::vector<std::string> problems_;
  int found_ = 0;           // entries that are there, readable or not
  bool defaulted_ = false;  // a setting took its default
  bool skipped_ = false;    // a source was left out
  bool fromShares_ = false;
};

}  // namespace

// The starting point both for the default source and for each source read from its own section.
// The sides are set for a stack too, so that a change of kind to an area finds a size in place.
SiteSource SiteStackAt(std::string name, PlanPoint at) {
  SiteSource s;
  s.name = std::move(name);
  s.kind = SourceKind::kHotPoint;
  s.X = at.x;
  s.Y = at.y;
  s.H = kSourceHeight;
  s.D = kMouthDiameter;
  s.w0 = kExitVelocity;
  s.Tg = kGasTemperature;
  s.length = kDefaultAreaSide;
  s.width = kDefaultAreaSide;
  return s;
}

MapSettings DefaultMapSettings(double starX, double starY, int planWidth, int planHeight,
                               const PollutantValues& second) {
  MapSettings m;
  m.starX = starX;
  m.starY = starY;
  m.planWidth = planWidth;
  m.planHeight = planHeight;
  // The star and the plan's height must be set before this line, as StarOnPlan works from them.
  // The only source carries the full totals in `second`.
  SiteSource site = SiteStackAt("Источник 1", StarOnPlan(m));
  site.M = second;
  m.request.sources = {site};
  m.request.levels = kDefaultLevels;
  return m;
}

MapSettings ProgramDefaults(int planWidth, int planHeight, const PollutantValues& second) {
  // The star goes to the centre of a plan of kPlanWidth by kPlanHeight, whatever picture size is
  // passed in.
  const isolines::Point centre = isolines::Centre(kPlanWidth, kPlanHeight);
  return DefaultMapSettings(centre.x, centre.y, planWidth, planHeight, second);
}

// Rests on four settings at once, so it gives the right place only after all of them are known.
PlanPoint StarOnPlan(const MapSettings& m) {
  return PixelOnPlan(m.starX, m.starY, m.planHeight, m.scale);
}

std::optional<std::string> SettingsProblem(const MapSettings& settings,
                                           const StorePollutants& store) {
  // The first fault found is returned, those of the request before those of the plan.
  if (auto problem = RequestProblem(settings.request, store)) return problem;
  // The first element spells out its type so that the other two can be plain braces.
  for (const auto& [field, v] : {std::pair{MapField::kScale, settings.scale},
                                 {MapField::kStarX, settings.starX},
                                 {MapField::kStarY, settings.starY}})
    if (auto problem = FieldValueProblem(field, v)) return problem;
  return std::nullopt;
}

void CheckSettings(const MapSettings& settings, const StorePollutants& store) {
  if (auto problem = SettingsProblem(settings, store)) throw Error(*problem);
}

std::filesystem::path MapSettingsPath() { return ResultsStorePath().parent_path() / "karta.ini"; }

LoadedMapSettings ReadMapSettings(const std::filesystem::path& path, const MapSettings& defaults,
                                  const PollutantValues& second) {
  // With an error code the test does not throw; a path that cannot be examined counts as a missing
  // file and gives the defaults with a notice.
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) {
    return {defaults, "Файла " + path.filename().string() + " нет: взяты значения по умолчанию.",
            false};
  }
  // The null store selects the reading that notes damage and goes on.
  return Loader(path, defaults, second, nullptr).Load(defaults);
}

MapSettings ReadMapSettingsStrictly(const std::filesystem::path& path, const MapSettings& defaults,
                                    const PollutantValues& second, const StorePollutants& store) {
  std::error_code ec;
  // A folder of that name is refused as well. A missing file is an error here, while the window's
  // reading falls back on the defaults.
  if (!std::filesystem::is_regular_file(path, ec))
    throw Error("Файла настроек " + PathUtf8(path) + " нет.");
  // In this mode each fault throws, so there is no notice to pass on and the settings alone are
  // returned.
  return Loader(path, defaults, second, &store).Load(defaults).settings;
}

void WriteMapSettings(const std::filesystem::path& path, const MapSettings& settings) {
  // Sections are found by name when read, so their order in the file matters to a person reading
  // it and not to Loader.
  IniFile(path).WriteWhole(SectionsOf(settings));
}

}  // namespace mirtal
