#include "map/map_inputs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <vector>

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
      {SourceColumn::kH, "0", "Строка 3, «H, м»: должно быть от 1 до 500."},
      {SourceColumn::kD, "-0,5", "Строка 3, «D, м»: должно быть от 0,01 до 50."},
      {SourceColumn::kW0, "", "Строка 3, «w0, м/с»: «» — не число."},
      {SourceColumn::kTg, "-30", ""},
      {SourceColumn::kShare, "0", ""},
      {SourceColumn::kShare, "-1", "Строка 3, «Доля, %»: должно быть от 0 до 1000."},
      {SourceColumn::kShare, "250", ""},
      // Each bound itself is in, the next number out.
      {SourceColumn::kX, "-100000", ""},
      {SourceColumn::kX, "100000,001", "Строка 3, «X, м»: должно быть от -100000 до 100000."},
      {SourceColumn::kX, "1,7976931348623157E308",
       "Строка 3, «X, м»: должно быть от -100000 до 100000."},
      {SourceColumn::kY, "0,001", ""},
      {SourceColumn::kY, "0", ""},
      {SourceColumn::kX, "1E-300",
       "Строка 3, «X, м»: должно быть 0 или по модулю не меньше 0,001."},
      {SourceColumn::kY, "-0,0009",
       "Строка 3, «Y, м»: должно быть 0 или по модулю не меньше 0,001."},
      {SourceColumn::kH, "1", ""},
      {SourceColumn::kH, "500", ""},
      {SourceColumn::kH, "1E6", "Строка 3, «H, м»: должно быть от 1 до 500."},
      {SourceColumn::kD, "0,01", ""},
      {SourceColumn::kD, "50,5", "Строка 3, «D, м»: должно быть от 0,01 до 50."},
      {SourceColumn::kW0, "100", ""},
      {SourceColumn::kW0, "1E-300", "Строка 3, «w0, м/с»: должно быть от 0,01 до 100."},
      {SourceColumn::kTg, "2000", ""},
      {SourceColumn::kTg, "1E308", "Строка 3, «Tg, °C»: должно быть от -60 до 2000."},
      {SourceColumn::kTg, "-61", "Строка 3, «Tg, °C»: должно быть от -60 до 2000."},
      {SourceColumn::kShare, "1000", ""},
      {SourceColumn::kShare, "1000,5", "Строка 3, «Доля, %»: должно быть от 0 до 1000."},
      // A number that its file's 15 digits would not give back; more digits that give the
      // same number are no matter.
      {SourceColumn::kX, "0,30000000000000004",
       "Строка 3, «X, м»: в числе больше 15 значащих цифр."},
      {SourceColumn::kX, "0,3000000000000000000001", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    const auto problem = SourceCellProblem(2, row.column, row.text, ',');
    EXPECT_EQ(problem.value_or(""), row.problem);
  }
}

// The gas is compared with the air as the cell is typed, when the air's temperature is known.
TEST_F(MapInputs, AGasNoWarmerThanTheAirIsNamedAsItsCellIsTyped) {
  EXPECT_EQ(SourceCellProblem(0, SourceColumn::kTg, "20", ',', 20).value_or(""),
            "Строка 1, «Tg, °C»: газ должен быть теплее воздуха (Tv = 20 °C).");
  EXPECT_EQ(SourceCellProblem(0, SourceColumn::kTg, "15,5", ',', 25.5).value_or(""),
            "Строка 1, «Tg, °C»: газ должен быть теплее воздуха (Tv = 25,5 °C).");
  EXPECT_FALSE(SourceCellProblem(0, SourceColumn::kTg, "20,0000000000001", ',', 20));
  EXPECT_FALSE(SourceCellProblem(0, SourceColumn::kTg, "20", ','));
  // The cell's own bounds come first.
  EXPECT_EQ(SourceCellProblem(0, SourceColumn::kTg, "-70", ',', 20).value_or(""),
            "Строка 1, «Tg, °C»: должно быть от -60 до 2000.");
}

TEST_F(MapInputs, EveryFieldNamesItselfWithItsBounds) {
  struct Row {
    MapField field;
    std::vector<const char*> accepted;
    const char* refused;
    const char* message;
  };
  const Row rows[] = {
      {MapField::kTv,
       {"-60", "60", "20"},
       "-1E308",
       "Температура воздуха Tv должна быть от -60 до 60 °C."},
      {MapField::kTv, {}, "60,1", "Температура воздуха Tv должна быть от -60 до 60 °C."},
      {MapField::kA,
       {"100", "300", "200"},
       "99",
       "Коэффициент стратификации A должен быть от 100 до 300."},
      {MapField::kEta, {"1", "5"}, "0,99", "Коэффициент рельефа η должен быть от 1 до 5."},
      {MapField::kF,
       {"1", "4,99"},
       "5",
       "Коэффициент оседания F должен быть не меньше 1 и меньше 5."},
      {MapField::kDirection,
       {"-1E300", "0", "360", "1E300"},
       "0,30000000000000004",
       "Направление ветра: в числе больше 15 значащих цифр."},
      {MapField::kSpeed, {"0,5", "50"}, "1E300", "Скорость ветра должна быть от 0,5 до 50 м/с."},
      {MapField::kUStar, {"0,5", "50"}, "0,49", "Скорость u* должна быть от 0,5 до 50 м/с."},
      {MapField::kStep,
       {"1E-300", "1000"},
       "1E308",
       "Шаг сетки должен быть больше 0 и не больше 1000 м."},
      {MapField::kStep, {}, "0", "Шаг сетки должен быть больше 0 и не больше 1000 м."},
      {MapField::kScale,
       {"0,01", "100"},
       "1E308",
       "Масштаб плана должен быть от 0,01 до 100 м на пиксель."},
      {MapField::kStarX,
       {"0", "10000"},
       "1,7976931348623157E308",
       "Центр плана x должен быть от 0 до 10000 пикселей."},
      {MapField::kStarY, {"0", "10000"}, "-1", "Центр плана y должен быть от 0 до 10000 пикселей."},
      {MapField::kStarY, {}, "тут", "Центр плана y: «тут» — не число."},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.message);
    for (const char* text : row.accepted) {
      EXPECT_FALSE(FieldProblem(row.field, text, ',')) << text;
      EXPECT_EQ(FieldValue(row.field, text, ','), TextToNumber(text, ','));
    }
    EXPECT_EQ(FieldProblem(row.field, row.refused, ',').value_or(""), row.message);
    EXPECT_THROW_MSG(FieldValue(row.field, row.refused, ','), Error, row.message);
  }
}

// The quick test agrees with its definition: the 15-digit text reads back as the number.
TEST_F(MapInputs, ANumberKeepsInItsFileJustWhenItsFifteenDigitsReadBack) {
  std::mt19937_64 random(20240517);
  std::uniform_int_distribution<int> digits(1, 17);
  std::uniform_int_distribution<int> exponent(-30, 30);
  for (int k = 0; k < 20000; ++k) {
    // Numbers of 1 to 17 significant digits, as they are typed or pasted.
    std::string text = std::to_string(random() % 9 + 1);
    for (int d = digits(random); d > 1; --d) text += std::to_string(random() % 10);
    text.insert(1, ",");
    text += "E" + std::to_string(exponent(random));
    const double v = TextToNumber(text, ',');
    const auto back = NumberIn(NumberText(v, ','), ',');
    EXPECT_EQ(KeepsInFile(v), back == v) << text;
  }
  EXPECT_TRUE(KeepsInFile(0));
  EXPECT_TRUE(KeepsInFile(-262.5));
  EXPECT_TRUE(KeepsInFile(0.1));
  EXPECT_FALSE(KeepsInFile(0.1 + 0.2));
  // The value of the report: its 15-digit text, 1,79769313486232E308, is beyond a double.
  EXPECT_FALSE(KeepsInFile(std::numeric_limits<double>::max()));
  EXPECT_FALSE(NumberIn(NumberText(std::numeric_limits<double>::max(), ','), ','));
}

TEST_F(MapInputs, ADirectionOutside360IsTakenModulo360AsItsTextShowsIt) {
  struct Row {
    double typed;
    double within;
  };
  const Row rows[] = {{400, 40},       {-90, 270},
                      {720, 0},        {-720, 0},
                      {360, 360},      {0, 0},
                      {247.5, 247.5},  {-0.5, 359.5},
                      {1080.25, 0.25}, {370.123456789012, 10.123456789012}};
  for (const Row& row : rows) EXPECT_EQ(DirectionWithin360(row.typed), row.within) << row.typed;
  for (const double typed : {1e300, -1e300, 1e17 + 3, -123456789.125}) {
    const double within = DirectionWithin360(typed);
    EXPECT_GE(within, 0) << typed;
    EXPECT_LE(within, 360) << typed;
    EXPECT_TRUE(KeepsInFile(within)) << typed;
    // The same direction: a whole number of turns away, to the rounding of its text.
    const double turns = (typed - within) / 360;
    EXPECT_NEAR(turns, std::round(turns), 1e-9 * std::fabs(turns) + 1e-9) << typed;
  }
}

TEST_F(MapInputs, NamesLoseTheBlanksAroundThemAndKeepTheirOwn) {
  EXPECT_EQ(SourceName("  Котельная, труба  2 \t"), "Котельная, труба  2");
  EXPECT_EQ(SourceName("\tЦех"), "Цех");
  EXPECT_EQ(SourceName("   "), "");
  EXPECT_EQ(SourceName(""), "");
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
      {"air warmer than gas",
       [](MapRequest& r) {
         r.weather.Tv = 45.5;
         r.sources[1].Tg = 45;
       },
       "Строка 2, «Tg, °C»: газ должен быть теплее воздуха (Tv = 45,5 °C)."},
      // An air temperature out of its bounds is named itself, not through the gas.
      {"air of a furnace", [](MapRequest& r) { r.weather.Tv = 85.5; },
       "Температура воздуха Tv должна быть от -60 до 60 °C."},
      {"no height", [](MapRequest& r) { r.sources[0].H = 0; },
       "Строка 1, «H, м»: должно быть от 1 до 500."},
      {"negative share", [](MapRequest& r) { r.sources[1].share = -5; },
       "Строка 2, «Доля, %»: должно быть от 0 до 1000."},
      {"no stratification", [](MapRequest& r) { r.weather.A = 0; },
       "Коэффициент стратификации A должен быть от 100 до 300."},
      {"no terrain", [](MapRequest& r) { r.weather.eta = -1; },
       "Коэффициент рельефа η должен быть от 1 до 5."},
      {"settling of 5", [](MapRequest& r) { r.weather.F = 5; },
       "Коэффициент оседания F должен быть не меньше 1 и меньше 5."},
      {"settling below 1", [](MapRequest& r) { r.weather.F = 0.5; },
       "Коэффициент оседания F должен быть не меньше 1 и меньше 5."},
      {"calm", [](MapRequest& r) { r.wind.speed = 0.4; },
       "Скорость ветра должна быть от 0,5 до 50 м/с."},
      {"low u*", [](MapRequest& r) { r.wind.uStar = 0.49; },
       "Скорость u* должна быть от 0,5 до 50 м/с."},
      // Every half metre a second up to u* is a speed of the scan.
      {"storm u*", [](MapRequest& r) { r.wind.uStar = 50.5; },
       "Скорость u* должна быть от 0,5 до 50 м/с."},
      {"no step", [](MapRequest& r) { r.step = 0; },
       "Шаг сетки должен быть больше 0 и не больше 1000 м."},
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
      {"level its file would change",
       [](MapRequest& r) {
         r.levels = {0.1, 0.1 + 0.2};
       },
       "Уровни изолиний: в числе больше 15 значащих цифр."},
      // What was taken for a grid too fine or gave a bare fault, named by its field.
      {"source of a million metres", [](MapRequest& r) { r.sources[0].H = 1e6; },
       "Строка 1, «H, м»: должно быть от 1 до 500."},
      {"air of -1E308", [](MapRequest& r) { r.weather.Tv = -1e308; },
       "Температура воздуха Tv должна быть от -60 до 60 °C."},
      {"gas of 1E308", [](MapRequest& r) { r.sources[1].Tg = 1e308; },
       "Строка 2, «Tg, °C»: должно быть от -60 до 2000."},
      {"step of 1E308", [](MapRequest& r) { r.step = 1e308; },
       "Шаг сетки должен быть больше 0 и не больше 1000 м."},
      {"source at 1E-300", [](MapRequest& r) { r.sources[1].X = 1e-300; },
       "Строка 2, «X, м»: должно быть 0 или по модулю не меньше 0,001."},
      {"source at 1E200", [](MapRequest& r) { r.sources[0].Y = 1e200; },
       "Строка 1, «Y, м»: должно быть от -100000 до 100000."},
      {"mouth of 1E-300", [](MapRequest& r) { r.sources[0].D = 1e-300; },
       "Строка 1, «D, м»: должно быть от 0,01 до 50."},
      {"exit of 1E300", [](MapRequest& r) { r.sources[1].w0 = 1e300; },
       "Строка 2, «w0, м/с»: должно быть от 0,01 до 100."},
      {"terrain of 1E300", [](MapRequest& r) { r.weather.eta = 1e300; },
       "Коэффициент рельефа η должен быть от 1 до 5."},
      {"wind of 1E300", [](MapRequest& r) { r.wind.speed = 1e300; },
       "Скорость ветра должна быть от 0,5 до 50 м/с."},
      {"direction its file would change", [](MapRequest& r) { r.wind.direction = 0.1 + 0.2; },
       "Направление ветра: в числе больше 15 значащих цифр."},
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

namespace mirtal {
namespace {

// Whatever the bounds let through, the calculation takes without a floating-point fault:
// every corner of the sources' and the weather's bounds, with sources at the least and the
// greatest coordinates, at the lowest and the highest wind, and the whole scan at two corners.
TEST_F(MapInputs, EveryCornerOfTheBoundsIsCalculatedWithoutAFault) {
  const double heights[] = {1, 500}, mouths[] = {0.01, 50}, exits[] = {0.01, 100};
  const double airs[] = {-60, 60}, strata[] = {100, 300}, terrains[] = {1, 5};
  const double settlings[] = {1, 4.99999999999999}, shares[] = {1e-300, 1000};
  int corner = 0;
  for (double H : heights)
    for (double D : mouths)
      for (double w0 : exits)
        for (double Tv : airs)
          for (bool hot : {false, true})
            for (double A : strata)
              for (double eta : terrains)
                for (double F : settlings)
                  for (double share : shares) {
                    // The gas is as little warmer than the air as its file keeps, or as hot as
                    // may be.
                    const double Tg = hot ? 2000 : Tv + 1e-12;
                    MapRequest r;
                    r.sources = {{"у угла", 0.001, -0.001, H, D, w0, Tg, share},
                                 {"вдали", 100000, -100000, H, D, w0, Tg, share}};
                    r.weather = {Tv, A, eta, F};
                    r.wind.direction = 45 + corner % 4 * 90;
                    r.wind.speed = corner % 2 ? 0.5 : 50;
                    r.step = 1000;
                    r.levels = {1};
                    ++corner;
                    SCOPED_TRACE(corner);
                    ASSERT_NO_THROW(CheckRequest(r));
                    const auto sources = EmittingSources(r, 1000);
                    const MapGrid grid = RequestGrid(r, sources, 0.15, 52400, 45700, ',');
                    const auto field = ComputeConcentrationMap(sources, r.weather, r.wind, grid, 2);
                    EXPECT_TRUE(std::isfinite(field.max));
                    if (corner == 1 || corner == 256) {
                      r.wind = {};
                      r.wind.uStar = kMaxUStar;
                      ComputeConcentrationMap(sources, r.weather, r.wind,
                                              RequestGrid(r, sources, 0.15, 52400, 45700, ','), 4);
                    }
                  }
  EXPECT_EQ(corner, 512);
}

}  // namespace
}  // namespace mirtal
