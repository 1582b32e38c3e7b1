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

bool Same(const MapSettings& a, const MapSettings& b) {
  const MapRequest& x = a.request;
  const MapRequest& y = b.request;
  if (a.scale != b.scale || a.starX != b.starX || a.starY != b.starY ||
      a.pollutant != b.pollutant || x.weather.Tv != y.weather.Tv || x.weather.A != y.weather.A ||
      x.weather.eta != y.weather.eta || x.weather.F != y.weather.F ||
      x.wind.direction != y.wind.direction || x.wind.speed != y.wind.speed ||
      x.wind.uStar != y.wind.uStar || x.step != y.step || x.levels != y.levels ||
      x.sources.size() != y.sources.size())
    return false;
  for (std::size_t k = 0; k < x.sources.size(); ++k) {
    const MapSourceRow& s = x.sources[k];
    const MapSourceRow& t = y.sources[k];
    if (s.name != t.name || s.X != t.X || s.Y != t.Y || s.H != t.H || s.D != t.D || s.w0 != t.w0 ||
        s.Tg != t.Tg || s.share != t.share)
      return false;
  }
  return true;
}

MapSettings ThreeSources() {
  MapSettings m = DefaultMapSettings(262, 218, 457);
  m.scale = 2.5;
  m.pollutant = 5;
  m.request.weather = {15, 180, 1.5, 2};
  m.request.wind.direction = 247.5;
  m.request.wind.uStar = 9;
  m.request.step = 2.5;
  m.request.levels = {0.5, 1, 3};
  m.request.sources.push_back({"Котельная; труба 2", 300, 120.25, 30, 1.2, 8, 150, 40});
  m.request.sources.push_back({"Цех", -20, 0, 6, 0.3, 3, 45, 0});
  return m;
}

TEST(MapSettingsFile, DefaultsPutTheSiteSourceAtTheMiddleOfTheStarsPixel) {
  const MapSettings m = DefaultMapSettings(262, 218, 457);
  ASSERT_EQ(m.request.sources.size(), 1u);
  const MapSourceRow& s = m.request.sources[0];
  EXPECT_EQ(s.X, 262.5);
  EXPECT_EQ(s.Y, 238.5);  // 457 − 218 − 0.5: rows count from the top
  EXPECT_EQ(s.H, 10);
  EXPECT_EQ(s.D, 0.5);
  EXPECT_EQ(s.w0, 4);
  EXPECT_EQ(s.Tg, 100);
  EXPECT_EQ(s.share, 100);
  EXPECT_EQ(m.request.levels, (std::vector<double>{0.05, 0.1, 0.2, 0.5, 1, 2, 5, 10}));
  EXPECT_EQ(m.request.step, 5);
  EXPECT_EQ(m.request.wind.uStar, 7);
  EXPECT_FALSE(m.request.wind.direction);
  EXPECT_FALSE(m.request.wind.speed);
  EXPECT_EQ(PixelOnPlan(0, 456, 457, 2), (PlanPoint{1, 1}));
}

TEST(MapSettingsFile, LiesBesideTheResultsStore) {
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
  const LoadedMapSettings read = ReadMapSettings(path, DefaultMapSettings(0, 0, 1));
  EXPECT_EQ(read.notice, "");
  EXPECT_TRUE(Same(read.settings, written));

  const std::string bytes = test::FileBytes(path);
  EXPECT_NE(bytes.find("[Map]\r\n"), std::string::npos);
  EXPECT_NE(bytes.find("Direction=247,5\r\n"), std::string::npos);
  EXPECT_NE(bytes.find("Speed=\xEE\xEF\xE0\xF1\xED\xE0\xFF\r\n"), std::string::npos);  // опасная
  EXPECT_NE(bytes.find("Levels=0,5; 1; 3\r\n"), std::string::npos);
  EXPECT_NE(bytes.find("2=300; 120,25; 30; 1,2; 8; 150; 40; \xCA\xEE\xF2\xE5\xEB\xFC\xED\xE0\xFF; "
                       "\xF2\xF0\xF3\xE1\xE0 2\r\n"),
            std::string::npos);
  EXPECT_EQ(bytes.find('\n', 0), bytes.find("\r\n", 0) + 1);
}

TEST(MapSettingsFile, RewritesOnlyWhatChanged) {
  const test::TemporaryStore dir;
  const fs::path path = dir.Folder() / "karta.ini";
  MapSettings m = ThreeSources();
  WriteMapSettings(path, m);
  const auto stamp = fs::last_write_time(path);
  WriteMapSettings(path, m);
  EXPECT_EQ(fs::last_write_time(path), stamp);  // nothing rewritten
  // The file is written whole: a shorter table leaves no rows of the longer one.
  m.request.sources.resize(1);
  m.request.step = 10;
  WriteMapSettings(path, m);
  const LoadedMapSettings read = ReadMapSettings(path, DefaultMapSettings(0, 0, 1));
  EXPECT_TRUE(Same(read.settings, m));
  const std::string bytes = test::FileBytes(path);
  EXPECT_NE(bytes.find("\r\nCount=1\r\n1="), std::string::npos);
  EXPECT_EQ(bytes.find("\r\n2="), std::string::npos);
  EXPECT_EQ(IniFile(path).Read("Plan", "Scale"), "2,5");
}

// Ten thousand rows are saved in one replacement of the file, and read back as they were.
TEST(MapSettingsFile, ALongTableIsSavedInOneWrite) {
  const test::TemporaryStore dir;
  const fs::path path = dir.Folder() / "karta.ini";
  MapSettings m = ThreeSources();
  m.request.sources.clear();
  for (int k = 0; k < 10000; ++k)
    m.request.sources.push_back({"Источник " + std::to_string(k + 1), k * 0.5, -k * 0.25,
                                 10.0 + k % 7, 0.5, 4, 100.0 + k % 13, 0.01});
  const auto before = IniReplacements();
  WriteMapSettings(path, m);
  EXPECT_EQ(IniReplacements() - before, 1u);
  const LoadedMapSettings read = ReadMapSettings(path, DefaultMapSettings(0, 0, 1));
  EXPECT_EQ(read.notice, "");
  EXPECT_TRUE(Same(read.settings, m));
  // The same again is no write at all; one row changed is one write.
  WriteMapSettings(path, m);
  EXPECT_EQ(IniReplacements() - before, 1u);
  m.request.sources[5000].name = "Котельная";
  WriteMapSettings(path, m);
  EXPECT_EQ(IniReplacements() - before, 2u);
  EXPECT_EQ(IniFile(path).Read("Sources", "5001"), "2500; -1250; 12; 0,5; 4; 108; 0,01; Котельная");
}

// Every value the window lets through comes back from the file as it was: each field at
// either end of its bounds, and numbers of 15 digits.
TEST(MapSettingsFile, EveryValueTheMapAcceptsSurvivesItsFile) {
  const test::TemporaryStore dir;
  const fs::path path = dir.Folder() / "karta.ini";
  for (bool high : {false, true}) {
    MapSettings m = ThreeSources();
    m.scale = high ? 100 : 0.01;
    m.starX = high ? 10000 : 0;
    m.starY = high ? 9999.99999999999 : 0.000123456789012345;
    MapRequest& r = m.request;
    r.weather = {high ? 60.0 : -60.0, high ? 300.0 : 100.0, high ? 5.0 : 1.0,
                 high ? 4.99999999999999 : 1};
    for (MapSourceRow& s : r.sources) s.Tg = std::max(s.Tg, 150.0);
    r.wind.direction = high ? 360 : 0;
    r.wind.speed = high ? 50 : 0.5;
    r.wind.uStar = high ? 50 : 0.5;
    r.step = high ? 1000 : 1e-300;
    r.levels = {high ? 1e-300 : 0.000123456789012345, 1, high ? 1e300 : 1.00000000000001};
    r.sources.push_back({"у края", high ? 100000.0 : -100000.0, high ? -0.001 : 0.001,
                         high ? 500.0 : 1.0, high ? 50 : 0.01, high ? 100 : 0.01,
                         high ? 2000 : 60.0000000000001, high ? 1000.0 : 0.0});
    ASSERT_EQ(SettingsProblem(m).value_or(""), "");
    WriteMapSettings(path, m);
    const LoadedMapSettings read = ReadMapSettings(path, DefaultMapSettings(0, 0, 1));
    EXPECT_EQ(read.notice, "");
    EXPECT_TRUE(Same(read.settings, m)) << high;
    EXPECT_EQ(SettingsProblem(read.settings).value_or(""), "");
  }
  // The value of the report is refused before it is ever saved.
  MapSettings m = ThreeSources();
  m.starX = 1.7976931348623157E308;
  EXPECT_EQ(SettingsProblem(m).value_or(""), "Центр плана x должен быть от 0 до 10000 пикселей.");
}

TEST(MapSettingsFile, AMissingFileGivesTheDefaultsAndANotice) {
  const test::TemporaryStore dir;
  const MapSettings defaults = DefaultMapSettings(262, 218, 457);
  const LoadedMapSettings read = ReadMapSettings(dir.Folder() / "karta.ini", defaults);
  EXPECT_TRUE(Same(read.settings, defaults));
  EXPECT_EQ(read.notice, "Файла karta.ini нет: взяты значения по умолчанию.");
}

struct DamageRow {
  const char* name;
  const char* section;
  const char* key;
  const char* value;
  std::string notice;
  std::function<void(MapSettings&)> cost;  // what the damage takes from the file's settings
};

void PrintTo(const DamageRow& row, std::ostream* os) { *os << row.name; }

class DamagedMapFile : public testing::TestWithParam<DamageRow> {};

// The file of the three sources with `damage` done to it, as the window reads it.
LoadedMapSettings ReadDamaged(const std::function<void(IniFile&)>& damage) {
  const test::TemporaryStore dir;
  const fs::path path = dir.Folder() / "karta.ini";
  WriteMapSettings(path, ThreeSources());
  IniFile file(path);
  damage(file);
  return ReadMapSettings(path, DefaultMapSettings(262, 218, 457));
}

// A damaged entry costs only itself: the rest of the file is read as it was written.
TEST_P(DamagedMapFile, CostsOnlyThatEntryAndSaysWhich) {
  const DamageRow& row = GetParam();
  const LoadedMapSettings read =
      ReadDamaged([&](IniFile& file) { file.Write(row.section, row.key, row.value); });
  MapSettings expected = ThreeSources();
  row.cost(expected);
  EXPECT_TRUE(Same(read.settings, expected));
  EXPECT_EQ(read.notice, std::string("Файл karta.ini повреждён (") + row.notice);
}

constexpr const char* kDefaulted = "): для них взяты значения по умолчанию.";
constexpr const char* kLeftOut = "): эти источники пропущены.";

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
        DamageRow{"MoreRowsThanThere", "Sources", "Count", "4",
                  "нет записи источника 4" + std::string(kLeftOut), [](MapSettings&) {}},
        // Without a count the rows are read as far as they go.
        DamageRow{
            "NoCount", "Sources", "Count", "три",
            "запись Count (число источников): «три» — не целое число" + std::string(kDefaulted),
            [](MapSettings&) {}},
        DamageRow{"ShortRow", "Sources", "2", "1; 2; 3",
                  "запись источника 2 неполна" + std::string(kLeftOut),
                  [](MapSettings& m) { m.request.sources.erase(m.request.sources.begin() + 1); }},
        DamageRow{"RowNotANumber", "Sources", "3", "-20; 0; шесть; 0,3; 3; 45; 0; Цех",
                  "запись источника 3: «шесть» — не число" + std::string(kLeftOut),
                  [](MapSettings& m) { m.request.sources.pop_back(); }}),
    test::RowName());

TEST(MapSettingsFile, ANoticeNamesTheFirstDamagedEntriesAndCountsTheRest) {
  const LoadedMapSettings read = ReadDamaged([](IniFile& file) {
    file.Write("Map", "A", "x");
    file.Write("Map", "Eta", "");
    file.Write("Sources", "1", "1; 2");
    file.Write("Map", "Step", "мелкий");
    file.Write("Map", "UStar", "?");
  });
  EXPECT_EQ(read.notice,
            "Файл karta.ini повреждён (запись A (коэффициент стратификации): «x» — не число; "
            "нет записи Eta (коэффициент рельефа); запись UStar (скорость u*): «?» — не число "
            "и ещё 2): повреждённые источники пропущены, для остальных записей взяты значения "
            "по умолчанию.");
  MapSettings expected = ThreeSources();
  expected.request.weather.A = 200;
  expected.request.weather.eta = 1;
  expected.request.wind.uStar = 7;
  expected.request.step = 5;
  expected.request.sources.erase(expected.request.sources.begin());
  EXPECT_TRUE(Same(read.settings, expected));
}

// With every row damaged, the defaults' source stands in for them.
TEST(MapSettingsFile, WhenNoRowIsLeftTheDefaultsSourcesStandIn) {
  const LoadedMapSettings read = ReadDamaged([](IniFile& file) {
    for (const char* key : {"1", "2", "3"}) file.Write("Sources", key, "?");
  });
  MapSettings expected = ThreeSources();
  expected.request.sources = DefaultMapSettings(262, 218, 457).request.sources;
  EXPECT_TRUE(Same(read.settings, expected));
  EXPECT_EQ(read.notice,
            "Файл karta.ini повреждён (запись источника 1 неполна; запись источника 2 неполна; "
            "запись источника 3 неполна): для них взяты значения по умолчанию.");
}

// Names come back without the blanks around them, whoever put those there.
TEST(MapSettingsFile, NamesAreReadWithoutTheBlanksAroundThem) {
  const LoadedMapSettings read = ReadDamaged([](IniFile& file) {
    file.Write("Sources", "3", "-20; 0; 6; 0,3; 3; 45; 0;  \t Цех  №2 \t ");
  });
  EXPECT_EQ(read.notice, "");
  ASSERT_EQ(read.settings.request.sources.size(), 3u);
  EXPECT_EQ(read.settings.request.sources[2].name, "Цех  №2");
}

TEST(MapSettingsFile, AFolderInItsPlaceIsDamage) {
  const test::TemporaryStore dir;
  fs::create_directory(dir.Folder() / "karta.ini");
  const MapSettings defaults = DefaultMapSettings(262, 218, 457);
  const LoadedMapSettings read = ReadMapSettings(dir.Folder() / "karta.ini", defaults);
  EXPECT_TRUE(Same(read.settings, defaults));
  EXPECT_EQ(read.notice,
            "Файл karta.ini повреждён (нет записи Scale (масштаб плана)): взяты значения по "
            "умолчанию.");
}

TEST(MapSettingsFile, ARefusedWriteNamesTheFile) {
  const test::TemporaryStore dir;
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
  std::ofstream(path, std::ios::binary) << "\xEF\xBB\xBF" + Cp1251ToUtf8(test::FileBytes(own));
  const LoadedMapSettings read = ReadMapSettings(path, DefaultMapSettings(0, 0, 1));
  EXPECT_EQ(read.notice, "");
  EXPECT_TRUE(Same(read.settings, m));
  m.request.step = 10;
  WriteMapSettings(own, m);
  WriteMapSettings(path, m);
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
  const test::HeldLock held(path);
  m.request.step = 10;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_THROW_MSG(WriteMapSettings(path, m), Error, "Unable to write to " + path.string());
  EXPECT_GE(std::chrono::steady_clock::now() - start, kLockWait);
  EXPECT_EQ(test::FileBytes(path), before);
}

}  // namespace
}  // namespace mirtal
