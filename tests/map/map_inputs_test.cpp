/*
 * Pins down how typed text becomes a checked map request and then a calculation. The earlier tests
 * hand cell and field texts to checkers that answer with an optional Russian message; later ones
 * build a request in memory, spoil it in one way and expect an Error with such a message. Shipped
 * supplies a store in which pollutants 1 to 8 have a ПДК, and Valid a request that passes against
 * it, so a refusal comes from the change under test. The closing tests carry accepted requests on
 * through SiteRequest to a grid and through ComputeSiteMap to figures. The decimal separator is
 * state outside the tests, which the fixture sets and restores.
 */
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
#include "store/ini_file.h"
#include "support/gtest_extra.h"
#include "support/temporary_store.h"

namespace mirtal {
namespace {

// Runs a test with a decimal comma as the current separator. Most checkers here are handed a
// separator, but CheckRequest and RequestProblem are not, and the messages expected of
// CheckRequest contain numbers such as 45,5, so these tests depend on the setting.
class MapInputs : public testing::Test {
 protected:
  // The old separator has to be read before the new one is set, or TearDown would put the comma
  // back and leave it to the tests that follow in the same process.
  void SetUp() override {
    before_ = DecimalSeparator();
    SetDecimalSeparator(',');
  }
  // GoogleTest calls this after a failed assertion too, so a test that stops early still gives the
  // separator back.
  void TearDown() override { SetDecimalSeparator(before_); }

 private:
  // The initial value is replaced in SetUp before a test body runs; GoogleTest builds a new
  // fixture object for each test, so nothing is carried over here.
  char before_ = '.';
};

// The shipped store's names and ПДК, as the map reads them.
StorePollutants Shipped() {
  // The pdkProblem texts are left as they start out, which the checks take as nothing wrong with
  // the ПДК. Tests that need a faulty pollutant change their own copy.
  StorePollutants s;
  // Listed from pollutant 1 on, in the same order as the ПДК below; a change of order must be made
  // in both lists, and in the expected messages that quote a name for a number.
  const char* names[] = {"пыль гипсовая",      "оксид углерода", "оксид азота",
                         "пыль металлическая", "пыль древесная", "пыль цемента",
                         "абразивно-металлическая пыль", "углеводороды"};
  const double pdk[] = {0.15, 3, 0.06, 0.04, 0.1, 0.1, 0.04, 1.5};
  // Pollutants are numbered from 1 and the two lists from 0, hence p - 1: pollutant 4 takes
  // names[3], пыль металлическая, and pdk[3], 0.04. Slot 0 of the store's arrays is not filled.
  // Both lists must hold at least kPollutantCount entries, or the loop reads past their end.
  for (int p = 1; p <= kPollutantCount; ++p) {
    s.names[p] = names[p - 1];
    s.pdk[p] = pdk[p - 1];
  }
  return s;
}

// Short names that keep the tables below readable. They stand before the first test because the
// default kind of its rows uses one.
constexpr SourceKind kHot = SourceKind::kHotPoint;
constexpr SourceKind kCold = SourceKind::kColdPoint;
constexpr SourceKind kArea = SourceKind::kArea;

// Passes one text at a time with its column and the kind of its source, since the same text can be
// fine for one kind and refused for another: 0,5 in the H column suits an area, whose least is
// 0,5, but is below the 1 a stack needs.
TEST_F(MapInputs, CellsAreCheckedAsTheyAreTyped) {
  struct Row {
    int column;
    const char* text;
    const char* problem;  // empty: none
    // Rows that name no kind are hot stacks, so a kind is written just where it matters to the
    // answer.
    SourceKind kind = kHot;
  };
  // The two long fractions near the end differ in the number they give. 0,30000000000000004 is the
  // double next above that of 0,3, so fifteen digits would write 0,3 and read back another number;
  // 0,3000000000000000000001 already reads as the double of 0,3 and loses nothing.
  const Row rows[] = {
      {SourceColumn::kName, "", ""},
      {SourceColumn::kName, "12; труба", ""},
      {SourceColumn::kKind, "точечный", ""},
      {SourceColumn::kKind, "точечный холодный", ""},
      {SourceColumn::kKind, "площадной", ""},
      {SourceColumn::kKind, "Площадной",
       "Строка 3, «Вид»: «Площадной» — нет такого вида (точечный, точечный холодный, "
       "площадной)."},
      {SourceColumn::kX, "-40,5", ""},
      {SourceColumn::kY, "1E3", ""},
      {SourceColumn::kH, "abc", "Строка 3, «H, м»: «abc» — не число."},
      {SourceColumn::kH, "10.5", "Строка 3, «H, м»: «10.5» — не число."},
      {SourceColumn::kH, "0", "Строка 3, «H, м»: должно быть от 1 до 500."},
      {SourceColumn::kH, "0", "Строка 3, «H, м»: должно быть от 1 до 500.", kCold},
      // An unorganised source may lie lower than a stack, but not on the ground.
      {SourceColumn::kH, "0,5", "", kArea},
      {SourceColumn::kH, "0", "Строка 3, «H, м»: должно быть от 0,5 до 500.", kArea},
      {SourceColumn::kH, "-2", "Строка 3, «H, м»: должно быть от 0,5 до 500.", kArea},
      {SourceColumn::kD, "-0,5", "Строка 3, «D, м»: должно быть от 0,01 до 50."},
      {SourceColumn::kD, "-0,5", "Строка 3, «D, м»: должно быть от 0,01 до 50.", kCold},
      {SourceColumn::kW0, "", "Строка 3, «w0, м/с»: «» — не число."},
      {SourceColumn::kTg, "-30", ""},
      // What a kind does not use is not read: the area has no mouth, the cold vent no gas.
      {SourceColumn::kD, "нет", "", kArea},
      {SourceColumn::kW0, "-1", "", kArea},
      {SourceColumn::kTg, "тепло", "", kCold},
      {SourceColumn::kTg, "-100", "", kArea},
      {SourceColumn::kLength, "0", ""},
      {SourceColumn::kWidth, "-5", "", kCold},
      {SourceColumn::kRotation, "сорок", ""},
      {SourceColumn::kLength, "0", "Строка 3, «Длина, м»: должно быть больше 0 и не больше 10000.",
       kArea},
      {SourceColumn::kWidth, "-5", "Строка 3, «Ширина, м»: должно быть больше 0 и не больше 10000.",
       kArea},
      {SourceColumn::kLength, "10000", "", kArea},
      {SourceColumn::kWidth, "0,001", "", kArea},
      {SourceColumn::kWidth, "10000,5",
       "Строка 3, «Ширина, м»: должно быть больше 0 и не больше 10000.", kArea},
      {SourceColumn::kRotation, "-360", "", kArea},
      {SourceColumn::kRotation, "45,5", "", kArea},
      {SourceColumn::kRotation, "361", "Строка 3, «Поворот, °»: должно быть от -360 до 360.",
       kArea},
      {SourceColumn::kRotation, "сорок", "Строка 3, «Поворот, °»: «сорок» — не число.", kArea},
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
       "Строка 3, «Y, м»: должно быть 0 или по модулю не меньше 0,001.", kArea},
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
      // A number that its file's 15 digits would not give back; more digits that give the
      // same number are no matter.
      {SourceColumn::kX, "0,30000000000000004",
       "Строка 3, «X, м»: в числе больше 15 значащих цифр."},
      {SourceColumn::kX, "0,3000000000000000000001", ""},
      {SourceColumn::kLength, "20,000000000000004",
       "Строка 3, «Длина, м»: в числе больше 15 значащих цифр.", kArea},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(kSourceColumnTitles[row.column]) + " " + row.text);
    // The row is counted from 0 and named from 1, so 2 gives «Строка 3» in the messages. No air
    // temperature is passed, which is why a gas of -30 is accepted in this table: it is held
    // against the column's own bounds alone.
    const auto problem = SourceCellProblem(2, row.column, row.text, ',', row.kind);
    // No problem is folded into an empty text, so accepted and refused rows share one comparison.
    EXPECT_EQ(problem.value_or(""), row.problem);
  }
}

// The gas is compared with the air as the cell is typed, when the air's temperature is known;
// a cold vent's gas is not.
TEST_F(MapInputs, AGasNoWarmerThanTheAirIsNamedAsItsCellIsTyped) {
  // Equal temperatures are refused: the gas must be strictly warmer than the air. The last
  // argument is the air's temperature, and the message repeats it so that the user sees what the
  // cell was compared with.
  EXPECT_EQ(SourceCellProblem(0, SourceColumn::kTg, "20", ',', kHot, 20).value_or(""),
            "Строка 1, «Tg, °C»: газ должен быть теплее воздуха (Tv = 20 °C); источник без "
            "перегрева — «точечный холодный».");
  // The air's temperature is given as the number 25.5 and shown as 25,5, in the separator that was
  // passed for the cell.
  EXPECT_EQ(SourceCellProblem(0, SourceColumn::kTg, "15,5", ',', kHot, 25.5).value_or(""),
            "Строка 1, «Tg, °C»: газ должен быть теплее воздуха (Tv = 25,5 °C); источник без "
            "перегрева — «точечный холодный».");
  // The least excess that fifteen digits can show above 20: the text has 2, 0 and thirteen
  // decimals, so it passes the digit rule as well as the comparison with the air.
  EXPECT_FALSE(SourceCellProblem(0, SourceColumn::kTg, "20,0000000000001", ',', kHot, 20));
  // With no air temperature given there is nothing to compare with, and 20 lies within the
  // column's bounds.
  EXPECT_FALSE(SourceCellProblem(0, SourceColumn::kTg, "20", ',', kHot));
  EXPECT_FALSE(SourceCellProblem(0, SourceColumn::kTg, "15", ',', kCold, 20));
  // The cell's own bounds come first.
  EXPECT_EQ(SourceCellProblem(0, SourceColumn::kTg, "-70", ',', kHot, 20).value_or(""),
            "Строка 1, «Tg, °C»: должно быть от -60 до 2000.");
}

// An emission, a background and a group's pollutants are checked as they are typed, each
// named by its row and column.
TEST_F(MapInputs, EmissionsBackgroundsAndGroupsNameTheirCell) {
  // Pollutant 5 is made to look as ReadStorePollutants leaves one that the store has no ПДК for:
  // the figure 0 together with a text saying what is wrong. The checks pass that text on to the
  // user as it stands, after the name of the cell.
  StorePollutants store = Shipped();
  store.pdk[5] = 0;
  store.pdkProblem[5] = "ПДК вещества «пыль древесная» в файле ridazoVI.ini нет";
  struct Row {
    const char* what;
    // Holds the checker's answer, worked out while the table is built, rather than its arguments.
    // Three checkers with different parameters can so share one table and one loop.
    std::optional<std::string> problem;
    const char* expected;
  };
  // The numbering differs between the checkers. Source rows and groups are counted from 0, so
  // emission row 4 is «Строка 5» and group 1 is «Группа 2»; pollutants keep their own numbers from
  // 1, and a background's row is its pollutant's number, so pollutant 3 is «строка 3».
  const Row rows[] = {
      {"emission", EmissionCellProblem(4, 1, "0,34225", ',', store), ""},
      {"no emission", EmissionCellProblem(4, 1, "0", ',', store), ""},
      {"most an emission", EmissionCellProblem(4, 8, "10000", ',', store), ""},
      {"negative emission", EmissionCellProblem(4, 1, "-0,1", ',', store),
       "Строка 5, «пыль гипсовая, г/с»: должно быть от 0 до 10000."},
      {"emission not a number", EmissionCellProblem(0, 7, "много", ',', store),
       "Строка 1, «абразивно-металлическая пыль, г/с»: «много» — не число."},
      {"emission of a storm", EmissionCellProblem(0, 2, "1E307", ',', store),
       "Строка 1, «оксид углерода, г/с»: должно быть от 0 до 10000."},
      {"emission without a ПДК", EmissionCellProblem(2, 5, "0,01", ',', store),
       "Строка 3, «пыль древесная, г/с»: ПДК вещества «пыль древесная» в файле ridazoVI.ini "
       "нет."},
      // Nothing emitted needs no ПДК.
      {"nothing without a ПДК", EmissionCellProblem(2, 5, "0", ',', store), ""},
      {"emission of 17 digits", EmissionCellProblem(0, 3, "0,30000000000000004", ',', store),
       "Строка 1, «оксид азота, г/с»: в числе больше 15 значащих цифр."},
      {"background", BackgroundCellProblem(1, "0,05", ',', store), ""},
      {"negative background", BackgroundCellProblem(3, "-0,01", ',', store),
       "Фон, строка 3 («оксид азота»): должно быть от 0 до 1000 мг/м³."},
      {"background not a number", BackgroundCellProblem(8, "", ',', store),
       "Фон, строка 8 («углеводороды»): «» — не число."},
      {"group", GroupCellProblem(0, GroupColumn::kMembers, "1; 6", store), ""},
      {"group apart by commas", GroupCellProblem(0, GroupColumn::kMembers, " 2,3 ", store), ""},
      {"group's name", GroupCellProblem(0, GroupColumn::kName, "", store), ""},
      {"empty group", GroupCellProblem(1, GroupColumn::kMembers, " ; ", store),
       "Группа 2, «Вещества (номера)»: нет ни одного вещества."},
      {"no such pollutant", GroupCellProblem(0, GroupColumn::kMembers, "1; 9", store),
       "Группа 1, «Вещества (номера)»: «9» — нет такого вещества (номера от 1 до 8)."},
      {"pollutant 0", GroupCellProblem(0, GroupColumn::kMembers, "0", store),
       "Группа 1, «Вещества (номера)»: «0» — нет такого вещества (номера от 1 до 8)."},
      {"a name for a number", GroupCellProblem(0, GroupColumn::kMembers, "1; пыль", store),
       "Группа 1, «Вещества (номера)»: «пыль» — нет такого вещества (номера от 1 до 8)."},
      {"negative number", GroupCellProblem(0, GroupColumn::kMembers, "-1", store),
       "Группа 1, «Вещества (номера)»: «-1» — нет такого вещества (номера от 1 до 8)."},
      {"twice", GroupCellProblem(0, GroupColumn::kMembers, "3; 2; 3", store),
       "Группа 1, «Вещества (номера)»: вещество 3 указано дважды."},
      {"member without a ПДК", GroupCellProblem(0, GroupColumn::kMembers, "4; 5", store),
       "Группа 1, «Вещества (номера)»: ПДК вещества «пыль древесная» в файле ridazoVI.ini нет."},
  };
  for (const Row& row : rows) EXPECT_EQ(row.problem.value_or(""), row.expected) << row.what;
  // Semicolons, commas and blanks each part the numbers, and a run of them counts as one break:
  // the semicolon and space after 1 leave no empty member between 1 and 6.
  EXPECT_EQ(MembersIn("1; 6,7  8"), (std::vector<int>{1, 6, 7, 8}));
  EXPECT_EQ(MembersText({2, 3}), "2; 3");
  // Writing and reading back keeps the order given, 8 before 1; the members are not sorted.
  EXPECT_EQ(MembersIn(MembersText({8, 1})), (std::vector<int>{8, 1}));
}

// The store's ПДК as the map takes them: a missing, unreadable or non-positive one named.
TEST_F(MapInputs, TheStoresPdkAreReadWithWhatIsWrongWithEach) {
  // Works on a store in a temporary folder that holds just the entries written below. Pollutants 2
  // to 5 get no name there, so the messages fall back on «вещество» with the number.
  const test::TemporaryStore folder;
  IniFile store(folder.Path());
  store.Write("Naz", "1", "пыль гипсовая");
  store.Write("PDK", "1", "0,15");
  store.Write("PDK", "2", "0");
  store.Write("PDK", "3", "мало");
  store.Write("PDK", "4", "0.04");
  // The second argument holds the decimal separators accepted in the store. With the comma alone
  // 0.04 is not a number; further down the same store is read with a comma and a point, and the
  // entry gives 0.04.
  const StorePollutants s = ReadStorePollutants(store, ",");
  EXPECT_EQ(s.pdk[1], 0.15);
  EXPECT_EQ(s.pdkProblem[1], "");
  // Zero reads well as a number but cannot serve as a divisor for shares, so it has a message of
  // its own, apart from those for an unreadable entry and for one that is not there.
  EXPECT_EQ(s.pdkProblem[2], "ПДК вещества «вещество 2» в файле ridazoVI.ini — 0 мг/м³, а "
                             "должна быть больше 0");
  EXPECT_EQ(s.pdkProblem[3], "ПДК вещества «вещество 3» в файле ridazoVI.ini — «мало», не число");
  EXPECT_EQ(s.pdkProblem[4], "ПДК вещества «вещество 4» в файле ridazoVI.ini — «0.04», не число");
  EXPECT_EQ(s.pdkProblem[5], "ПДК вещества «вещество 5» в файле ridazoVI.ini нет");
  // Where there is no entry the figure stays 0, so the text in pdkProblem is what tells the
  // reason.
  EXPECT_EQ(s.pdk[5], 0);
  // The command reads a point too.
  EXPECT_EQ(ReadStorePollutants(store, ",.").pdk[4], 0.04);
  EXPECT_EQ(PollutantName(s, 1), "пыль гипсовая");
}

// Checks the two ways to a field's value against each other: FieldProblem returns the message, and
// FieldValue either gives the number or throws that same message.
TEST_F(MapInputs, EveryFieldNamesItselfWithItsBounds) {
  struct Row {
    MapField field;
    // May be empty: a field with two refused texts to try takes a second row, and its accepted
    // ones are tried in the first.
    std::vector<const char*> accepted;
    const char* refused;
    const char* message;
  };
  // The ends of the ranges differ. F may be 1 but not 5, the step must be above 0 yet may be 1000,
  // and most others include both ends. The direction has no range, so 1E300 is taken; what it can
  // be refused for here is a number that its fifteen digits would change.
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
  // The fixed seed gives the generator the same sequence on each run, so that a failing text can
  // be met again.
  std::mt19937_64 random(20240517);
  // Up to 15 digits a decimal number in this range survives the trip through a double; with 16 or
  // 17 it may not. The range spans both, so both answers of KeepsInFile are put to the test.
  std::uniform_int_distribution<int> digits(1, 17);
  std::uniform_int_distribution<int> exponent(-30, 30);
  for (int k = 0; k < 20000; ++k) {
    // Numbers of 1 to 17 significant digits, as they are typed or pasted.
    std::string text = std::to_string(random() % 9 + 1);
    // The count is drawn once, when the loop starts. The text already has its first digit, from 1
    // to 9, so a draw of 3 adds two more and makes three significant digits.
    for (int d = digits(random); d > 1; --d) text += std::to_string(random() % 10);
    // Puts the comma after the first digit, so 314 becomes 3,14. A single digit 7 becomes «7,»,
    // and with its exponent the text can read 7,E5.
    text.insert(1, ",");
    text += "E" + std::to_string(exponent(random));
    const double v = TextToNumber(text, ',');
    const auto back = NumberIn(NumberText(v, ','), ',');
    // back is an optional number, and an empty one is unequal to any v. A text that no longer
    // reads as a number thus counts as not kept, just like one that reads as another number.
    EXPECT_EQ(KeepsInFile(v), back == v) << text;
  }
  EXPECT_TRUE(KeepsInFile(0));
  EXPECT_TRUE(KeepsInFile(-262.5));
  // A tenth has no exact double, and that does not matter: its text 0,1 reads back as the same
  // double. The sum 0.1 + 0.2 is a neighbour of the double of 0,3 and is lost when written with
  // fifteen digits.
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
  // 360 itself stays 360, while 720 and -720 come to 0. The last pair shows why the text counts:
  // subtracting 360 from the double of 370.123456789012 leaves a rounding error in the final
  // digits, and the exact comparison with 10.123456789012 holds only if the result is rounded to
  // its fifteen digits.
  const Row rows[] = {{400, 40},       {-90, 270},
                      {720, 0},        {-720, 0},
                      {360, 360},      {0, 0},
                      {247.5, 247.5},  {-0.5, 359.5},
                      {1080.25, 0.25}, {370.123456789012, 10.123456789012}};
  for (const Row& row : rows) EXPECT_EQ(DirectionWithin360(row.typed), row.within) << row.typed;
  // Numbers too long to list an exact answer for, so the result is checked by its properties:
  // within 0 to 360, kept by its text, and a whole number of turns from what was typed.
  for (const double typed : {1e300, -1e300, 1e17 + 3, -123456789.125}) {
    const double within = DirectionWithin360(typed);
    EXPECT_GE(within, 0) << typed;
    EXPECT_LE(within, 360) << typed;
    EXPECT_TRUE(KeepsInFile(within)) << typed;
    // The same direction: a whole number of turns away, to the rounding of its text.
    const double turns = (typed - within) / 360;
    // The tolerance grows with the number of turns, as the rounding does. For -123456789.125 the
    // direction is 170.875, which is 342936 turns away, and the allowance is about 0.00034 of a
    // turn.
    EXPECT_NEAR(turns, std::round(turns), 1e-9 * std::fabs(turns) + 1e-9) << typed;
  }
}

TEST_F(MapInputs, NamesLoseTheBlanksAroundThemAndKeepTheirOwn) {
  // Spaces and tabs go from both ends, while the two spaces inside the name stay. A name of blanks
  // alone becomes empty, which the name column accepts.
  EXPECT_EQ(SourceName("  Котельная, труба  2 \t"), "Котельная, труба  2");
  EXPECT_EQ(SourceName("\tЦех"), "Цех");
  EXPECT_EQ(SourceName("   "), "");
  EXPECT_EQ(SourceName(""), "");
}

// Builds a source of the default kind, which CheckRequest treats as a hot stack: the gas rule
// applies to it. The last argument goes to slot 1 of M, the slot of пыль гипсовая; the other slots
// keep their defaults.
SiteSource Stack(const char* name, double X, double Y, double H, double D, double w0, double Tg,
                 double M) {
  SiteSource s;
  s.name = name;
  s.X = X;
  s.Y = Y;
  s.H = H;
  s.D = D;
  s.w0 = w0;
  s.Tg = Tg;
  s.M[1] = M;
  return s;
}

// A request that CheckRequest accepts with Shipped: two stacks, then an area, with one group and
// rising levels. The tables rely on this shape. Their rows reach the area as sources[2] and expect
// «Строка 3», and a group added to the one here is expected to be «Группа 2», so adding or
// reordering sources or groups changes the expected messages.
MapRequest Valid() {
  MapRequest r;
  r.sources = {Stack("1", 0, 0, 10, 0.5, 4, 100, 0.3738), Stack("2", 50, 0, 20, 1, 5, 80, 0.2492)};
  SiteSource area;
  area.name = "склад";
  area.kind = kArea;
  area.X = 100;
  area.Y = 40;
  area.H = 2;
  area.length = 30;
  area.width = 20;
  area.rotation = 15;
  area.M[6] = 0.05;
  r.sources.push_back(area);
  r.background[1] = 0.02;
  r.groups = {{"пыли", {1, 6}}};
  r.levels = {0.1, 1, 10};
  return r;
}

TEST_F(MapInputs, ARequestIsCheckedFieldByField) {
  // The unspoilt request must pass first; otherwise a refusal further down could come from Valid
  // itself and not from the row's change.
  EXPECT_NO_THROW(CheckRequest(Valid(), Shipped()));
  struct Row {
    const char* name;
    // Spoils a copy of Valid in place. Some rows change several fields, because the rule they test
    // lies between fields, such as the gas against the air or an area's sides against its H and F.
    std::function<void(MapRequest&)> change;
    const char* message;
  };
  const Row rows[] = {
      {"no sources", [](MapRequest& r) { r.sources.clear(); }, "Добавьте хотя бы один источник."},
      {"nothing emitted",
       [](MapRequest& r) {
         // Clears each source, since a single emission left anywhere would make the request one
         // that emits something.
         for (SiteSource& s : r.sources) s.M = {};
       },
       "Ни один источник ничего не выбрасывает: введите выбросы, г/с, или возьмите их кнопкой "
       "«Из расчёта выбросов»."},
      {"gas as cold as air", [](MapRequest& r) { r.sources[1].Tg = 20; },
       "Строка 2, «Tg, °C»: газ должен быть теплее воздуха (Tv = 20 °C); источник без перегрева "
       "— «точечный холодный»."},
      {"air warmer than gas",
       [](MapRequest& r) {
         // Both temperatures are within their own bounds; the fault is that 45 is below 45.5. The
         // message shows 45,5 although CheckRequest is given no separator: the comma comes from
         // the fixture.
         r.weather.Tv = 45.5;
         r.sources[1].Tg = 45;
       },
       "Строка 2, «Tg, °C»: газ должен быть теплее воздуха (Tv = 45,5 °C); источник без "
       "перегрева — «точечный холодный»."},
      // An air temperature out of its bounds is named itself, not through the gas.
      {"air of a furnace", [](MapRequest& r) { r.weather.Tv = 85.5; },
       "Температура воздуха Tv должна быть от -60 до 60 °C."},
      {"no height", [](MapRequest& r) { r.sources[0].H = 0; },
       "Строка 1, «H, м»: должно быть от 1 до 500."},
      {"area on the ground", [](MapRequest& r) { r.sources[2].H = 0; },
       "Строка 3, «H, м»: должно быть от 0,5 до 500."},
      {"area without a width", [](MapRequest& r) { r.sources[2].width = 0; },
       "Строка 3, «Ширина, м»: должно быть больше 0 и не больше 10000."},
      {"area of a negative length", [](MapRequest& r) { r.sources[2].length = -3; },
       "Строка 3, «Длина, м»: должно быть больше 0 и не больше 10000."},
      // At 2 m a cell of heavy dust is 1,425 m: 211 × 71 cells.
      {"area too large for its height",
       [](MapRequest& r) {
         // The sides alone are within their bounds, as 300 and 100 are far below 10000. It is the
         // product of the cells that is refused: 211 × 71 = 14981 is more than the 10000 parts
         // allowed.
         r.weather.F = 3;
         r.sources[2].length = 300;
         r.sources[2].width = 100;
       },
       "Строка 3, «Длина, м»: источник 300 × 100 м при H = 2 м и F = 3 делится на 14981 "
       "точечных частей, а допускается не более 10000; разделите его на несколько."},
      {"area fine for its height",
       [](MapRequest& r) {
         r.weather.F = 3;
         r.sources[2].length = 300;
         r.sources[2].width = 100;
         r.sources[2].H = 3;
         r.sources[0].H = 0;
       },
       "Строка 1, «H, м»: должно быть от 1 до 500."},
      // What an area does not use is not checked.
      {"area's mouth unread",
       [](MapRequest& r) {
         r.sources[2].D = -1;
         r.sources[2].Tg = -1e300;
         r.sources[0].H = 0;
       },
       "Строка 1, «H, м»: должно быть от 1 до 500."},
      {"negative emission", [](MapRequest& r) { r.sources[1].M[3] = -0.001; },
       "Строка 2, «оксид азота, г/с»: должно быть от 0 до 10000."},
      {"emission without a ПДК", [](MapRequest& r) { r.sources[2].M[5] = 0.001; },
       "Строка 3, «пыль древесная, г/с»: ПДК вещества «пыль древесная» в файле ridazoVI.ini "
       "нет."},
      {"negative background", [](MapRequest& r) { r.background[6] = -0.5; },
       "Фон, строка 6 («пыль цемента»): должно быть от 0 до 1000 мг/м³."},
      {"group of nothing", [](MapRequest& r) { r.groups.push_back({"пустая", {}}); },
       "Группа 2, «Вещества (номера)»: нет ни одного вещества."},
      {"group of no pollutant", [](MapRequest& r) { r.groups[0].members = {1, 9}; },
       "Группа 1, «Вещества (номера)»: «9» — нет такого вещества (номера от 1 до 8)."},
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
         // The message names the first pair out of order, the later level before the earlier: 1
         // after 2. Equal neighbours are refused as well, as the next row shows with 0,5 twice.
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
         // These levels do rise, so the rule on order is met; the refusal comes from the separate
         // rule that a level must be above 0.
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
  // Valid emits nothing of pollutant 5 and has it in no group, so its lost ПДК leaves the other
  // rows alone and is met by the row that sets M[5].
  StorePollutants store = Shipped();
  store.pdk[5] = 0;
  store.pdkProblem[5] = "ПДК вещества «пыль древесная» в файле ridazoVI.ini нет";
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A new request for each row, so that one row's damage does not carry over into the next.
    MapRequest r = Valid();
    row.change(r);
    EXPECT_THROW_MSG(CheckRequest(r, store), Error, row.message);
  }
}

TEST_F(MapInputs, FieldsNameThemselvesWhenTheyHoldNoNumber) {
  // The caption is not looked up but passed in, and it opens the message when the text is no
  // number. Blanks around the number are allowed.
  EXPECT_EQ(FieldNumber("Шаг сетки, м", " 2,5 ", ','), 2.5);
  EXPECT_THROW_MSG(FieldNumber("Шаг сетки, м", "пять", ','), Error,
                   "Шаг сетки, м: «пять» — не число.");
}

TEST_F(MapInputs, LevelsAreAListSeparatedBySemicolons) {
  // The comma belongs to the number, so only semicolons part the levels; «0,1, 1» below therefore
  // stays one piece and is refused whole. Blanks alone give an empty list without an error here,
  // and it is CheckRequest that refuses a list with no levels.
  EXPECT_EQ(ParseLevels("0,05; 0,1;1 ;  2", ','), (std::vector<double>{0.05, 0.1, 1, 2}));
  EXPECT_EQ(ParseLevels("  ", ','), std::vector<double>{});
  // One semicolon at the end is allowed, but an empty piece between two others is an error, as the
  // next line shows.
  EXPECT_EQ(ParseLevels("0,5;", ','), std::vector<double>{0.5});
  EXPECT_THROW_MSG(ParseLevels("0,1; ; 1", ','), Error, "Уровни изолиний: «» — не число.");
  EXPECT_THROW_MSG(ParseLevels("0,1, 1", ','), Error, "Уровни изолиний: «0,1, 1» — не число.");
  EXPECT_EQ(LevelsText({0.05, 0.1, 0.2, 0.5, 1, 2, 5, 10}, ','),
            "0,05; 0,1; 0,2; 0,5; 1; 2; 5; 10");
}

TEST_F(MapInputs, TooFineAStepSaysHowManyNodesItWouldMake) {
  // The estimated count is a double and is rounded up for the message, 6373417.2 to 6373418. As a
  // double it can also be infinite, which the second case uses.
  EXPECT_EQ(TooManyNodes(0.2, 6373417.2, ','),
            "Шаг сетки 0,2 м слишком мелкий: узлов было бы 6373418, а допускается не более "
            "4000000.");
  // A step so fine that the count is out of all proportion says so without the count.
  EXPECT_EQ(TooManyNodes(1e-300, std::numeric_limits<double>::infinity(), ','),
            "Шаг сетки 1E-300 м слишком мелкий: узлов было бы больше 1E15, а допускается не "
            "более 4000000.");
}

// What the calculation is handed: the request with the store's ПДК over the site's grid.
TEST_F(MapInputs, TheSiteRequestCarriesTheStoresPdkOverTheSitesGrid) {
  // Follows an accepted request into the form that ComputeSiteMap takes, then shows that a step
  // too fine ends in an exception and not in a grid.
  const MapRequest r = Valid();
  const SiteMapRequest site = SiteRequest(r, Shipped(), 524, 457, ',');
  EXPECT_EQ(site.pdk, Shipped().pdk);
  EXPECT_EQ(site.background, r.background);
  ASSERT_EQ(site.groups.size(), 1u);
  EXPECT_EQ(site.groups[0].members, (std::vector<int>{1, 6}));
  ASSERT_EQ(site.sources.size(), 3u);
  EXPECT_EQ(site.sources[2].kind, kArea);
  EXPECT_EQ(site.sources[2].M[6], 0.05);
  double nodes = 0;
  // The expected grid comes from calling SiteGrid directly with the same plan size and step, so
  // the comparison shows that SiteRequest puts that grid, with its origin and counts, into the
  // request.
  const MapGrid grid = *SiteGrid(site, 524, 457, r.step, 0.1, &nodes);
  EXPECT_EQ(site.grid.nx, grid.nx);
  EXPECT_EQ(site.grid.ny, grid.ny);
  EXPECT_EQ(site.grid.i0, grid.i0);
  EXPECT_EQ(site.grid.j0, grid.j0);
  MapRequest fine = r;
  fine.step = 0.01;
  double many = 0;
  // SiteGrid gives no grid here but still reports the count through its last argument. This call
  // has to come first, because the expected message below is made from that count.
  EXPECT_FALSE(SiteGrid(site, 524, 457, 0.01, 0.1, &many));
  EXPECT_THROW_MSG(SiteRequest(fine, Shipped(), 524, 457, ','), Error,
                   TooManyNodes(0.01, many, ','));
}

}  // namespace
}  // namespace mirtal

namespace mirtal {
namespace {

// Whatever the bounds let through, the calculation takes without a floating-point fault:
// every corner of the sources' and the weather's bounds, with sources at the least and the
// greatest coordinates, at the lowest and the highest wind, and the whole scan at two corners.
TEST_F(MapInputs, EveryCornerOfTheBoundsIsCalculatedWithoutAFault) {
  const double mouths[] = {0.01, 50}, exits[] = {0.01, 100};
  const double airs[] = {-60, 60}, strata[] = {100, 300}, terrains[] = {1, 5};
  // The settling must stay below 5, and 4.99999999999999 is the greatest such number of fifteen
  // digits. The emission 1e-300 is about as good as nothing yet above 0, so the request still
  // counts as emitting.
  const double settlings[] = {1, 4.99999999999999}, emissions[] = {1e-300, 10000};
  // Counts the corners that are calculated. It also picks the wind, labels failures and selects
  // the two corners that get the scan, so reordering the loops changes which corners those are.
  int corner = 0;
  const StorePollutants store = Shipped();
  // Nine two-way choices for each of the three kinds. Those that a kind does not use are skipped
  // below, as they would repeat the same calculation.
  for (const SourceKind kind : {kHot, kCold, kArea})
    for (bool low : {true, false})
      for (double D : mouths)
        for (double w0 : exits)
          for (double Tv : airs)
            for (bool hot : {false, true})
              for (double A : strata)
                for (double eta : terrains)
                  for (double F : settlings)
                    for (double M : emissions) {
                      // An area has no mouth: its corners are its sides, each at either end.
                      if (kind == kArea && (D != mouths[0] || hot)) continue;
                      // A cold vent's gas temperature is not read, so a hot gas would be the same
                      // corner again.
                      if (kind == kCold && hot) continue;
                      SiteSource s;
                      s.kind = kind;
                      // The lower end depends on the kind: 0.5 for an area and 1 for the others.
                      // The same choice also sets the rotation and, for an area, the width.
                      s.H = kind == kArea ? (low ? 0.5 : 500) : (low ? 1 : 500);
                      s.D = D;
                      s.w0 = w0;
                      // The gas is as little warmer than the air as its file keeps, or as hot
                      // as may be.
                      s.Tg = hot ? 2000 : Tv + 1e-12;
                      // The least sides, or the most cells of its subdivision: 100 along and
                      // 100 across (a settling near 5 makes its cells a hair's breadth).
                      const double finest = AreaCellPlume(s.H, 1, {Tv, A, eta, F}).Xm / 4;
                      // The sides below are derived from this figure, so at 0 an area would have
                      // no sides and the request would be refused. With F near 5 it is tiny but
                      // must stay above 0.
                      ASSERT_GT(finest, 0) << F;
                      // Rounds a computed side to what its fifteen-digit text gives back; without
                      // this RequestProblem could refuse the side for having too many digits.
                      const auto kept = [](double v) { return TextToNumber(NumberText(v, ','), ','); };
                      const double least = kept(std::min(0.001, finest));
                      // Sides of 99.5 cells are cut into 100 each, and 100 × 100 is just the 10000
                      // parts allowed. The spare half cell keeps the rounding to fifteen digits
                      // from tipping a side over into a 101st.
                      const double most = kept(std::min(10000.0, 99.5 * finest));
                      // An area has no use for w0, so that loop chooses its length instead, while
                      // low chooses its width. Together they give the four pairs of least and
                      // greatest sides. Other kinds get a plain 20, which is not read.
                      s.length = kind == kArea ? (w0 == exits[0] ? least : most) : 20;
                      s.width = kind == kArea ? (low ? least : most) : 20;
                      s.rotation = low ? -360 : 45;
                      s.M[1] = M;
                      s.M[8] = M;
                      MapRequest r;
                      // Two copies of the same source, one at the smallest coordinates allowed
                      // besides 0 and one at the greatest, so that the distances between sources
                      // and points range from the shortest to the longest.
                      r.sources = {s, s};
                      r.sources[0].X = 0.001;
                      r.sources[0].Y = -0.001;
                      r.sources[1].X = 100000;
                      r.sources[1].Y = -100000;
                      r.background[1] = 1000;
                      r.groups = {{"все", {1, 8}}};
                      r.weather = {Tv, A, eta, F};
                      // The remainder is taken before the product, so successive corners turn
                      // through 45, 135, 225 and 315 degrees. With the speed on the next line
                      // alternating between 50 and 0.5, the wind varies without adding further
                      // loops.
                      r.wind.direction = 45 + corner % 4 * 90;
                      r.wind.speed = corner % 2 ? 0.5 : 50;
                      // The coarsest step allowed keeps the node count down, although the two
                      // sources lie about 141 km apart.
                      r.step = 1000;
                      r.levels = {1};
                      // Raised after the wind was chosen and before the label, so the first corner
                      // is labelled 1 but has the wind of 0: 45 degrees at 50 m/s.
                      ++corner;
                      SCOPED_TRACE(corner);
                      // The corner must lie within the bounds before its calculation says anything
                      // about them; a refusal here ends the whole test with the message shown.
                      ASSERT_EQ(RequestProblem(r, store).value_or(""), "");
                      const SiteMap map =
                          ComputeSiteMap(SiteRequest(r, store, 52400, 45700, ','), 2);
                      // An overflow or an undefined operation in the formulas would surface as an
                      // infinite or NaN maximum.
                      for (const PollutantField& f : map.pollutants)
                        EXPECT_TRUE(std::isfinite(f.maximum.valueWithBackground));
                      EXPECT_TRUE(std::isfinite(map.groups.at(0).maximum.shareWithBackground));
                      // Clearing the wind drops the fixed direction and speed, so these runs scan
                      // the winds up to the greatest u*. That is far more work than one wind,
                      // hence two corners alone. Both come before 513, so both are hot stacks. The
                      // result is not looked at: the run must simply end without throwing.
                      if (corner == 1 || corner == 200) {
                        r.wind = {};
                        r.wind.uStar = kMaxUStar;
                        ComputeSiteMap(SiteRequest(r, store, 52400, 45700, ','), 4);
                      }
                    }
  // A stack's 2^9 corners, a cold vent's 2^8 without its gas, an area's 2^7 without its mouth.
  EXPECT_EQ(corner, 512 + 256 + 128);
}

}  // namespace
}  // namespace mirtal
