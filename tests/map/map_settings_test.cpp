#include "map/map_settings.h"

#include <gtest/gtest.h>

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
#include "support/held_lock.h"
#include "support/gtest_extra.h"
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
  // A shorter table leaves its old rows emptied past the count.
  m.request.sources.resize(1);
  m.request.step = 10;
  WriteMapSettings(path, m);
  const LoadedMapSettings read = ReadMapSettings(path, DefaultMapSettings(0, 0, 1));
  EXPECT_TRUE(Same(read.settings, m));
  EXPECT_NE(test::FileBytes(path).find("\r\n2=\r\n3=\r\n"), std::string::npos);
  EXPECT_EQ(IniFile(path).Read("Plan", "Scale"), "2,5");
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
  const char* notice;
};

void PrintTo(const DamageRow& row, std::ostream* os) { *os << row.name; }

class DamagedMapFile : public testing::TestWithParam<DamageRow> {};

TEST_P(DamagedMapFile, GivesTheDefaultsAndSaysWhy) {
  const DamageRow& row = GetParam();
  const test::TemporaryStore dir;
  const fs::path path = dir.Folder() / "karta.ini";
  WriteMapSettings(path, ThreeSources());
  IniFile(path).Write(row.section, row.key, row.value);
  const MapSettings defaults = DefaultMapSettings(262, 218, 457);
  const LoadedMapSettings read = ReadMapSettings(path, defaults);
  EXPECT_TRUE(Same(read.settings, defaults));
  EXPECT_EQ(read.notice, std::string("Файл karta.ini повреждён (") + row.notice +
                             "): взяты значения по умолчанию.");
}

INSTANTIATE_TEST_SUITE_P(
    Entries, DamagedMapFile,
    testing::Values(DamageRow{"NotANumber", "Map", "Tv", "тепло", "запись Tv: «тепло» — не число"},
                    DamageRow{"Absent", "Plan", "Scale", "", "нет записи Scale"},
                    DamageRow{"NoSuchPollutant", "Map", "Pollutant", "9",
                              "запись Pollutant: «9» вне пределов"},
                    DamageRow{"MoreRowsThanThere", "Sources", "Count", "4", "нет записи 4"},
                    DamageRow{"ShortRow", "Sources", "2", "1; 2; 3", "запись источника 2 неполна"},
                    DamageRow{"BadLevel", "Map", "Levels", "0,5; много",
                              "запись Levels: Уровни изолиний: «много» — не число."}),
    test::RowName());

TEST(MapSettingsFile, AFolderInItsPlaceIsDamage) {
  const test::TemporaryStore dir;
  fs::create_directory(dir.Folder() / "karta.ini");
  const LoadedMapSettings read =
      ReadMapSettings(dir.Folder() / "karta.ini", DefaultMapSettings(262, 218, 457));
  EXPECT_EQ(read.notice,
            "Файл karta.ini повреждён (нет записи Scale): взяты значения по умолчанию.");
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
