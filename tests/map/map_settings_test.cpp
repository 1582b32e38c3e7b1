/*
 * Checks that the map's settings survive karta.ini and that damage to that file is reported
 * exactly. ThreeSources gives a full set of settings; a test writes it, often damages the bytes or
 * one entry, and reads it back with Defaults as the fallback, comparing through Same.
 * ReadMapSettings never fails in these tests: it fills in or leaves out what it cannot read and
 * says so in a notice, while ReadMapSettingsStrictly throws at the first bad entry. The writer is
 * held to one encoding, to replacing the file as a whole, and to leaving it alone when nothing has
 * changed.
 */
#include "map/map_settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>

#include "core/cp1251.h"
#include "core/error.h"
#include "core/numbers.h"
#include "store/ini_file.h"
#include "support/file_bytes.h"
#include "support/gtest_extra.h"
#include "support/held_lock.h"
#include "support/temporary_store.h"

namespace mirtal {
namespace {

namespace fs = std::filesystem;

// Compares with plain equality and no tolerance, since the file has to give numbers back
// unchanged. A field added to the source must be added here too, or its loss in the file would go
// unnoticed.
bool SameSource(const SiteSource& s, const SiteSource& t) {
  return s.name == t.name && s.kind == t.kind && s.X == t.X && s.Y == t.Y && s.H == t.H &&
         s.D == t.D && s.w0 == t.w0 && s.Tg == t.Tg && s.length == t.length &&
         s.width == t.width && s.rotation == t.rotation && s.M == t.M;
}

// The sizes of the lists are compared before the loops, which index both sides by the first one's
// size. An unset wind direction or speed equals only another unset one.
bool Same(const MapSettings& a, const MapSettings& b) {
  const MapRequest& x = a.request;
  const MapRequest& y = b.request;
  if (a.scale != b.scale || a.starX != b.starX || a.starY != b.starY ||
      a.planWidth != b.planWidth || a.planHeight != b.planHeight ||
      a.pollutant != b.pollutant || a.group != b.group || x.weather.Tv != y.weather.Tv ||
      x.weather.A != y.weather.A || x.weather.eta != y.weather.eta ||
      x.weather.F != y.weather.F || x.wind.direction != y.wind.direction ||
      x.wind.speed != y.wind.speed || x.wind.uStar != y.wind.uStar || x.step != y.step ||
      x.levels != y.levels || x.background != y.background ||
      x.sources.size() != y.sources.size() || x.groups.size() != y.groups.size())
    return false;
  for (std::size_t k = 0; k < x.sources.size(); ++k)
    if (!SameSource(x.sources[k], y.sources[k])) return false;
  for (std::size_t k = 0; k < x.groups.size(); ++k)
    if (x.groups[k].name != y.groups[k].name || x.groups[k].members != y.groups[k].members)
      return false;
  return a.places == b.places && a.report == b.report;
}

// The site's stack of a sheet of emissions: "Sec" 1 to 8 of the typical pass.
PollutantValues TypicalSecond() {
  // Pollutants are numbered from 1 and the array from 0: second[1] is 0.623 and second[8] is
  // 0.662. The array needs an entry for each pollutant up to kPollutantCount.
  PollutantValues second;
  const double sec[] = {0.623, 0.062, 0.011, 0.079, 0.063, 0.042, 0.002, 0.662};
  for (int p = 1; p <= kPollutantCount; ++p) second[p] = sec[p - 1];
  return second;
}

// The fallback handed to the readers. It differs from ThreeSources in most settings, so a value
// that was replaced by its default shows up in the comparison.
MapSettings Defaults() { return DefaultMapSettings(262, 218, 524, 457); }

// A source of each kind, a background, two groups, and what is shown a group.
MapSettings ThreeSources() {
  // The values are picked to strain the file: fractions, negative coordinates, names holding the
  // separators ";" and "=", and group members out of order. Tests that damage the file look for
  // these exact figures in its text, so a change here has to be followed there.
  MapSettings m = DefaultMapSettings(262, 218, 600, 500, TypicalSecond());
  // Leaves the stack pollutants 1 to 4, so that the file also has emissions of zero to deal with.
  for (int p = 5; p <= kPollutantCount; ++p) m.request.sources[0].M[p] = 0;
  m.scale = 2.5;
  m.pollutant = 5;
  // Groups are counted from 1 here, and 0 stands for none; this is the second of the two set
  // below.
  m.group = 2;
  m.request.weather = {15, 180, 1.5, 2};
  // The direction is fixed and the speed left unset, so both forms of a wind entry reach the file.
  m.request.wind.direction = 247.5;
  m.request.wind.uStar = 9;
  m.request.step = 2.5;
  m.request.levels = {0.5, 1, 3};
  SiteSource vent = SiteStackAt("Котельная; труба 2", {300, 120.25});
  vent.kind = SourceKind::kColdPoint;
  vent.H = 30;
  vent.D = 1.2;
  vent.w0 = 8;
  vent.M[2] = 0.25;
  vent.M[3] = 0.0125;
  m.request.sources.push_back(vent);
  SiteSource store = SiteStackAt("Склад = щебень", {-20, 0});
  store.kind = SourceKind::kArea;
  store.H = 2;
  store.length = 40;
  store.width = 12.5;
  store.rotation = -30;
  // Fifteen significant digits, as many as the file keeps, so the value comes back equal.
  store.M[1] = 0.0833333333333333;
  m.request.sources.push_back(store);
  m.request.background[1] = 0.05;
  m.request.background[3] = 0.012;
  m.request.groups = {{"Пыли", {1, 6}}, {"Азот; углерод", {3, 2}}};
  m.places.points = {{"Школа", -280.5, 210, PointKind::kResidential},
                     {"Проходная", 250, 40.25, PointKind::kCalculation}};
  // One zone of each kind. The first vertex is not repeated at the end; the outline closes by
  // itself.
  m.places.zones = {{"СЗЗ", ZoneKind::kSzz, {{100, 100}, {420, 100}, {420, 380}, {100, 380}}},
                    {"Посёлок", ZoneKind::kResidential, {{-300, 150}, {-250, 150}, {-275, 260}}}};
  m.places.boundarySpacing = 25;
  m.report = {"Жилой дом; корпус 2", "г. Тверь, ул. Новая, 5", "ООО «Эко»", "Иванова А. А."};
  return m;
}

TEST(MapSettingsFile, DefaultsPutTheSiteSourceAtTheMiddleOfTheStarsPixel) {
  const MapSettings m = DefaultMapSettings(262, 218, 524, 457, TypicalSecond());
  ASSERT_EQ(m.request.sources.size(), 1u);
  const SiteSource& s = m.request.sources[0];
  EXPECT_EQ(s.kind, SourceKind::kHotPoint);
  // The middle of pixel 262 at a scale of 1: 262 + 0.5.
  EXPECT_EQ(s.X, 262.5);
  EXPECT_EQ(s.Y, 238.5);  // 457 − 218 − 0.5: rows count from the top
  EXPECT_EQ(s.H, 10);
  EXPECT_EQ(s.D, 0.5);
  EXPECT_EQ(s.w0, 4);
  EXPECT_EQ(s.Tg, 100);
  // The whole site's second emission of every pollutant, as the share of 100 % was.
  EXPECT_EQ(s.M, TypicalSecond());
  EXPECT_EQ(m.request.levels, (std::vector<double>{0.05, 0.1, 0.2, 0.5, 1, 2, 5, 10}));
  EXPECT_EQ(m.request.step, 5);
  EXPECT_EQ(m.request.wind.uStar, 7);
  // Unset means that neither is fixed to a single value.
  EXPECT_FALSE(m.request.wind.direction);
  EXPECT_FALSE(m.request.wind.speed);
  EXPECT_EQ(m.request.background, PollutantValues{});
  EXPECT_TRUE(m.request.groups.empty());
  EXPECT_EQ(m.group, 0);
  // The bottom row, 456 of 457, at a scale of 2: x = 0.5 × 2 and y = (457 − 456 − 0.5) × 2.
  EXPECT_EQ(PixelOnPlan(0, 456, 457, 2), (PlanPoint{1, 1}));
  // The program's own: the star where the isoline picture marks its centre.
  EXPECT_TRUE(Same(ProgramDefaults(524, 457, TypicalSecond()), m));
}

TEST(MapSettingsFile, LiesBesideTheResultsStore) {
  // The folder is state of the whole process, so it is kept and put back. The checks in between do
  // not stop the test, so the last line is reached even if one fails.
  const fs::path before = ProgramFolder();
  SetProgramFolder("/some/folder");
  EXPECT_EQ(MapSettingsPath(), fs::path("/some/folder/karta.ini"));
  EXPECT_EQ(MapSettingsPath().parent_path(), ResultsStorePath().parent_path());
  SetProgramFolder(before);
}

TEST(MapSettingsFile, KeepsEverySettingInWindows1251WithCrLf) {
  const test::TemporaryStore dir;
  const fs::path path = dir.Folder() / "karta.ini";
  const MapSettings written = ThreeSources();
  WriteMapSettings(path, written);
  // The defaults are given as the fallback, but with a sound file nothing of them may show.
  const LoadedMapSettings read = ReadMapSettings(path, Defaults());
  EXPECT_EQ(read.notice, "");
  EXPECT_FALSE(read.fromShares);
  EXPECT_TRUE(Same(read.settings, written));

  const std::string bytes = test::FileBytes(path);
  // Pieces of the raw file, with Cyrillic given as Windows-1251 bytes. They fix the decimal comma,
  // the order of the keys and the kinds written as words. A background of 0 is written out, while
  // a source lists only the pollutants it emits.
  for (const char* part :
       {"[Plan]\r\nScale=2,5\r\nStarX=262\r\nStarY=218\r\nWidth=600\r\nHeight=500\r\n",
        "[Map]\r\nPollutant=5\r\nGroup=2\r\n", "Direction=247,5\r\n",
        "Speed=\xEE\xEF\xE0\xF1\xED\xE0\xFF\r\n",  // опасная
        "Levels=0,5; 1; 3\r\n", "[Background]\r\n1=0,05\r\n2=0\r\n3=0,012\r\n",
        "[Sources]\r\nCount=3\r\n[Source 1]\r\n",
        "[Source 2]\r\nName=\xCA\xEE\xF2\xE5\xEB\xFC\xED\xE0\xFF; \xF2\xF0\xF3\xE1\xE0 "
        "2\r\nKind=\xF2\xEE\xF7\xE5\xF7\xED\xFB\xE9 \xF5\xEE\xEB\xEE\xE4\xED\xFB\xE9\r\n"
        "X=300\r\nY=120,25\r\nH=30\r\nD=1,2\r\nW0=8\r\nTg=100\r\nLength=20\r\nWidth=20\r\n"
        "Rotation=0\r\nM2=0,25\r\nM3=0,0125\r\n[Source 3]",  // only what it emits
        "Rotation=-30\r\nM1=0,0833333333333333\r\n",
        "[Groups]\r\nCount=2\r\n[Group 1]\r\nName=\xCF\xFB\xEB\xE8\r\nMembers=1; 6\r\n",
        "Members=3; 2\r\n",
        "[Points]\r\nCount=2\r\n[Point 1]\r\nName=\xD8\xEA\xEE\xEB\xE0\r\n"
        "Kind=\xE6\xE8\xEB\xE0\xFF \xE7\xEE\xED\xE0\r\nX=-280,5\r\nY=210\r\n",  // Школа, жилая зона
        "[Zones]\r\nCount=2\r\nSpacing=25\r\n[Zone 1]\r\nName=\xD1\xC7\xC7\r\n"
        "Kind=\xD1\xC7\xC7\r\nCount=4\r\nX1=100\r\nY1=100\r\nX2=420\r\nY2=100\r\n",
        "[Report]\r\nSite=\xC6\xE8\xEB\xEE\xE9 \xE4\xEE\xEC; \xEA\xEE\xF0\xEF\xF3\xF1 2\r\n"})
    EXPECT_NE(bytes.find(part), std::string::npos) << part;
  // The first line feed stands right after a carriage return.
  EXPECT_EQ(bytes.find('\n', 0), bytes.find("\r\n", 0) + 1);
}

TEST(MapSettingsFile, RewritesOnlyWhatChanged) {
  const test::TemporaryStore dir;
  const fs::path path = dir.Folder() / "karta.ini";
  MapSettings m = ThreeSources();
  WriteMapSettings(path, m);
  // An unchanged time of last writing is the sign that the second save did not touch the file.
  const auto stamp = fs::last_write_time(path);
  WriteMapSettings(path, m);
  EXPECT_EQ(fs::last_write_time(path), stamp);  // nothing rewritten
  // The file is written whole: a shorter table leaves no sources or groups of the longer one.
  m.request.sources.resize(1);
  m.request.groups.resize(1);
  // Group 2 has just been cut off, so the group shown must go back to one that exists.
  m.group = 1;
  m.request.step = 10;
  WriteMapSettings(path, m);
  const LoadedMapSettings read = ReadMapSettings(path, Defaults());
  EXPECT_TRUE(Same(read.settings, m));
  const std::string bytes = test::FileBytes(path);
  // The count is followed at once by the first section, so no keys of the longer table remain
  // between them.
  EXPECT_NE(bytes.find("\r\nCount=1\r\n[Source 1]"), std::string::npos);
  EXPECT_EQ(bytes.find("[Source 2]"), std::string::npos);
  EXPECT_EQ(bytes.find("[Group 2]"), std::string::npos);
  EXPECT_EQ(IniFile(path).Read("Plan", "Scale"), "2,5");
}

// Ten thousand sources are saved in one replacement of the file, and read back as they were.
TEST(MapSettingsFile, ALongTableIsSavedInOneWrite) {
  const test::TemporaryStore dir;
  const fs::path path = dir.Folder() / "karta.ini";
  MapSettings m = ThreeSources();
  m.request.sources.clear();
  // Kinds, heights, temperatures and the emitted pollutant cycle with periods 3, 7, 13 and 8, so
  // neighbouring sources differ and a mix-up of sections would be noticed.
  for (int k = 0; k < 10000; ++k) {
    SiteSource s = SiteStackAt("Источник " + std::to_string(k + 1), {k * 0.5, -k * 0.25});
    s.kind = static_cast<SourceKind>(k % 3);
    s.H = 10.0 + k % 7;
    s.Tg = 100.0 + k % 13;
    s.M[1 + k % 8] = 0.01;
    m.request.sources.push_back(s);
  }
  // The counters run for the whole process, so only their differences mean anything here.
  const auto before = IniReplacements();
  WriteMapSettings(path, m);
  EXPECT_EQ(IniReplacements() - before, 1u);
  const auto reads = IniReads();
  const LoadedMapSettings read = ReadMapSettings(path, Defaults());
  // Read at once, not a section at a time.
  EXPECT_EQ(IniReads() - reads, 1u);
  EXPECT_EQ(read.notice, "");
  EXPECT_TRUE(Same(read.settings, m));
  // The same again is no write at all; one source changed is one write.
  WriteMapSettings(path, m);
  EXPECT_EQ(IniReplacements() - before, 1u);
  // Index 5000 is section 5001, as sections count from 1. Its X was set to 5000 × 0.5 = 2500,
  // which is checked below to show that its other entries stayed.
  m.request.sources[5000].name = "Котельная";
  WriteMapSettings(path, m);
  EXPECT_EQ(IniReplacements() - before, 2u);
  EXPECT_EQ(IniFile(path).Read("Source 5001", "Name"), "Котельная");
  EXPECT_EQ(IniFile(path).Read("Source 5001", "X"), "2500");
}

// Every value the window lets through comes back from the file as it was: each field at
// either end of its bounds, and numbers of 15 digits.
TEST(MapSettingsFile, EveryValueTheMapAcceptsSurvivesItsFile) {
  const test::TemporaryStore dir;
  const fs::path path = dir.Folder() / "karta.ini";
  StorePollutants store;
  // A limit for each pollutant, because an emission of a pollutant without one is refused.
  for (int p = 1; p <= kPollutantCount; ++p) store.pdk[p] = 0.1;
  // The first pass takes the low ends of the bounds and the second the high ends.
  for (bool high : {false, true}) {
    MapSettings m = ThreeSources();
    m.scale = high ? 100 : 0.01;
    m.starX = high ? 10000 : 0;
    // Fifteen significant digits, the longest number the file can give back unchanged.
    m.starY = high ? 9999.99999999999 : 0.000123456789012345;
    MapRequest& r = m.request;
    r.weather = {high ? 60.0 : -60.0, high ? 300.0 : 100.0, high ? 5.0 : 1.0,
                 high ? 4.99999999999999 : 1};
    for (SiteSource& s : r.sources) s.Tg = std::max(s.Tg, 150.0);
    r.wind.direction = high ? 360 : 0;
    r.wind.speed = high ? 50 : 0.5;
    r.wind.uStar = high ? 50 : 0.5;
    r.step = high ? 1000 : 1e-300;
    // The levels are kept in rising order on both passes, from the smallest numbers to the
    // largest.
    r.levels = {high ? 1e-300 : 0.000123456789012345, 1, high ? 1e300 : 1.00000000000001};
    SiteSource edge = SiteStackAt("у края", {high ? 100000.0 : -100000.0, high ? -0.001 : 0.001});
    edge.H = high ? 500.0 : 1.0;
    edge.D = high ? 50 : 0.01;
    edge.w0 = high ? 100 : 0.01;
    // Just above 60, the highest air temperature, and with all of its 15 digits in use.
    edge.Tg = high ? 2000 : 60.0000000000001;
    for (int p = 1; p <= kPollutantCount; ++p) edge.M[p] = high ? 10000 : 1e-300;
    r.sources.push_back(edge);
    SiteSource area = edge;
    area.kind = SourceKind::kArea;
    area.H = high ? 500 : 0.5;
    // At a settling of almost 5 a cell is a hair's breadth; at 1 and 0,5 m, 0,7125 m.
    area.length = high ? 1e-300 : 1e-300;
    area.width = high ? 1e-300 : 70;
    area.rotation = high ? 360 : -360;
    r.sources.push_back(area);
    // The store of 40 × 12.5 m would be divided into far too many cells at this settling, so it is
    // shrunk as well.
    if (high) r.sources[2].length = r.sources[2].width = 1e-300;
    for (int p = 1; p <= kPollutantCount; ++p) r.background[p] = high ? 1000 : 1e-300;
    // Settings that the window refuses would prove nothing about the file, so this stops the test.
    ASSERT_EQ(SettingsProblem(m, store).value_or(""), "");
    WriteMapSettings(path, m);
    const LoadedMapSettings read = ReadMapSettings(path, Defaults());
    EXPECT_EQ(read.notice, "");
    EXPECT_TRUE(Same(read.settings, m)) << high;
    EXPECT_EQ(SettingsProblem(read.settings, store).value_or(""), "");
    // The strict reader has to accept the same bounds as the window, and throws if it does not.
    EXPECT_TRUE(Same(ReadMapSettingsStrictly(path, Defaults(), {}, store), m));
  }
  // The value of the report is refused before it is ever saved.
  MapSettings m = ThreeSources();
  // The largest double. Rounded to 15 digits it becomes 1.79769313486232E308, which is above the
  // largest double and cannot be read back, so it has to be stopped by its bounds.
  m.starX = 1.7976931348623157E308;
  EXPECT_EQ(SettingsProblem(m, store).value_or(""),
            "Центр плана x должен быть от 0 до 10000 пикселей.");
}

TEST(MapSettingsFile, AMissingFileGivesTheDefaultsAndANotice) {
  const test::TemporaryStore dir;
  const MapSettings defaults = Defaults();
  // Nothing has been written to the folder. An absent file is told apart from a damaged one by its
  // own notice.
  const LoadedMapSettings read = ReadMapSettings(dir.Folder() / "karta.ini", defaults);
  EXPECT_TRUE(Same(read.settings, defaults));
  EXPECT_EQ(read.notice, "Файла karta.ini нет: взяты значения по умолчанию.");
}

// One entry of the file of ThreeSources overwritten with a bad value. An empty value counts as no
// entry at all. The notice is the text after the opening bracket, closing words included.
struct DamageRow {
  const char* name;
  const char* section;
  const char* key;
  const char* value;
  std::string notice;
  std::function<void(MapSettings&)> cost;  // what the damage takes from the file's settings
};

// Prints the row's name in place of the struct's bytes when a case fails.
void PrintTo(const DamageRow& row, std::ostream* os) { *os << row.name; }

class DamagedMapFile : public testing::TestWithParam<DamageRow> {};

// The file of the three sources with `damage` done to it, as the window reads it.
LoadedMapSettings ReadDamaged(const std::function<void(IniFile&)>& damage) {
  // The folder lasts as long as this call; the settings are returned by value, so nothing refers
  // to the file afterwards.
  const test::TemporaryStore dir;
  const fs::path path = dir.Folder() / "karta.ini";
  WriteMapSettings(path, ThreeSources());
  // The entry is changed through the store's own class, so the rest of the file keeps the form in
  // which the program wrote it.
  IniFile file(path);
  damage(file);
  return ReadMapSettings(path, Defaults());
}

// A damaged entry costs only itself: the rest of the file is read as it was written.
TEST_P(DamagedMapFile, CostsOnlyThatEntryAndSaysWhich) {
  const DamageRow& row = GetParam();
  const LoadedMapSettings read =
      ReadDamaged([&](IniFile& file) { file.Write(row.section, row.key, row.value); });
  // The expected settings start from the full set and lose only what the row names, so damage that
  // spreads to another entry fails the comparison.
  MapSettings expected = ThreeSources();
  row.cost(expected);
  EXPECT_TRUE(Same(read.settings, expected));
  EXPECT_EQ(read.notice, std::string("Файл karta.ini повреждён (") + row.notice);
}

// The two endings: the first for entries replaced by defaults, the second for sources that are
// left out. Each begins by closing the bracket that lists the damage.
constexpr const char* kDefaulted = "): для них взяты значения по умолчанию.";
constexpr const char* kLeftOut = "): эти источники пропущены.";

// What stands in depends on the entry. The plan and map entries go back to the defaults, a
// source's figure to that of a new source, and its place to the star of the plan as read, not of
// the defaults. One bad level drops the whole list of levels, and one bad member empties its
// group. A count of 4 sources adds a notice but costs nothing, as the three that exist are read.
INSTANTIATE_TEST_SUITE_P(
    Entries, DamagedMapFile,
    testing::Values(
        DamageRow{"NotANumber", "Map", "Tv", "тепло",
                  "запись Tv (температура воздуха): «тепло» — не число" + std::string(kDefaulted),
                  [](MapSettings& m) { m.request.weather.Tv = 20; }},
        DamageRow{"Absent", "Plan", "Scale", "",
                  "нет записи Scale (масштаб плана)" + std::string(kDefaulted),
                  [](MapSettings& m) { m.scale = 1; }},
        DamageRow{"NoSuchPollutant", "Map", "Pollutant", "9",
                  "запись Pollutant (вещество): «9» вне пределов" + std::string(kDefaulted),
                  [](MapSettings& m) { m.pollutant = 1; }},
        DamageRow{"NoSuchGroup", "Map", "Group", "3",
                  "запись Group (группа суммации): «3» вне пределов" + std::string(kDefaulted),
                  [](MapSettings& m) { m.group = 0; }},
        DamageRow{"PlanOfNoPixels", "Plan", "Height", "0",
                  "запись Height (высота плана): «0» вне пределов" + std::string(kDefaulted),
                  [](MapSettings& m) { m.planHeight = kPlanHeight; }},
        // The value of the report, saved by a program that let it through.
        DamageRow{"BeyondADouble", "Plan", "StarX", "1,79769313486232E308",
                  "запись StarX (центр плана x): «1,79769313486232E308» — не число" +
                      std::string(kDefaulted),
                  [](MapSettings& m) { m.starX = 262; }},
        DamageRow{"NoDirection", "Map", "Direction", "юг",
                  "запись Direction (направление ветра): «юг» — не число" + std::string(kDefaulted),
                  [](MapSettings& m) { m.request.wind.direction.reset(); }},
        DamageRow{"BadLevel", "Map", "Levels", "0,5; много",
                  "запись Levels (уровни изолиний): «много» — не число" + std::string(kDefaulted),
                  [](MapSettings& m) { m.request.levels = kDefaultLevels; }},
        DamageRow{"BadBackground", "Background", "3", "фон",
                  "запись 3 (фон вещества 3): «фон» — не число" + std::string(kDefaulted),
                  [](MapSettings& m) { m.request.background[3] = 0; }},
        DamageRow{"MoreSourcesThanThere", "Sources", "Count", "4",
                  "нет источника 4" + std::string(kLeftOut), [](MapSettings&) {}},
        // Without a count the sources are read as far as they go.
        DamageRow{
            "NoCount", "Sources", "Count", "три",
            "запись Count (число источников): «три» — не целое число" + std::string(kDefaulted),
            [](MapSettings&) {}},
        // A damaged figure of a source takes the figure a new source has; the rest stays.
        DamageRow{"SourceNotANumber", "Source 2", "H", "шесть",
                  "запись H источника 2: «шесть» — не число" + std::string(kDefaulted),
                  [](MapSettings& m) { m.request.sources[1].H = 10; }},
        DamageRow{"SourcePlaceNotANumber", "Source 3", "X", "x",
                  "запись X источника 3: «x» — не число" + std::string(kDefaulted),
                  [](MapSettings& m) { m.request.sources[2].X = StarOnPlan(m).x; }},
        DamageRow{"NoSuchKind", "Source 3", "Kind", "трубный",
                  "запись Kind источника 3: «трубный» — нет такого вида" + std::string(kDefaulted),
                  [](MapSettings& m) { m.request.sources[2].kind = SourceKind::kHotPoint; }},
        DamageRow{"EmissionNotANumber", "Source 2", "M3", "1,2,3",
                  "запись M3 источника 2: «1,2,3» — не число" + std::string(kDefaulted),
                  [](MapSettings& m) { m.request.sources[1].M[3] = 0; }},
        DamageRow{"PointNotANumber", "Point 2", "Y", "юг",
                  "запись Y точки 2: «юг» — не число" + std::string(kDefaulted),
                  [](MapSettings& m) { m.places.points[1].y = 0; }},
        DamageRow{"NoSuchPointKind", "Point 1", "Kind", "дом",
                  "запись Kind точки 1: «дом» — нет такого вида" + std::string(kDefaulted),
                  [](MapSettings& m) { m.places.points[0].kind = PointKind::kCalculation; }},
        DamageRow{"SpacingOfNothing", "Zones", "Spacing", "0",
                  "запись Spacing (шаг точек СЗЗ): должно быть больше 0" + std::string(kDefaulted),
                  [](MapSettings& m) { m.places.boundarySpacing = kDefaultBoundarySpacing; }},
        // A vertex that is not all there is left out, the zone kept for the window to refuse.
        DamageRow{"VertexNotANumber", "Zone 2", "X3", "запад",
                  "запись X3 зоны 2: «запад» — не число" + std::string(kDefaulted),
                  [](MapSettings& m) { m.places.zones[1].vertices.pop_back(); }},
        DamageRow{"NoVertexCount", "Zone 1", "Count", "",
                  "нет записи Count зоны 1" + std::string(kDefaulted),
                  [](MapSettings& m) { m.places.zones[0].vertices.clear(); }},
        DamageRow{"NoSuchMember", "Group 2", "Members", "3; азот",
                  "запись Members группы 2: «азот» — нет такого вещества" +
                      std::string(kDefaulted),
                  [](MapSettings& m) { m.request.groups[1].members.clear(); }}),
    test::RowName());

TEST(MapSettingsFile, ANoticeNamesTheFirstDamagedEntriesAndCountsTheRest) {
  // Five entries are damaged, in another order than the notice gives them: A, Eta and UStar are
  // named, and Step and the absent source 4 make up the "ещё 2". Since both sorts of damage occur,
  // the ending speaks of sources left out and of defaults taken.
  const LoadedMapSettings read = ReadDamaged([](IniFile& file) {
    file.Write("Map", "A", "x");
    file.Write("Map", "Eta", "");
    file.Write("Sources", "Count", "4");
    file.Write("Map", "Step", "мелкий");
    file.Write("Map", "UStar", "?");
  });
  EXPECT_EQ(read.notice,
            "Файл karta.ini повреждён (запись A (коэффициент стратификации): «x» — не число; "
            "нет записи Eta (коэффициент рельефа); запись UStar (скорость u*): «?» — не число "
            "и ещё 2): повреждённые источники пропущены, для остальных записей взяты значения "
            "по умолчанию.");
  // Source 4 never existed, so the three sources stay and just the four figures fall back.
  MapSettings expected = ThreeSources();
  expected.request.weather.A = 200;
  expected.request.weather.eta = 1;
  expected.request.wind.uStar = 7;
  expected.request.step = 5;
  EXPECT_TRUE(Same(read.settings, expected));
}

// A file that lost a source's section loses that source alone.
TEST(MapSettingsFile, AMissingSourceIsLeftOut) {
  const test::TemporaryStore dir;
  const fs::path path = dir.Folder() / "karta.ini";
  WriteMapSettings(path, ThreeSources());
  std::string bytes = test::FileBytes(path);
  // Both headings are 10 characters long, so the rest of the file stays in place. The count still
  // asks for source 2, while section 9 lies beyond it.
  bytes.replace(bytes.find("[Source 2]"), 10, "[Source 9]");
  test::PutFileBytes(path, bytes);
  const LoadedMapSettings read = ReadMapSettings(path, Defaults());
  MapSettings expected = ThreeSources();
  // The third source moves up to second place: the list has no gap where one was left out.
  expected.request.sources.erase(expected.request.sources.begin() + 1);
  EXPECT_TRUE(Same(read.settings, expected));
  EXPECT_EQ(read.notice, "Файл karta.ini повреждён (нет источника 2): эти источники пропущены.");
}

// With every source missing, the defaults' source stands in for them.
TEST(MapSettingsFile, WhenNoSourceIsLeftTheDefaultsSourcesStandIn) {
  const test::TemporaryStore dir;
  const fs::path path = dir.Folder() / "karta.ini";
  MapSettings written = ThreeSources();
  WriteMapSettings(path, written);
  std::string bytes = test::FileBytes(path);
  // Replaces 9 characters and leaves the closing bracket, so each heading becomes [Spare].
  for (const char* section : {"[Source 1]", "[Source 2]", "[Source 3]"})
    bytes.replace(bytes.find(section), 9, "[Spare");
  test::PutFileBytes(path, bytes);
  const LoadedMapSettings read = ReadMapSettings(path, Defaults());
  MapSettings expected = written;
  // The defaults' single source takes the place of the three, and the notice therefore speaks of
  // defaults and not of sources left out.
  expected.request.sources = Defaults().request.sources;
  EXPECT_TRUE(Same(read.settings, expected));
  EXPECT_EQ(read.notice,
            "Файл karta.ini повреждён (нет источника 1; нет источника 2; нет источника 3): для "
            "них взяты значения по умолчанию.");
}

// Entries a person left out of a file they wrote take what a new source or a fresh window
// has, without a word: a source of its kind's usual figures, emitting nothing but what it names.
TEST(MapSettingsFile, AFileWrittenByHandNeedsOnlyWhatItChanges) {
  const test::TemporaryStore dir;
  const fs::path path = dir.Folder() / "karta.ini";
  // The plan's size, the groups and the background are not given at all. The direction is a word
  // meaning "all", which leaves the wind's direction unset. The second source names nothing but
  // one emission.
  test::PutFileBytes(path,
                     "[Plan]\r\nScale=1\r\nStarX=262\r\nStarY=218\r\n[Map]\r\nPollutant=1\r\n"
                     "Tv=20\r\nA=200\r\nEta=1\r\nF=1\r\nDirection=\xE2\xF1\xE5\r\n"
                     "Speed=\xEE\xEF\xE0\xF1\xED\xE0\xFF\r\nUStar=7\r\nStep=10\r\nLevels=1\r\n"
                     "; a note for people = ignored\r\n"
                     "[Sources]\r\nCount=2\r\n[Source 1]\r\nKind=\xEF\xEB\xEE\xF9\xE0\xE4\xED\xEE\xE9\r\n"
                     "X=100\r\nY=50\r\nM6=0,2\r\n[Source 2]\r\nM1=0,5\r\n");
  const LoadedMapSettings read = ReadMapSettings(path, Defaults());
  EXPECT_EQ(read.notice, "");
  ASSERT_EQ(read.settings.request.sources.size(), 2u);
  const SiteSource& area = read.settings.request.sources[0];
  EXPECT_EQ(area.kind, SourceKind::kArea);
  EXPECT_EQ(area.name, "Источник 1");
  // The usual height follows the kind: 2 for an area, where a stack would have 10.
  EXPECT_EQ(area.H, 2);
  EXPECT_EQ(area.length, 20);
  EXPECT_EQ(area.width, 20);
  EXPECT_EQ(area.X, 100);
  // Starts from zeros, so the comparison also shows that no other pollutant was given an emission.
  PollutantValues M;
  M[6] = 0.2;
  EXPECT_EQ(area.M, M);
  // With no place in the file the source stands at the star: 262 + 0.5 and 457 − 218 − 0.5.
  SiteSource stack = SiteStackAt("Источник 2", {262.5, 238.5});
  stack.M[1] = 0.5;
  EXPECT_TRUE(SameSource(read.settings.request.sources[1], stack));
  EXPECT_EQ(read.settings.planWidth, kPlanWidth);
  EXPECT_TRUE(read.settings.request.groups.empty());
  StorePollutants store;
  for (int p = 1; p <= kPollutantCount; ++p) store.pdk[p] = 0.1;
  // The strict reader takes the same omissions without an error and fills them in the same way.
  EXPECT_TRUE(Same(ReadMapSettingsStrictly(path, Defaults(), {}, store), read.settings));
}

// Names come back without the blanks around them, whoever put those there.
TEST(MapSettingsFile, NamesAreReadWithoutTheBlanksAroundThem) {
  const LoadedMapSettings read = ReadDamaged([](IniFile& file) {
    // Tabs and spaces at both ends; the two spaces inside the name belong to it and must stay.
    file.Write("Source 3", "Name", "  \t Цех  №2 \t ");
    file.Write("Group 1", "Name", " Пыли\t");
  });
  EXPECT_EQ(read.notice, "");
  ASSERT_EQ(read.settings.request.sources.size(), 3u);
  EXPECT_EQ(read.settings.request.sources[2].name, "Цех  №2");
  EXPECT_EQ(read.settings.request.groups[0].name, "Пыли");
}

TEST(MapSettingsFile, AFolderInItsPlaceIsDamage) {
  const test::TemporaryStore dir;
  // The path exists but cannot be read as a file, so the notice speaks of damage and not of
  // absence. It names the first entry sought and no further ones.
  fs::create_directory(dir.Folder() / "karta.ini");
  const MapSettings defaults = Defaults();
  const LoadedMapSettings read = ReadMapSettings(dir.Folder() / "karta.ini", defaults);
  EXPECT_TRUE(Same(read.settings, defaults));
  EXPECT_EQ(read.notice,
            "Файл karta.ini повреждён (нет записи Scale (масштаб плана)): взяты значения по "
            "умолчанию.");
}

TEST(MapSettingsFile, ARefusedWriteNamesTheFile) {
  const test::TemporaryStore dir;
  // The parent folder does not exist, and the save must not create it, as the last check shows.
  const fs::path path = dir.Folder() / "missing" / "karta.ini";
  EXPECT_THROW_MSG(WriteMapSettings(path, ThreeSources()), Error,
                   "Unable to write to " + path.string());
  EXPECT_FALSE(fs::exists(path.parent_path()));
}

// A file that an editor saved as UTF-8 reads as written, and the next save gives the
// bytes that the same save of the program's own file gives.
TEST(MapSettingsFile, AFileSavedAsUtf8ReadsAsWrittenAndTheNextSaveGivesTheProgramsOwnBytes) {
  const test::TemporaryStore dir;
  const fs::path path = dir.Folder() / "karta.ini";
  const fs::path own = dir.Folder() / "own.ini";
  MapSettings m = ThreeSources();
  WriteMapSettings(own, m);
  // Binary mode keeps the line ends as they are. The stream is a temporary, so the file is closed
  // and complete before it is read.
  std::ofstream(path, std::ios::binary) << "\xEF\xBB\xBF" + Cp1251ToUtf8(test::FileBytes(own));
  const LoadedMapSettings read = ReadMapSettings(path, Defaults());
  EXPECT_EQ(read.notice, "");
  EXPECT_TRUE(Same(read.settings, m));
  // A save of unchanged settings would not write at all, so a real change is needed to see which
  // bytes come out.
  m.request.step = 10;
  WriteMapSettings(own, m);
  WriteMapSettings(path, m);
  // Equal bytes mean that the mark at the start is gone and the text is back in Windows-1251.
  EXPECT_EQ(test::FileBytes(path), test::FileBytes(own));
}

// Another copy of the program holding the file's writers' lock: the save gives up
// after the store's bounded wait, and the file stays as it was.
TEST(MapSettingsFile, ASaveWhileAnotherCopyHoldsTheLockIsRefusedAfterTheWait) {
  const test::TemporaryStore dir;
  const fs::path path = dir.Folder() / "karta.ini";
  MapSettings m = ThreeSources();
  WriteMapSettings(path, m);
  const std::string before = test::FileBytes(path);
  // Declared after the first save, which needs the lock itself, and held until the test ends.
  const test::HeldLock held(path);
  // The change makes sure that there is something to write.
  m.request.step = 10;
  // A steady clock does not jump when the system time is set, so the wait measured is the real
  // one.
  const auto start = std::chrono::steady_clock::now();
  EXPECT_THROW_MSG(WriteMapSettings(path, m), Error, "Unable to write to " + path.string());
  EXPECT_GE(std::chrono::steady_clock::now() - start, kLockWait);
  EXPECT_EQ(test::FileBytes(path), before);
}

}  // namespace
}  // namespace mirtal

namespace mirtal {
namespace {

// The file as the window wrote it while each source had a share of the site's emission:
// read once as that share of every pollutant's second emission, every source a stack.
constexpr const char* kSharesFile =
    "[Plan]\r\nScale=1\r\nStarX=262\r\nStarY=218\r\n"
    "[Map]\r\nPollutant=4\r\nTv=25\r\nA=160\r\nEta=1\r\nF=1\r\nDirection=180\r\n"
    "Speed=2\r\nUStar=7\r\nStep=20\r\nLevels=0,5; 1\r\n"
    "[Sources]\r\nCount=3\r\n1=100; 200; 10; 0,5; 4; 100; 60; \xD6\xE5\xF5\r\n"
    "2=1; 2; 3\r\n3=300; 100; 20; 1; 5; 80; 40; \xD1\xEA\xEB\xE0\xE4\r\n";

// A source was one line of this form: X, Y, H, D, w0, Tg, the share in percent and the name,
// parted by semicolons. Row 2 has three values and is left out, so row 3 becomes the second
// source.
TEST(MapSettingsFile, AFileOfSharesIsReadAsEmissionsOfEveryPollutant) {
  const test::TemporaryStore dir;
  const fs::path path = dir.Folder() / "karta.ini";
  test::PutFileBytes(path, kSharesFile);
  const PollutantValues second = TypicalSecond();
  // The site's emissions are handed in because the file has shares alone; with them a share turns
  // into an emission of each pollutant.
  const LoadedMapSettings read = ReadMapSettings(path, Defaults(), second);
  EXPECT_TRUE(read.fromShares);
  // The damaged row is left out as it always was.
  EXPECT_EQ(read.notice, "Файл karta.ini повреждён (запись источника 2 неполна): эти источники "
                         "пропущены.");
  const MapSettings& m = read.settings;
  EXPECT_EQ(m.pollutant, 4);
  EXPECT_EQ(m.request.weather.Tv, 25);
  ASSERT_EQ(m.request.sources.size(), 2u);
  const SiteSource& shop = m.request.sources[0];
  EXPECT_EQ(shop.name, "Цех");
  EXPECT_EQ(shop.kind, SourceKind::kHotPoint);
  EXPECT_EQ(shop.X, 100);
  EXPECT_EQ(shop.Tg, 100);
  for (int p = 1; p <= kPollutantCount; ++p) {
    // As the window worked each pollutant's M, share / 100 × "Sec", to the 15 digits that the
    // file keeps.
    const auto kept = [](double v) { return TextToNumber(NumberText(v, ','), ','); };
    EXPECT_EQ(shop.M[p], kept(60.0 / 100 * second[p])) << p;
    EXPECT_EQ(m.request.sources[1].M[p], kept(40.0 / 100 * second[p])) << p;
    // An independent check that the rounding moved the value by no more than the last digit.
    EXPECT_NEAR(shop.M[p], 0.6 * second[p], 1e-15 * second[p]) << p;
  }
  // Saved, it is of the new form and reads back as it was converted.
  WriteMapSettings(path, m);
  const LoadedMapSettings again = ReadMapSettings(path, Defaults(), second);
  EXPECT_FALSE(again.fromShares);
  EXPECT_EQ(again.notice, "");
  EXPECT_TRUE(Same(again.settings, m));
  // The old row's key is gone, so the next reading cannot take the file for one of shares.
  EXPECT_EQ(IniFile(path).Read("Sources", "1"), "");
}

// The command's reading: the first bad entry fails with the file, its line and its key.
TEST(MapSettingsFile, TheStrictReadingNamesTheLineAndKeyOfTheFirstBadEntry) {
  // The messages in the decimal comma, as the command gives them.
  struct Comma {
    // This initializer runs before the constructor's body, so it holds the separator from before
    // the change.
    char before = DecimalSeparator();
    Comma() { SetDecimalSeparator(','); }
    // Restores the separator on every way out, also when an assertion ends the test early, since
    // the setting is shared by the whole process.
    ~Comma() { SetDecimalSeparator(before); }
  } comma;
  const test::TemporaryStore dir;
  const fs::path path = dir.Folder() / "karta.ini";
  StorePollutants store;
  for (int p = 1; p <= kPollutantCount; ++p) store.pdk[p] = 0.1;
  // Pollutant 7 has no limit, and the text beside it is the reason that the reader has to pass on
  // when a source emits it.
  store.pdk[7] = 0;
  store.pdkProblem[7] = "ПДК вещества «абразивно-металлическая пыль» в файле ridazoVI.ini нет";
  // Each row puts `with` in place of `what`; its message names the line of `what`, "%L".
  struct Row {
    const char* name;
    // May span several lines. The line counted is that of its first character, so a piece that
    // begins with a heading expects the heading's line.
    std::string what;
    std::string with;
    std::string message;
  };
  // The pieces are long enough to hit the right entry: the residential kind also occurs in a zone,
  // so the point's row takes in its X as well. An area of 9000 × 12.5 m gives 4211 × 6 = 25266
  // cells. With Y2 = 400 the first zone's first side rises from (100, 100) to (420, 400) and meets
  // the side at y = 380 near x = 399. Messages without "%L" are about something absent, which has
  // no line to name.
  const Row rows[] = {
      {"not a number", "Tv=15", "Tv=\xF2\xE5\xEF\xEB\xEE", "karta.ini, строка %L, [Map] Tv: «тепло» — не число."},
      {"out of the window's bounds", "Tv=15", "Tv=75",
       "karta.ini, строка %L, [Map] Tv: Температура воздуха Tv должна быть от -60 до 60 °C."},
      {"a source's height", "H=30", "H=0",
       "karta.ini, строка %L, [Source 2] H: должно быть от 1 до 500."},
      {"an area's side", "Width=12,5", "Width=0",
       "karta.ini, строка %L, [Source 3] Width: должно быть больше 0 и не больше 10000."},
      // A cell of 2,1375 m: 4211 × 6 of them.
      {"an area too large", "Length=40", "Length=9000",
       "karta.ini, строка %L, [Source 3] Length: источник 9000 × 12,5 м при H = 2 м и F = 2 "
       "делится на 25266 точечных частей, а допускается не более 10000; разделите его на "
       "несколько."},
      {"a negative emission", "M3=0,0125", "M3=-1",
       "karta.ini, строка %L, [Source 2] M3: должно быть от 0 до 10000."},
      {"an emission without a ПДК", "M3=0,0125", "M7=0,01",
       "karta.ini, строка %L, [Source 2] M7: ПДК вещества «абразивно-металлическая пыль» в файле "
       "ridazoVI.ini нет."},
      {"a negative background", "3=0,012", "3=-0,012",
       "karta.ini, строка %L, [Background] 3: должно быть от 0 до 1000 мг/м³."},
      {"a group of nothing", "Members=3; 2", "Members=;",
       "karta.ini, строка %L, [Group 2] Members: нет ни одного вещества."},
      {"a group of no pollutant", "Members=3; 2", "Members=3; 12",
       "karta.ini, строка %L, [Group 2] Members: «12» — нет такого вещества (номера от 1 до 8)."},
      {"a group of a word", "Members=3; 2", "Members=3; N",
       "karta.ini, строка %L, [Group 2] Members: «N» — нет такого вещества."},
      {"a rotation not a number", "Rotation=-30", "Rotation=x",
       "karta.ini, строка %L, [Source 3] Rotation: «x» — не число."},
      {"a kind of no name", "Kind=\xEF\xEB\xEE\xF9\xE0\xE4\xED\xEE\xE9", "Kind=area",
       "karta.ini, строка %L, [Source 3] Kind: «area» — нет такого вида."},
      {"a key of no meaning", "Rotation=-30", "Rotaton=-30",
       "karta.ini, строка %L: неизвестная запись Rotaton в [Source 3]."},
      {"a section of no meaning", "[Groups]", "[Grups]",
       "karta.ini, строка %L: неизвестный раздел [Grups]."},
      {"a source missing", "[Source 3]", "[Source 4]",
       "karta.ini: нет раздела [Source 3], а в [Sources] Count = 3."},
      {"a point's place", "X=-280,5", "X=-280,5,5",
       "karta.ini, строка %L, [Point 1] X: «-280,5,5» — не число."},
      {"a point far off", "X=-280,5", "X=-280500",
       "karta.ini, строка %L, [Point 1] X: должно быть от −100000 до 100000 м."},
      {"a point of no kind", "Kind=\xE6\xE8\xEB\xE0\xFF \xE7\xEE\xED\xE0\r\nX=-280,5", "Kind=house\r\nX=-280,5",
       "karta.ini, строка %L, [Point 1] Kind: «house» — нет такого вида."},
      {"a spacing of nothing", "Spacing=25", "Spacing=-5",
       "karta.ini, строка %L, [Zones] Spacing: должно быть больше 0."},
      // A zone's fault is at its section.
      {"a zone crossing itself", "[Zone 1]\r\nName=\xD1\xC7\xC7\r\nKind=\xD1\xC7\xC7\r\nCount=4\r\nX1=100\r\nY1=100\r\nX2=420\r\nY2=100",
       "[Zone 1]\r\nName=\xD1\xC7\xC7\r\nKind=\xD1\xC7\xC7\r\nCount=4\r\nX1=100\r\nY1=100\r\nX2=420\r\nY2=400",
       "karta.ini, строка %L, [Zone 1]: Зона 1 («СЗЗ»): стороны пересекаются."},
      {"a zone of two vertices", "[Zone 2]\r\nName=\xCF\xEE\xF1\xB8\xEB\xEE\xEA\r\nKind=\xE6\xE8\xEB\xE0\xFF \xE7\xEE\xED\xE0\r\nCount=3",
       "[Zone 2]\r\nName=\xCF\xEE\xF1\xB8\xEB\xEE\xEA\r\nKind=\xE6\xE8\xEB\xE0\xFF \xE7\xEE\xED\xE0\r\nCount=2",
       "karta.ini, строка %L, [Zone 2]: Зона 2 («Посёлок»): меньше трёх вершин."},
      {"a zone without its count", "[Zone 2]\r\nName=\xCF\xEE\xF1\xB8\xEB\xEE\xEA\r\nKind=\xE6\xE8\xEB\xE0\xFF \xE7\xEE\xED\xE0\r\nCount=3",
       "[Zone 2]\r\nName=\xCF\xEE\xF1\xB8\xEB\xEE\xEA\r\nKind=\xE6\xE8\xEB\xE0\xFF \xE7\xEE\xED\xE0\r\nCount=",
       "karta.ini, строка %L, [Zone 2]: Зона 2 («Посёлок»): меньше трёх вершин."},
      {"a vertex missing", "Count=3\r\nX1=-300", "Count=4\r\nX1=-300",
       "karta.ini, [Zone 2]: нет записи X4, а Count = 4."},
      {"a vertex key of no meaning", "Y2=100\r\n", "Z2=100\r\n",
       "karta.ini, строка %L: неизвестная запись Z2 в [Zone 1]."},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A fresh file for each row, as the one before left its damage in it.
    WriteMapSettings(path, ThreeSources());
    std::string bytes = test::FileBytes(path);
    // The last of several, as the sources come after the settings.
    const std::size_t at = row.what.starts_with("Members") || row.what.starts_with("Rotation") ||
                                   row.what.starts_with("Kind") || row.what.starts_with("Length")
                               ? bytes.rfind(row.what)
                               : bytes.find(row.what);
    // A change in the written form could make a piece vanish; then the row would test nothing, so
    // the test stops.
    ASSERT_NE(at, std::string::npos);
    // Lines count from 1: the line feeds before the piece, plus one. It is worked out before the
    // replacement, which may change the number of lines.
    const std::size_t line = static_cast<std::size_t>(std::count(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(at), '\n')) + 1;
    bytes.replace(at, row.what.size(), row.with);
    test::PutFileBytes(path, bytes);
    std::string message = row.message;
    // A message without the mark is compared as it stands.
    if (const std::size_t mark = message.find("%L"); mark != std::string::npos)
      message.replace(mark, 2, std::to_string(line));
    EXPECT_THROW_MSG(ReadMapSettingsStrictly(path, Defaults(), {}, store), Error, message);
  }
  // A source missing from its count.
  WriteMapSettings(path, ThreeSources());
  // The sections themselves are intact here and only the count is too high, which must give the
  // same kind of message as a renamed section.
  IniFile(path).Write("Sources", "Count", "4");
  EXPECT_THROW_MSG(ReadMapSettingsStrictly(path, Defaults(), {}, store), Error,
                   "karta.ini: нет раздела [Source 4], а в [Sources] Count = 4.");
  // Where the window's reading falls back on the defaults, the strict one treats an absent file as
  // an error and names its full path.
  EXPECT_THROW_MSG(ReadMapSettingsStrictly(dir.Folder() / "none.ini", Defaults(), {}, store), Error,
                   "Файла настроек " + PathUtf8(dir.Folder() / "none.ini") + " нет.");
}

}  // namespace
}  // namespace mirtal
