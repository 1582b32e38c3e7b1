#include "map/karta_command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "core/file.h"
#include "core/numbers.h"
#include "map/assessment_report.h"
#include "map/map_calculation.h"
#include "support/file_bytes.h"
#include "support/temporary_store.h"

namespace mirtal {
namespace {

namespace fs = std::filesystem;

// A folder with the shipped store and a settings file of a stack, a vent and an area over a
// coarse grid, two of them emitting dust, one carbon monoxide, with a group of the dusts.
class KartaCommand : public testing::Test {
 protected:
  void SetUp() override {
    fs::copy_file(fs::path(MIRTAL_SOURCE_DIR) / "data" / "ridazoVI.ini", folder_.Path());
    test::PutFileBytes(settings_, kSettings);
  }

  // Runs the command as its program does, keeping what it prints.
  int Run(const std::vector<std::string>& args) {
    out_.str({});
    err_.str({});
    return RunKarta(args, out_, err_);
  }

  std::vector<std::string> Files(const fs::path& folder) const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
      names.push_back(PathUtf8(entry.path().filename()));
    std::sort(names.begin(), names.end());
    return names;
  }

  static constexpr const char* kSettings =
      "[Plan]\r\nScale=1\r\nStarX=262\r\nStarY=218\r\n"
      "[Map]\r\nStep=25\r\nLevels=0,5; 1\r\nDirection=\xE2\xF1\xE5\r\n"
      "[Background]\r\n1=0,05\r\n"
      "[Sources]\r\nCount=3\r\n"
      "[Source 1]\r\nName=\xD2\xF0\xF3\xE1\xE0\r\nX=262,5\r\nY=238,5\r\nM1=0,2\r\nM2=0,5\r\n"
      "[Source 2]\r\nKind=\xF2\xEE\xF7\xE5\xF7\xED\xFB\xE9 \xF5\xEE\xEB\xEE\xE4\xED\xFB\xE9\r\n"
      "X=150\r\nY=300\r\nH=8\r\nD=0,5\r\nW0=8\r\nM6=0,06\r\n"
      "[Source 3]\r\nKind=\xEF\xEB\xEE\xF9\xE0\xE4\xED\xEE\xE9\r\nX=400\r\nY=120\r\n"
      "Length=40\r\nWidth=25\r\nRotation=30\r\nM1=0,1\r\n"
      "[Groups]\r\nCount=1\r\n[Group 1]\r\nName=\xCF\xFB\xEB\xE8\r\nMembers=1; 6\r\n";

  const test::TemporaryStore folder_;
  const fs::path settings_ = folder_.Folder() / "variant.ini";
  std::ostringstream out_, err_;
};

TEST_F(KartaCommand, HelpPrintsTheUsageInRussian) {
  EXPECT_EQ(Run({"--help"}), 0);
  EXPECT_EQ(out_.str(), kKartaUsage);
  EXPECT_TRUE(out_.str().starts_with(
      "Использование: mirtal-karta <файл настроек> [--out <папка>] [--store <файл>]\n"));
  EXPECT_EQ(err_.str(), "");
}

TEST_F(KartaCommand, WrongArgumentsSaySoWithTheUsage) {
  const std::pair<std::vector<std::string>, std::string> rows[] = {
      {{}, "Не назван файл настроек."},
      {{"a.ini", "b.ini"}, "Файл настроек назван дважды: b.ini."},
      {{"a.ini", "--out"}, "После --out нужен путь."},
      {{"a.ini", "--quiet"}, "Неизвестный ключ --quiet."},
  };
  for (const auto& [args, message] : rows) {
    EXPECT_EQ(Run(args), 2) << message;
    EXPECT_EQ(err_.str(), "mirtal-karta: " + message + "\n\n" + kKartaUsage);
    EXPECT_EQ(out_.str(), "");
  }
}

// Every field's CSV as the window would export it, a line of each maximum in the order of the
// fields, and the figures of the same calculation to the bit.
TEST_F(KartaCommand, WritesEveryFieldAndALineOfEachMaximum) {
  const fs::path out = folder_.Folder() / "результаты";
  ASSERT_EQ(Run({PathUtf8(settings_), "--out", PathUtf8(out)}), 0) << err_.str();
  EXPECT_EQ(err_.str(), "");
  EXPECT_EQ(Files(out), (std::vector<std::string>{"variant-1.csv", "variant-2.csv",
                                                  "variant-6.csv", "variant-gruppa-1.csv"}));
  // The same map, worked out here.
  const StorePollutants store = ReadStorePollutants(IniFile(folder_.Path()), ",");
  const MapSettings settings = ReadMapSettingsStrictly(
      settings_, ProgramDefaults(kPlanWidth, kPlanHeight, {}), {}, store);
  const SiteMapRequest request = SettingsRequest(settings, store, ',');
  const SiteMap map = ComputeSiteMap(request, 3);
  std::string lines;
  for (const MapFieldRef field : FieldsOf(map)) {
    const std::string name = FieldCsvName("variant", map, field);
    EXPECT_EQ(test::FileBytes(out / PathFromUtf8(name)), FieldCsv(map, field)) << name;
    lines += MaximumLine(FactsOf(map, request, store, field), name) + "\n";
  }
  EXPECT_EQ(out_.str(), lines);
  const std::string group = test::FileBytes(out / "variant-gruppa-1.csv");
  EXPECT_TRUE(group.starts_with("\xEF\xBB\xBFx;y;c_pdk\r\n")) << group.substr(0, 40);
  EXPECT_TRUE(test::FileBytes(out / "variant-1.csv").starts_with("\xEF\xBB\xBFx;y;c_mg_m3;c_pdk\r\n"));
  const FieldMaximum& dust = map.pollutants[0].maximum;
  EXPECT_TRUE(out_.str().starts_with("пыль гипсовая; максимум " + NumberText(dust.value, ',') +
                                     " мг/м³, " + NumberText(dust.share, ',') + " ПДК; с фоном " +
                                     NumberText(dust.value + 0.05, ',') + " мг/м³, "))
      << out_.str();
  EXPECT_NE(out_.str().find("\nПыли; максимум "), std::string::npos);
  // Without --out, beside the settings.
  ASSERT_EQ(Run({PathUtf8(settings_)}), 0) << err_.str();
  EXPECT_EQ(test::FileBytes(folder_.Folder() / "variant-6.csv"), test::FileBytes(out / "variant-6.csv"));
}

// A bad entry: its line and key named, status 1, and no file written.
TEST_F(KartaCommand, ABadFileNamesItsLineAndKeyAndWritesNothing) {
  std::string bytes = kSettings;
  bytes.replace(bytes.find("W0=8"), 4, "W0=-8");
  test::PutFileBytes(settings_, bytes);
  const fs::path out = folder_.Folder() / "out";
  EXPECT_EQ(Run({PathUtf8(settings_), "--out", PathUtf8(out)}), 1);
  EXPECT_EQ(err_.str(), "mirtal-karta: variant.ini, строка 25, [Source 2] W0: должно быть от "
                        "0,01 до 100.\n");
  EXPECT_EQ(out_.str(), "");
  EXPECT_FALSE(fs::exists(out));
  EXPECT_EQ(Files(folder_.Folder()), (std::vector<std::string>{"ridazoVI.ini", "variant.ini"}));
}

TEST_F(KartaCommand, TheStoreIsTheOneBesideTheSettingsOrTheOneNamed) {
  const fs::path elsewhere = folder_.Folder() / "elsewhere";
  fs::create_directory(elsewhere);
  fs::rename(folder_.Path(), elsewhere / "store.ini");
  EXPECT_EQ(Run({PathUtf8(settings_)}), 1);
  EXPECT_EQ(err_.str(), "mirtal-karta: Файла " + PathUtf8(folder_.Path()) +
                            " нет: названия веществ и ПДК берутся из него; укажите его ключом "
                            "--store.\n");
  EXPECT_EQ(Run({PathUtf8(settings_), "--store", PathUtf8(elsewhere / "store.ini"), "--out",
                 PathUtf8(elsewhere)}),
            0)
      << err_.str();
  EXPECT_TRUE(fs::exists(elsewhere / "variant-gruppa-1.csv"));
  // A store without the ПДК of what is emitted.
  IniFile(elsewhere / "store.ini").Write("PDK", "6", "");
  EXPECT_EQ(Run({PathUtf8(settings_), "--store", PathUtf8(elsewhere / "store.ini")}), 1);
  EXPECT_EQ(err_.str(), "mirtal-karta: variant.ini, строка 26, [Source 2] M6: ПДК вещества «пыль "
                        "цемента» в файле store.ini нет.\n");
}

// A file that cannot be written leaves none of the others.
TEST_F(KartaCommand, ARefusedWriteLeavesNoFile) {
  const fs::path out = folder_.Folder() / "out";
  fs::create_directories(out / "variant-6.csv");  // a folder where a file would go
  EXPECT_EQ(Run({PathUtf8(settings_), "--out", PathUtf8(out)}), 1);
  EXPECT_EQ(err_.str(), "mirtal-karta: Unable to write to " + PathUtf8(out / "variant-6.csv") + "\n");
  EXPECT_EQ(out_.str(), "");
  EXPECT_EQ(Files(out), std::vector<std::string>{"variant-6.csv"});
  EXPECT_TRUE(fs::is_directory(out / "variant-6.csv"));
}

// A PDF writer that writes a file of the report's date, standing for the program's.
void FakePdf(const fs::path& path, const AssessmentReport& report) {
  test::PutFileBytes(path, "%PDF " + report.date);
}

// One stack emitting one pollutant under one wind, two points: one at a node, named with the
// separator, and one off the grid.
constexpr const char* kPointsSettings =
    "[Plan]\r\nScale=1\r\nStarX=262\r\nStarY=218\r\n"
    "[Map]\r\nStep=25\r\nLevels=0,5; 1\r\nDirection=200\r\nSpeed=1,5\r\n"
    "[Background]\r\n1=0,05\r\n"
    "[Sources]\r\nCount=1\r\n"
    "[Source 1]\r\nName=\xD2\xF0\xF3\xE1\xE0\r\nX=262,5\r\nY=238,5\r\nM1=0,2\r\n"
    "[Points]\r\nCount=2\r\n"
    "[Point 1]\r\nName=\xC4\xEE\xEC; \xEA\xEE\xF0\xEF\xF3\xF1 2\r\nKind=\xE6\xE8\xEB\xE0\xFF \xE7\xEE\xED\xE0\r\n"
    "X=300\r\nY=325\r\n"
    "[Point 2]\r\nName=\xC4\xE0\xEB\xE5\xEA\xEE\r\nX=300\r\nY=-3000\r\n";

// --report: the three files beside the CSVs, the verdict printed, and the points' CSV of
// the node's figure at the one wind, byte for byte.
TEST_F(KartaCommand, TheReportWritesThePointsAndTheVerdict) {
  test::PutFileBytes(settings_, kPointsSettings);
  const fs::path report = folder_.Folder() / "отчёт";
  const std::vector<std::string> args = {PathUtf8(settings_), "--report", PathUtf8(report)};
  EXPECT_EQ(RunKarta(args, out_, err_, FakePdf), 0) << err_.str();
  EXPECT_EQ(Files(report), (std::vector<std::string>{"variant-tochki.csv", "variant.pdf",
                                                     "variant.xlsx"}));
  EXPECT_TRUE(test::FileBytes(report / "variant.pdf").starts_with("%PDF "));
  // The figure of the node at (300, 325), downwind, of the same map.
  const StorePollutants store = ReadStorePollutants(IniFile(folder_.Path()), ",");
  const MapSettings settings = ReadMapSettingsStrictly(
      settings_, ProgramDefaults(kPlanWidth, kPlanHeight, {}), {}, store);
  const SiteMapRequest request = SettingsRequest(settings, store, ',');
  const SiteMap map = ComputeSiteMap(request, 2);
  const MapGrid& g = map.grid;
  const std::size_t node =
      static_cast<std::size_t>(325 / 25 - g.j0) * g.nx + static_cast<std::size_t>(300 / 25 - g.i0);
  const double c = map.pollutants[0].c[node];
  ASSERT_GT(c, 0);
  const auto n = [](double v) { return NumberText(v, ','); };
  const double pdk = map.pollutants[0].pdk;
  std::string tail;
  for (int k = 0; k < 4; ++k) tail += ";";
  const std::string expected =
      "\xEF\xBB\xBF\xD0\xA2\xD0\xBE\xD1\x87\xD0\xBA\xD0\xB0;"  // Точка
      "Вид;X, м;Y, м;Вне сетки;Вещество или группа;C, мг/м³;Доля ПДК без фона;"
      "Доля ПДК с фоном;Направление ветра, °;Скорость ветра, м/с;Источник 1, №;Вклад 1, %;"
      "Источник 2, №;Вклад 2, %;Источник 3, №;Вклад 3, %;Источник 4, №;Вклад 4, %;"
      "Источник 5, №;Вклад 5, %;Остальные, %\r\n"
      "\"Дом; корпус 2\";жилая зона;300;325;;пыль гипсовая;" + n(c) + ";" + n(c / pdk) + ";" +
      n((c + 0.05) / pdk) + ";200;1,5;1;100;;;;;;;;;\r\n"
      "Далеко;расчётная точка;300;-3000;да;пыль гипсовая;0;0;" + n(0.05 / pdk) +
      ";200;1,5;;;;;;;;;;;\r\n";
  EXPECT_EQ(test::FileBytes(report / "variant-tochki.csv"), expected);
  EXPECT_NE(out_.str().find("\nжилая зона; пыль гипсовая; наибольшая доля ПДК с фоном " +
                            n((c + 0.05) / pdk) +
                            " в точке «Дом; корпус 2» (x = 300 м, y = 325 м); больше 1 ПДК\n"),
            std::string::npos)
      << out_.str();
}

// Without a PDF writer --report writes nothing at all; a report folder that cannot be written
// leaves neither the report nor the CSVs.
TEST_F(KartaCommand, AReportThatCannotBeWrittenLeavesNoFile) {
  test::PutFileBytes(settings_, kPointsSettings);
  const fs::path out = folder_.Folder() / "out";
  EXPECT_EQ(Run({PathUtf8(settings_), "--out", PathUtf8(out), "--report", PathUtf8(out)}), 1);
  EXPECT_EQ(err_.str(), "mirtal-karta: эта сборка команды не пишет PDF, поэтому отчёт (--report) "
                        "не записан; ни одного файла не создано.\n");
  EXPECT_FALSE(fs::exists(out));
  const fs::path file = folder_.Folder() / "a file";
  test::PutFileBytes(file, "x");
  EXPECT_EQ(RunKarta({PathUtf8(settings_), "--out", PathUtf8(out), "--report", PathUtf8(file)},
                     out_, err_, FakePdf),
            1);
  EXPECT_TRUE(err_.str().ends_with("mirtal-karta: Unable to write to " + PathUtf8(file) + ".\n"))
      << err_.str();
  EXPECT_TRUE(Files(out).empty());
  EXPECT_EQ(test::FileBytes(file), "x");
}

// The form with shares is read as the window reads it, with the store's second emissions.
TEST_F(KartaCommand, ReadsAFileOfSharesWithTheStoresSecondEmissions) {
  IniFile(folder_.Path()).Write("Sec", "4", "0,079");
  test::PutFileBytes(settings_,
                     "[Plan]\r\nScale=1\r\nStarX=262\r\nStarY=218\r\n[Map]\r\nPollutant=4\r\n"
                     "Step=50\r\nLevels=1\r\n[Sources]\r\nCount=1\r\n1=100; 200; 10; 0,5; 4; 100; "
                     "60; \xD6\xE5\xF5\r\n");
  ASSERT_EQ(Run({PathUtf8(settings_)}), 0) << err_.str();
  EXPECT_TRUE(fs::exists(folder_.Folder() / "variant-4.csv"));
  EXPECT_FALSE(fs::exists(folder_.Folder() / "variant-1.csv"));  // nothing but the share's pollutant
  EXPECT_TRUE(out_.str().starts_with("пыль металлическая; максимум ")) << out_.str();
}

}  // namespace
}  // namespace mirtal
