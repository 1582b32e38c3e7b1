#include "map/map_inputs.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <ostream>
#include <string>

#include "core/error.h"
#include "core/numbers.h"
#include "support/gtest_extra.h"

namespace mirtal {
namespace {

class MapInputs : public testing::Test {
 protected:
  void SetUp() override {
    before_ = DecimalSeparator();
    SetDecimalSeparator(',');
  }
  void TearDown() override { SetDecimalSeparator(before_); }

 private:
  char before_ = '.';
};

TEST_F(MapInputs, CellsAreCheckedAsTheyAreTyped) {
  struct Row {
    int column;
    const char* text;
    const char* problem;  // empty: none
  };
  const Row rows[] = {
      {SourceColumn::kName, "", ""},
      {SourceColumn::kName, "12; труба", ""},
      {SourceColumn::kX, "-40,5", ""},
      {SourceColumn::kY, "1E3", ""},
      {SourceColumn::kH, "abc", "Строка 3, «H, м»: «abc» — не число."},
      {SourceColumn::kH, "10.5", "Строка 3, «H, м»: «10.5» — не число."},
      {SourceColumn::kH, "0", "Строка 3, «H, м»: должно быть больше 0."},
      {SourceColumn::kD, "-0,5", "Строка 3, «D, м»: должно быть больше 0."},
      {SourceColumn::kW0, "", "Строка 3, «w0, м/с»: «» — не число."},
      {SourceColumn::kTg, "-30", ""},
      {SourceColumn::kShare, "0", ""},
      {SourceColumn::kShare, "-1", "Строка 3, «Доля, %»: не может быть меньше 0."},
      {SourceColumn::kShare, "250", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    const auto problem = SourceCellProblem(2, row.column, row.text, ',');
    EXPECT_EQ(problem.value_or(""), row.problem);
  }
}

MapRequest Valid() {
  MapRequest r;
  r.sources = {{"1", 0, 0, 10, 0.5, 4, 100, 60}, {"2", 50, 0, 20, 1, 5, 80, 40}};
  r.levels = {0.1, 1, 10};
  return r;
}

TEST_F(MapInputs, ARequestIsCheckedFieldByField) {
  EXPECT_NO_THROW(CheckRequest(Valid()));
  struct Row {
    const char* name;
    std::function<void(MapRequest&)> change;
    const char* message;
  };
  const Row rows[] = {
      {"no sources", [](MapRequest& r) { r.sources.clear(); }, "Добавьте хотя бы один источник."},
      {"gas as cold as air", [](MapRequest& r) { r.sources[1].Tg = 20; },
       "Строка 2, «Tg, °C»: газ должен быть теплее воздуха (Tv = 20 °C)."},
      {"air warmer than gas", [](MapRequest& r) { r.weather.Tv = 85.5; },
       "Строка 2, «Tg, °C»: газ должен быть теплее воздуха (Tv = 85,5 °C)."},
      {"no height", [](MapRequest& r) { r.sources[0].H = 0; },
       "Строка 1, «H, м»: должно быть больше 0."},
      {"negative share", [](MapRequest& r) { r.sources[1].share = -5; },
       "Строка 2, «Доля, %»: не может быть меньше 0."},
      {"no stratification", [](MapRequest& r) { r.weather.A = 0; },
       "Коэффициент стратификации A должен быть больше 0."},
      {"no terrain", [](MapRequest& r) { r.weather.eta = -1; },
       "Коэффициент рельефа η должен быть больше 0."},
      {"settling of 5", [](MapRequest& r) { r.weather.F = 5; },
       "Коэффициент оседания F должен быть не меньше 1 и меньше 5."},
      {"settling below 1", [](MapRequest& r) { r.weather.F = 0.5; },
       "Коэффициент оседания F должен быть не меньше 1 и меньше 5."},
      {"calm", [](MapRequest& r) { r.wind.speed = 0.4; },
       "Скорость ветра должна быть не меньше 0,5 м/с."},
      {"low u*", [](MapRequest& r) { r.wind.uStar = 0.49; },
       "Скорость u* должна быть не меньше 0,5 м/с."},
      // Every half metre a second up to u* is a speed of the scan.
      {"storm u*", [](MapRequest& r) { r.wind.uStar = 50.5; },
       "Скорость u* должна быть не больше 50 м/с."},
      {"no step", [](MapRequest& r) { r.step = 0; }, "Шаг сетки должен быть больше 0."},
      {"no levels", [](MapRequest& r) { r.levels.clear(); }, "Уровни изолиний: список пуст."},
      {"falling levels",
       [](MapRequest& r) {
         r.levels = {0.1, 2, 1};
       },
       "Уровни изолиний должны возрастать: 1 стоит после 2."},
      {"repeated level",
       [](MapRequest& r) {
         r.levels = {0.5, 0.5};
       },
       "Уровни изолиний должны возрастать: 0,5 стоит после 0,5."},
      {"zero level",
       [](MapRequest& r) {
         r.levels = {0, 1};
       },
       "Уровни изолиний должны быть больше 0."},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    MapRequest r = Valid();
    row.change(r);
    EXPECT_THROW_MSG(CheckRequest(r), Error, row.message);
  }
}

TEST_F(MapInputs, FieldsNameThemselvesWhenTheyHoldNoNumber) {
  EXPECT_EQ(FieldNumber("Шаг сетки, м", " 2,5 ", ','), 2.5);
  EXPECT_THROW_MSG(FieldNumber("Шаг сетки, м", "пять", ','), Error,
                   "Шаг сетки, м: «пять» — не число.");
}

TEST_F(MapInputs, LevelsAreAListSeparatedBySemicolons) {
  EXPECT_EQ(ParseLevels("0,05; 0,1;1 ;  2", ','), (std::vector<double>{0.05, 0.1, 1, 2}));
  EXPECT_EQ(ParseLevels("  ", ','), std::vector<double>{});
  EXPECT_EQ(ParseLevels("0,5;", ','), std::vector<double>{0.5});
  EXPECT_THROW_MSG(ParseLevels("0,1; ; 1", ','), Error, "Уровни изолиний: «» — не число.");
  EXPECT_THROW_MSG(ParseLevels("0,1, 1", ','), Error, "Уровни изолиний: «0,1, 1» — не число.");
  EXPECT_EQ(LevelsText({0.05, 0.1, 0.2, 0.5, 1, 2, 5, 10}, ','),
            "0,05; 0,1; 0,2; 0,5; 1; 2; 5; 10");
}

TEST_F(MapInputs, TooFineAStepSaysHowManyNodesItWouldMake) {
  EXPECT_EQ(TooManyNodes(0.2, 6373417.2, ','),
            "Шаг сетки 0,2 м слишком мелкий: узлов было бы 6373418, а допускается не более "
            "4000000.");
  // A step so fine that the count is out of all proportion says so without the count.
  EXPECT_EQ(TooManyNodes(1e-300, std::numeric_limits<double>::infinity(), ','),
            "Шаг сетки 1E-300 м слишком мелкий: узлов было бы больше 1E15, а допускается не "
            "более 4000000.");
}

TEST_F(MapInputs, EachSourceEmitsItsShareOfTheSecondEmission) {
  const auto sources = EmittingSources(Valid(), 0.623);
  ASSERT_EQ(sources.size(), 2u);
  EXPECT_DOUBLE_EQ(sources[0].M, 0.3738);
  EXPECT_DOUBLE_EQ(sources[1].M, 0.2492);
  EXPECT_EQ(sources[1].X, 50);
  EXPECT_EQ(sources[1].H, 20);
  EXPECT_EQ(sources[1].Tg, 80);
}

}  // namespace
}  // namespace mirtal
