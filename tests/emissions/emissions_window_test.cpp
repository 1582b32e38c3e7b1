/*
 * Drives the real window by simulated clicks and typing, then reads back its widgets, its public
 * fields and the store file. A pass alternates two buttons: Calculate parses the boxes, computes
 * the current source and updates the totals, and Next puts up the following source from tivro.ini.
 * After source 18 the totals are written to the store and both buttons go dead. Each test builds
 * its own Fixture, so widgets and files are not carried from one test to the next, while the
 * global Form3 points at whichever form is current. The expected figures rest on the presets in
 * the shipped tables.
 */
#include <QDir>
#include <QGlyphRun>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRawFont>
#include <QRegularExpression>
#include <QTextLayout>
#include <QtTest>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "emissions/emissions_window.h"
#include "store/ini_file.h"
#include "support/shipped_reference.h"
#include "support/window_test_support.h"

namespace {

using mirtal::test::ErrorRecorder;
using mirtal::test::ProgramFolder;

// Source 1's title is compared with this literal; the titles of the later sources are compared
// with what tivro.ini holds.
const QString kSource1Title =
    QStringLiteral("Источник №1. Выгрузка гипсового камня из автомашин на строительную площадку");
// Shown letter for letter for sources 1 to 7. The captions from source 8 on are spelled
// differently and stand in Pass(), and the comparisons are exact, so the two pairs cannot be
// merged.
const QString kDustSecond = QStringLiteral("Секудный выброс пыли");
const QString kDustAnnual = QStringLiteral("Годовой выброс пыли");

// The window and everything it needs, in a program folder of its own.
struct Fixture {
  // The order of these members matters. The folder exists before the form is built, and since
  // members are destroyed in reverse, the form goes first, while its files and the error recorder
  // are still there.
  ProgramFolder folder;
  ErrorRecorder errors;
  std::unique_ptr<TForm3> form = std::make_unique<TForm3>();

  // Form3 is a global pointer to the form owned here. It is set before Show, so anything that runs
  // during the showing already finds the right window.
  Fixture() {
    Form3 = form.get();
    form->Show();
  }
  // This body runs before the members are destroyed, so the form can still be closed, and the
  // global is cleared before its target goes away.
  ~Fixture() {
    form->close();
    Form3 = nullptr;
  }

  // Clicks the button as a user would instead of calling its handler. A disabled button ignores
  // the click, and several tests depend on that to show that nothing happens.
  void Calculate() { QTest::mouseClick(form->Button1, Qt::LeftButton); }
  void Next() { QTest::mouseClick(form->Button3, Qt::LeftButton); }

  // Label1 is the title, so the captions are one ahead of the boxes: input row 1 is Label2 beside
  // Edit1, and row 6 is Label7 beside Edit6. The result rows follow on: row 1 is Label8 over
  // Edit7, and row 4 is Label11 over Edit10.
  QLabel* InputLabel(int row) const {
    return form->findChild<QLabel*>(QStringLiteral("Label%1").arg(row + 1));
  }
  QLineEdit* InputEdit(int row) const {
    return form->findChild<QLineEdit*>(QStringLiteral("Edit%1").arg(row));
  }
  QLabel* ResultLabel(int row) const {
    return form->findChild<QLabel*>(QStringLiteral("Label%1").arg(row + 7));
  }
  QLineEdit* ResultEdit(int row) const {
    return form->findChild<QLineEdit*>(QStringLiteral("Edit%1").arg(row + 6));
  }

  // The shown rows as "1 2 3"; a row's label and box must agree.
  QString ShownInputRows() const {
    QStringList rows;
    for (int k = 1; k <= 6; ++k) {
      // isHidden tells whether the widget itself was hidden, whatever its parents do, whereas
      // isVisible would be false for every row once the window is closed.
      if (InputLabel(k)->isHidden() != InputEdit(k)->isHidden()) return QStringLiteral("split row");
      if (!InputEdit(k)->isHidden()) rows << QString::number(k);
    }
    return rows.join(' ');
  }
  QString ShownResultRows() const {
    QStringList rows;
    for (int k = 1; k <= 4; ++k) {
      if (ResultLabel(k)->isHidden() != ResultEdit(k)->isHidden())
        return QStringLiteral("split row");
      if (!ResultEdit(k)->isHidden()) rows << QString::number(k);
    }
    return rows.join(' ');
  }
  // Captions of the shown result rows, and the texts of their boxes.
  QStringList ResultCaptions() const {
    QStringList c;
    for (int k = 1; k <= 4; ++k)
      if (!ResultLabel(k)->isHidden()) c << ResultLabel(k)->text();
    return c;
  }
  QStringList Results() const {
    QStringList c;
    for (int k = 1; k <= 4; ++k)
      if (!ResultEdit(k)->isHidden()) c << ResultEdit(k)->text();
    return c;
  }
  // Sums up the two buttons in one string: "calc next" at the first show, "calc -" after Next or a
  // failed Calculate, "- next" after a successful one and "- -" when the pass is complete.
  QString Buttons() const {
    return QStringLiteral("%1 %2").arg(form->Button1->isEnabled() ? "calc" : "-",
                                       form->Button3->isEnabled() ? "next" : "-");
  }

  // Calculate and Next from source 1 up to source `source`, which is then prepared.
  void WalkTo(int source) {
    // SourceIndex counts from 0 and is unsigned, hence the cast and the + 1. Every source on the
    // way must calculate with what its boxes hold: a failed Calculate leaves Next disabled, the
    // index would stop moving and the loop would not end. The same goes for a target above 18.
    while (static_cast<int>(form->SourceIndex) + 1 < source) {
      Calculate();
      Next();
    }
  }

  // The table has one section per source, numbered from 0. Key "1" is the title, "k-1" the caption
  // of input row k and "k-2" its preset, so Table(2, "1-2") reads the first preset of source 2
  // from section "1".
  QString Table(int source, const std::string& key) const {
    return QString::fromStdString(
        mirtal::IniFile(folder.Path() / "tivro.ini").Read(std::to_string(source - 1), key));
  }
  // An entry that has not been written reads as an empty string; the source 18 test uses this to
  // show that nothing was stored.
  QString Store(const char* section, int key) const {
    return QString::fromStdString(folder.Read(section, std::to_string(key)));
  }
};

// Source 1 as the window first shows it.
void VerifyInitialState(const Fixture& f) {
  // Also called after a second showing, so it covers everything a new pass must reset. A failing
  // QCOMPARE returns from this helper only: the test is marked as failed, but its caller carries
  // on.
  QCOMPARE(f.form->Label1->text(), kSource1Title);
  QCOMPARE(f.form->Label2->text(), QStringLiteral("Концентрация загрязненного воздуха (г/м3)"));
  QCOMPARE(f.form->Label3->text(), QStringLiteral("Объем загрязненного воздуха (м3/сек)"));
  QCOMPARE(f.form->Label4->text(), QStringLiteral("Время работы (час/год)"));
  QCOMPARE(f.form->Edit1->text(), QStringLiteral("0,185"));
  QCOMPARE(f.form->Edit2->text(), QStringLiteral("1,85"));
  QCOMPARE(f.form->Edit3->text(), QStringLiteral("2000"));
  // Rows 4 to 6 are hidden at source 1 but must still hold a number, because Calculate parses all
  // six boxes, shown or not.
  QCOMPARE(f.form->Edit4->text(), QStringLiteral("1"));
  QCOMPARE(f.form->Edit5->text(), QStringLiteral("1"));
  QCOMPARE(f.form->Edit6->text(), QStringLiteral("1"));
  QCOMPARE(f.ShownInputRows(), QStringLiteral("1 2 3"));
  QCOMPARE(f.ResultCaptions(), QStringList({kDustSecond, kDustAnnual}));
  QCOMPARE(f.ShownResultRows(), QStringLiteral("1 2"));
  // Empty at the first show, in contrast to the single space that Next puts into boxes 7 and 8.
  for (int k = 1; k <= 4; ++k) QCOMPARE(f.ResultEdit(k)->text(), QString());
  QCOMPARE(f.Buttons(), QStringLiteral("calc next"));
  QCOMPARE(f.form->SourceIndex, 0u);
  for (int p = 1; p <= 8; ++p) {
    // QCOMPARE is fuzzy for doubles, but the tolerance is relative, so against 0.0 only an exact
    // zero passes.
    QCOMPARE(f.form->SecondTotals[p], 0.0);
    QCOMPARE(f.form->AnnualTotals[p], 0.0);
  }
}

// What Next puts up for each source, and what its Calculate shows with the shipped
// presets (figures from exact extended arithmetic, expected_figures.py).
struct Stop {
  // The captions and result rows are those seen before Calculate, and shown holds the texts of the
  // visible result boxes after it. At source 7 these differ in number: two rows before, four
  // figures after.
  int source;
  const char* inputRows;
  QStringList captionsAfterNext;
  const char* resultRowsAfterNext;
  QStringList shown;
};

// Source 7 has the dust captions until its Calculate puts these four in their place, so they
// appear in no captionsAfterNext list.
const QString kCO = QStringLiteral("Секундный выброс оксида углерода");
const QString kCOAnnual = QStringLiteral("Годовой выброс оксида углерода");
const QString kNO = QStringLiteral("Секундный выброс оксида азота");
const QString kNOAnnual = QStringLiteral("Годовой выброс оксида азота");

// The list is in source order without gaps, so Pass()[source - 1] is the row of that source, which
// floatingFaultKeepsSourceCalculable relies on. The figures follow from the presets: at source 7,
// 0,062 g/s over 1800 h is 0,062 x 1800 x 3600 / 10^6 = 0,40176 t.
QList<Stop> Pass() {
  const QStringList dust = {kDustSecond, kDustAnnual};
  const QStringList dust8 = {QStringLiteral("Секундный выброс пыли"),
                             QStringLiteral("Годовой выброс пыли")};
  return {
      {1, "1 2 3", dust, "1 2", {"0,34225", "2,4642"}},
      {2, "1 2", dust, "1 2", {"0,035", "0,504"}},
      {3, "1 2 3 4", dust, "1 2", {"0,06", "0,324"}},
      {4, "1 2 3 4", dust, "1 2", {"0,00833333333333333", "0,045"}},
      {5, "1 2 3 4", dust, "1 2", {"0,0111111111111111", "0,06"}},
      {6, "1 2 3 4 5", dust, "1 2", {"0,048", "0,13824"}},
      {7, "1 2 3", dust, "1 2", {"0,062", "0,40176", "0,011", "0,07128"}},
      {8, "1 2 3 4", dust8, "1 2", {"0,015", "0,081"}},
      {9, "1 2 3", dust8, "1 2", {"0,024", "0,1296"}},
      {10, "1 2 3 4", dust8, "1 2", {"0,00555555555555556", "0,02"}},
      {11, "1 2 3", dust8, "1 2", {"0,05", "6E-5"}},
      {12, "1 2 3", dust8, "1 2", {"0,024", "0,13824"}},
      {13,
       "1 2 3",
       {"Фрезерный станок", "Заточной станок", "Сверлильный станок", "Токарный станок"},
       "1 2 3 4",
       {"0,029682", "0,04125", "0,047499", "0,024125"}},
      {14,
       "1 2 3",
       {"Циркулярный станок", "Фуговальный станок", "Рейсмусный станок", "Фрезерный станок"},
       "1 2 3 4",
       {"0,001242", "0,073602", "0,008424", "0,029646"}},
      {15,
       "1 2 3",
       {"Секундный выброс цементной пыли", "Годовой выброс цементной пыли"},
       "1 2",
       {"0,0416666666666667", "0,12"}},
      {16,
       "1 2 3",
       {"Секундный выброс абразивно-металлической пыли",
        "Годовой выброс абразивно-металлической пыли"},
       "1 2",
       {"0,002", "0,00288"}},
      {17,
       "1 2 3 4",
       {"Секундный выброс углеводородов (бензин)", "Секундный выброс углеводородов (дизтопливо)",
        "Годовой выброс углеводородов (бензин)", "Годовой выброс углеводородов (дизтопливо)"},
       "1 2 3 4",
       {"0,58", "0,00314", "0,108", "0,001944"}},
      {18,
       "1 2",
       {"Секундный выброс углеводородов", "Годовой выброс углеводородов"},
       "1 2",
       {"0,0788333333333333", "0,0323972602739726"}},
  };
}

// The sixteen entries of a pass with the shipped presets, each total rounded to thousandths.
const char* const kStoredSec[8] = {"0,623", "0,062", "0,011", "0,079",
                                   "0,063", "0,042", "0,002", "0,662"};
// For pollutant 1 the annual figures of sources 1 to 12 without source 7 add up to 3,90434, stored
// as 3,904. For pollutant 8, 0,108 + 0,001944 + 0,032397 = 0,142341 is stored as 0,142. The sum is
// rounded, not its parts, so do not check an entry by adding rounded figures.
const char* const kStoredGod[8] = {"3,904", "0,402", "0,071", "0,143",
                                   "0,113", "0,12",  "0,003", "0,142"};

void VerifyStoredPass(const Fixture& f) {
  for (int p = 1; p <= 8; ++p) {
    QCOMPARE(f.Store("Sec", p), QString::fromUtf8(kStoredSec[p - 1]));
    QCOMPARE(f.Store("God", p), QString::fromUtf8(kStoredGod[p - 1]));
  }
}

// Must start with source 1 on show and not yet calculated. The last Calculate is the one that
// writes the store, so there is no Next after it.
void RunPass(Fixture& f) {
  for (int source = 1; source <= 18; ++source) {
    f.Calculate();
    if (source < 18) f.Next();
  }
}

}  // namespace

// Qt Test runs each private slot as a test, in the order declared, except init, which runs before
// every one of them, and the slots ending in _data, which supply the rows for the slot of the same
// name.
class EmissionsWindowTest : public QObject {
  Q_OBJECT

 private slots:
  // Turns any warning printed during a test into a failure. It belongs in init because the setting
  // holds only for the test that is running.
  void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral(".*"))); }

  void placesAndCaptions_data();
  void placesAndCaptions();
  void rowsPairEachCaptionWithItsBox();
  void initialState();
  void tabOrder();
  void fullPassWithShippedPresets();
  void buttonStates();
  void nextAtFirstShowSkipsSource1();
  void nextLeavesOneBlank();
  void source7CaptionsChangeAtCalculate();
  void source18KeepsHiddenResultsOfSource17();
  void failedParseKeepsSourceCalculable();
  void failedRetryCountsOnce();
  void hiddenBoxesAreStillParsed();
  void floatingFaultKeepsSourceCalculable_data();
  void floatingFaultKeepsSourceCalculable();
  void source18WritesOnlyWhenCalculateSucceeds();
  void refusedWriteLeavesSource18Calculable();
  void reshowMidPassStartsCleanPass();
  void completedPassStaysCompleted();
  void thePassKeepsEachSourcesOwnEmissions();
  void missingSourceTable();
  void everyCaptionFits();
  void programTextsReadFromTheirStart();
  void typingKeepsTheCursorWhereItLeftIt();
  void longFigureShowsItsFirstDigits();
  void screenshots();
};

// Places are relative to the parent widget, so Label1's rectangle is inside GroupBox1 while the
// others are inside the form. The captions are compared exactly, including the space that ends two
// of the frame titles.
void EmissionsWindowTest::placesAndCaptions_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QRect>("place");
  QTest::addColumn<QString>("caption");
  QTest::newRow("GroupBox1") << "GroupBox1" << QRect(8, 8, 609, 57) << "Источники ";
  QTest::newRow("GroupBox2") << "GroupBox2" << QRect(8, 69, 353, 316)
                             << "Введите следующие коэффициенты";
  QTest::newRow("GroupBox3") << "GroupBox3" << QRect(376, 69, 241, 316) << "Результат ";
  QTest::newRow("Label1") << "Label1" << QRect(14, 18, 571, 31) << QString(kSource1Title);
  QTest::newRow("Button1") << "Button1" << QRect(40, 400, 145, 25) << "Расчет";
  QTest::newRow("Button3") << "Button3" << QRect(216, 400, 145, 25) << "Следующий источник";
  QTest::newRow("Button2") << "Button2" << QRect(472, 400, 145, 25) << "Выход";
}

void EmissionsWindowTest::placesAndCaptions() {
  QFETCH(QString, name);
  QFETCH(QRect, place);
  QFETCH(QString, caption);
  Fixture f;
  QCOMPARE(f.form->windowTitle(), QStringLiteral("Расчет источников выделения ЗВ"));
  QCOMPARE(f.form->size(), QSize(629, 430));
  QWidget* w = f.form->findChild<QWidget*>(name);
  QVERIFY(w);
  QCOMPARE(w->geometry(), place);
  // Only the cast that matches the widget's real class gives a pointer, so of these checks just
  // the one that fits the row is made.
  if (auto* box = qobject_cast<QGroupBox*>(w)) QCOMPARE(box->title(), caption);
  if (auto* button = qobject_cast<QPushButton*>(w)) QCOMPARE(button->text(), caption);
  if (name == u"Label1") QCOMPARE(qobject_cast<QLabel*>(w)->text(), caption);
  QCOMPARE(w->parentWidget()->objectName(),
           name == u"Label1" ? QStringLiteral("GroupBox1") : QStringLiteral("Form3"));
}

// Each row as a user reads it: the input rows of the left frame, a caption on the
// line of its box, the boxes in one column; the result rows of the right frame, a
// caption over its box; each row below the one before it.
void EmissionsWindowTest::rowsPairEachCaptionWithItsBox() {
  Fixture f;
  // The height of one text line stands in for the caption's first line, because a label may be
  // taller than its text and may wrap.
  const int line = f.form->fontMetrics().height();
  const QWidget* previous = nullptr;
  for (int k = 1; k <= 6; ++k) {
    const QLabel* caption = f.InputLabel(k);
    const QLineEdit* box = f.InputEdit(k);
    const QString row = QStringLiteral("input row %1").arg(k);
    QCOMPARE(caption->parentWidget(), f.form->GroupBox2);
    QCOMPARE(box->parentWidget(), f.form->GroupBox2);
    // Uses the box's own y as the expected y, so this fixes the column and the size of the box and
    // leaves the row's height on the page free.
    QCOMPARE(box->geometry(), QRect(282, box->y(), 60, 21));
    QCOMPARE(caption->x(), 16);
    QVERIFY2(caption->geometry().right() < box->x(), qPrintable(row));
    // Only the first line of a caption must lie beside its box; further wrapped lines may reach
    // lower.
    QVERIFY2(caption->y() >= box->y() && caption->y() + line <= box->y() + box->height(),
             qPrintable(row));
    // bottom() is y + height - 1, the last pixel line of the box, so neighbouring rows may meet on
    // that line but may not overlap further. Hidden rows are checked too, as they have places of
    // their own.
    if (previous) QVERIFY2(box->y() >= previous->geometry().bottom(), qPrintable(row));
    previous = box;
  }
  previous = nullptr;
  for (int k = 1; k <= 4; ++k) {
    const QLabel* caption = f.ResultLabel(k);
    const QLineEdit* box = f.ResultEdit(k);
    const QString row = QStringLiteral("result row %1").arg(k);
    QCOMPARE(caption->parentWidget(), f.form->GroupBox3);
    QCOMPARE(box->parentWidget(), f.form->GroupBox3);
    QCOMPARE(box->geometry(), QRect(90, box->y(), 60, 21));
    QCOMPARE(caption->x(), 8);
    QVERIFY2(caption->y() + line <= box->y(), qPrintable(row));
    if (previous) QVERIFY2(caption->y() >= previous->geometry().bottom(), qPrintable(row));
    previous = box;
  }
}

void EmissionsWindowTest::initialState() {
  Fixture f;
  VerifyInitialState(f);
  // The placeholders of the hidden rows.
  QCOMPARE(f.form->Label5->text(), QStringLiteral("Label5"));
  // Rows that source 1 does not use still have their widget names as captions, and only hiding
  // keeps these from being seen.
  QCOMPARE(f.form->Label7->text(), QStringLiteral("Label7"));
  QCOMPARE(f.form->Label10->text(), QStringLiteral("Label10"));
  QCOMPARE(f.form->Label11->text(), QStringLiteral("Label11"));
  QVERIFY(f.form->Button2->isEnabled());
}

void EmissionsWindowTest::tabOrder() {
  Fixture f;
  f.form->activateWindow();
  // Keyboard focus belongs to the active window; before that, focusWidget() can be null and the
  // lines below would dereference it.
  QVERIFY(QTest::qWaitForWindowActive(f.form.get()));
  f.form->Edit1->setFocus();
  QStringList visited{QApplication::focusWidget()->objectName()};
  // Seven Tab presses give eight stops with the starting one, once round everything that takes the
  // focus at source 1.
  for (int i = 0; i < 7; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    visited << QApplication::focusWidget()->objectName();
  }
  // Hidden boxes are passed over; Exit comes before Next.
  QCOMPARE(visited.join(' '),
           QStringLiteral("Edit1 Edit2 Edit3 Edit7 Edit8 Button1 Button2 Button3"));
}

// Walks all 18 sources and looks at each one twice: at what Next put up, before anything is
// calculated, and at what Calculate adds. Errors are checked after every step, so a failure is
// reported at the source that caused it.
void EmissionsWindowTest::fullPassWithShippedPresets() {
  Fixture f;
  const QList<Stop> pass = Pass();
  for (const Stop& stop : pass) {
    const QString at = QStringLiteral("source %1").arg(stop.source);
    QCOMPARE(static_cast<int>(f.form->SourceIndex) + 1, stop.source);
    QVERIFY2(f.form->Label1->text().startsWith(QStringLiteral("Источник №%1. ").arg(stop.source)),
             qPrintable(at));
    QCOMPARE(f.ShownInputRows(), QString::fromLatin1(stop.inputRows));
    QCOMPARE(f.ResultCaptions(), stop.captionsAfterNext);
    QCOMPARE(f.ShownResultRows(), QString::fromLatin1(stop.resultRowsAfterNext));
    if (stop.source > 1) {
      QCOMPARE(f.form->Label1->text(), f.Table(stop.source, "1"));
      // Counts the numbers in a string such as "1 2 3": five characters, (5 + 1) / 2 = 3 rows.
      // This works because every row number has one digit and one space between.
      const int rows =
          stop.inputRows[0] ? (static_cast<int>(std::strlen(stop.inputRows)) + 1) / 2 : 0;
      for (int k = 1; k <= rows; ++k) {
        QCOMPARE(f.InputLabel(k)->text(), f.Table(stop.source, std::to_string(k) + "-1"));
        QCOMPARE(f.InputEdit(k)->text(), f.Table(stop.source, std::to_string(k) + "-2"));
      }
      QCOMPARE(f.form->Edit7->text(), QStringLiteral(" "));
      QCOMPARE(f.form->Edit8->text(), QStringLiteral(" "));
      // Entering sources 8, 14 and 15 empties rows 3 and 4, so they are empty, shown or
      // hidden, everywhere but at source 18, which keeps source 17's results hidden.
      if (stop.source < 18) {
        QCOMPARE(f.form->Edit9->text(), QString());
        QCOMPARE(f.form->Edit10->text(), QString());
      }
    }
    if (stop.source == 2) QCOMPARE(f.form->Edit3->text(), QStringLiteral("2000"));  // hidden, kept
    if (stop.source == 2)
      QCOMPARE(f.form->Label1->text(),
               QStringLiteral("Источник №2. Сдувание пыли с открытого склада гипсового камня на "
                              "строительной площадке"));

    f.Calculate();
    QVERIFY2(f.errors.Messages().isEmpty(), qPrintable(f.errors.Messages().join('\n')));
    QCOMPARE(f.Results(), stop.shown);
    if (stop.source == 7) {
      QCOMPARE(f.ResultCaptions(), QStringList({kCO, kCOAnnual, kNO, kNOAnnual}));
      QCOMPARE(f.ShownResultRows(), QStringLiteral("1 2 3 4"));
    }
    if (stop.source < 18) {
      // After source 1 the two buttons are never enabled together: Calculate hands over to Next,
      // and Next hands back. A source can therefore be neither counted twice nor passed over.
      QCOMPARE(f.Buttons(), QStringLiteral("- next"));
      f.Next();
      QCOMPARE(f.Buttons(), QStringLiteral("calc -"));
    }
  }
  QCOMPARE(f.Buttons(), QStringLiteral("- -"));
  VerifyStoredPass(f);
  // The reference sections that came with the store are untouched.
  for (int p = 1; p <= 8; ++p) {
    // The totals share a file with the reference sections, so writing them must leave the other
    // sections as they were.
    QCOMPARE(f.Store("Naz", p), QString::fromUtf8(mirtal::test::kShippedNames[p - 1]));
    QCOMPARE(f.Store("PDK", p), QString::fromUtf8(mirtal::test::kShippedPdk[p - 1]));
  }
}

void EmissionsWindowTest::buttonStates() {
  Fixture f;
  QCOMPARE(f.Buttons(), QStringLiteral("calc next"));
  f.Calculate();
  QCOMPARE(f.Buttons(), QStringLiteral("- next"));
  f.Calculate();  // disabled: nothing happens, the totals stay as source 1 set them
  // Source 1 sets its total, so this value alone would look the same after a second calculation;
  // the disabled button asserted just above is the stronger check.
  QCOMPARE(f.form->SecondTotals[1], 0.34225);
  f.Next();
  QCOMPARE(f.Buttons(), QStringLiteral("calc -"));
  f.Next();  // disabled
  QCOMPARE(f.form->SourceIndex, 1u);
  f.WalkTo(18);
  QCOMPARE(f.Buttons(), QStringLiteral("calc -"));
  f.Calculate();
  QCOMPARE(f.Buttons(), QStringLiteral("- -"));
  QVERIFY(f.form->Button2->isEnabled());
  QTest::mouseClick(f.form->Button2, Qt::LeftButton);
  // Exit stays enabled in every state and closes the window, which Qt reports as hidden. The form
  // itself lives on until the Fixture ends.
  QVERIFY(f.form->isHidden());
}

// The first show is the one moment when Next works without a Calculate before it. Source 1 is then
// left out of the totals.
void EmissionsWindowTest::nextAtFirstShowSkipsSource1() {
  Fixture f;
  f.Next();
  QCOMPARE(f.form->SourceIndex, 1u);
  QCOMPARE(f.ShownInputRows(), QStringLiteral("1 2"));
  f.Calculate();
  // Only source 2 counts for pollutant 1: 0 + 0,035 and 0 + 0,504.
  QCOMPARE(f.form->SecondTotals[1], 0.035);
  QCOMPARE(f.form->AnnualTotals[1], 0.504);
}

void EmissionsWindowTest::nextLeavesOneBlank() {
  Fixture f;
  f.Calculate();
  QCOMPARE(f.form->Edit7->text(), QStringLiteral("0,34225"));
  f.Next();
  QCOMPARE(f.form->Edit7->text(), QStringLiteral(" "));
  QCOMPARE(f.form->Edit8->text(), QStringLiteral(" "));
}

void EmissionsWindowTest::source7CaptionsChangeAtCalculate() {
  Fixture f;
  f.WalkTo(7);
  QCOMPARE(f.ResultCaptions(), QStringList({kDustSecond, kDustAnnual}));
  QCOMPARE(f.ShownResultRows(), QStringLiteral("1 2"));
  // Typed with a zero at the end to prove that box 7 shows the parsed number, 0,5, and not a copy
  // of what was typed.
  f.form->Edit2->setText(QStringLiteral("0,50"));
  f.Calculate();
  QCOMPARE(f.ResultCaptions(), QStringList({kCO, kCOAnnual, kNO, kNOAnnual}));
  QCOMPARE(f.form->Edit7->text(), QStringLiteral("0,5"));   // the parsed input shown again
  QCOMPARE(f.form->Edit8->text(), QStringLiteral("3,24"));  // 1800 x 0,5 x 3600 / 10^6
  // Going on to source 8 must undo what the Calculate of source 7 did: captions back to dust, and
  // rows 3 and 4 emptied and hidden again.
  f.Next();
  QCOMPARE(f.ResultCaptions(), QStringList({QStringLiteral("Секундный выброс пыли"),
                                            QStringLiteral("Годовой выброс пыли")}));
  QCOMPARE(f.ShownResultRows(), QStringLiteral("1 2"));
  QCOMPARE(f.form->Edit9->text(), QString());
  QCOMPARE(f.form->Edit10->text(), QString());
}

void EmissionsWindowTest::source18KeepsHiddenResultsOfSource17() {
  Fixture f;
  f.WalkTo(18);
  QCOMPARE(f.ShownResultRows(), QStringLiteral("1 2"));
  QCOMPARE(f.ShownInputRows(), QStringLiteral("1 2"));
  // Next puts its blank into boxes 7 and 8 only, so the figures of source 17 stay in the hidden
  // boxes 9 and 10: 0,2 x 150 x 0,0036 = 0,108 and 0,0018 x 300 x 0,0036 = 0,001944.
  QCOMPARE(f.form->Edit9->text(), QStringLiteral("0,108"));
  QCOMPARE(f.form->Edit10->text(), QStringLiteral("0,001944"));
}

void EmissionsWindowTest::failedParseKeepsSourceCalculable() {
  Fixture f;
  f.form->Edit1->setText(QStringLiteral("abc"));
  f.Calculate();
  QCOMPARE(f.errors.Messages(),
           QStringList{QStringLiteral("'abc' is not a valid floating point value.")});
  QCOMPARE(f.form->Edit7->text(), QString());
  QCOMPARE(f.form->Edit8->text(), QString());
  // A failed attempt takes away the Next that was enabled at the first show, so source 1 can no
  // longer be skipped and must be put right and calculated.
  QCOMPARE(f.Buttons(), QStringLiteral("calc -"));
  QCOMPARE(f.form->SecondTotals[1], 0.0);

  f.form->Edit1->setText(QStringLiteral("0,185"));
  f.Calculate();
  // Still one message, the one from the first attempt: the second Calculate raised none.
  QCOMPARE(f.errors.Messages().size(), 1);
  QCOMPARE(f.form->Edit7->text(), QStringLiteral("0,34225"));
  QCOMPARE(f.form->Edit8->text(), QStringLiteral("2,4642"));
  QCOMPARE(f.form->SecondTotals[1], 0.34225);
  QCOMPARE(f.form->AnnualTotals[1], 2.4642);
  QCOMPARE(f.Buttons(), QStringLiteral("- next"));
}

// Uses source 2 because it adds to pollutant 1. At a source that sets its total a double count
// would go unseen; here it would give 0,41225 in place of 0,37725.
void EmissionsWindowTest::failedRetryCountsOnce() {
  Fixture f;
  f.WalkTo(2);
  f.form->Edit2->setText(QString());
  f.Calculate();
  QCOMPARE(f.errors.Messages(),
           QStringList{QStringLiteral("'' is not a valid floating point value.")});
  QCOMPARE(f.Buttons(), QStringLiteral("calc -"));
  f.form->Edit2->setText(QStringLiteral("4000"));
  f.Calculate();
  // 0,34225 + 0,035 and 2,4642 + 0,504, each once.
  QCOMPARE(f.form->SecondTotals[1], 0.37725);
  QCOMPARE(f.form->AnnualTotals[1], 2.9682);
}

void EmissionsWindowTest::hiddenBoxesAreStillParsed() {
  Fixture f;
  // Typed into row 3 and carried, hidden, into source 2 by Next at the first show.
  f.form->Edit3->setText(QStringLiteral("2000x"));
  f.Next();
  QVERIFY(f.form->Edit3->isHidden());
  f.Calculate();
  QCOMPARE(f.errors.Messages(),
           QStringList{QStringLiteral("'2000x' is not a valid floating point value.")});
  QCOMPARE(f.form->In1, 0.035);  // parsed before the bad box
  QCOMPARE(f.form->In2, 4000.0);
  // Parsing goes box by box and stores each number at once, so a bad third box leaves the first
  // two inputs updated and the third as it was. The totals change only when all boxes have parsed.
  QCOMPARE(f.form->In3, 0.0);
  QCOMPARE(f.form->SecondTotals[1], 0.0);
  QCOMPARE(f.Buttons(), QStringLiteral("calc -"));
  // The box cannot be reached; a new showing starts the pass afresh.
  f.form->close();
  // Closing and showing again in mid-pass puts the presets of source 1 back into all the boxes,
  // hidden ones included.
  f.form->Show();
  QCOMPARE(f.form->Edit3->text(), QStringLiteral("2000"));
  f.errors.Clear();

  f.form->Edit6->setText(QStringLiteral("x"));  // the row no source shows
  f.form->Edit2->setText(QStringLiteral("b"));
  f.Calculate();
  // The boxes go in order: the first bad one is named.
  QCOMPARE(f.errors.Messages(),
           QStringList{QStringLiteral("'b' is not a valid floating point value.")});
  f.errors.Clear();
  f.form->Edit2->setText(QStringLiteral("1,85"));
  f.Calculate();
  QCOMPARE(f.errors.Messages(),
           QStringList{QStringLiteral("'x' is not a valid floating point value.")});
  // Box 5 was parsed and stored before box 6 stopped the run, which shows that the sixth box is
  // read too, and read last.
  QCOMPARE(f.form->In5, 1.0);
  QCOMPARE(f.form->Edit7->text(), QString());
}

void EmissionsWindowTest::floatingFaultKeepsSourceCalculable_data() {
  QTest::addColumn<int>("source");
  QTest::addColumn<QString>("message");
  QTest::addColumn<int>("pollutant");
  // The sources count from 1 here, so 15 and 16 are the indices 14 and 15 of the formula tests.
  // Both divide by the hours in box 1. With its preset cement, source 15 divides a positive amount
  // by zero; source 16 also multiplies by the hours and gets 0 / 0.
  QTest::newRow("cement") << 15 << "Floating point division by zero." << 6;
  QTest::newRow("abrasive") << 16 << "Invalid floating point operation." << 7;
}

void EmissionsWindowTest::floatingFaultKeepsSourceCalculable() {
  QFETCH(int, source);
  QFETCH(QString, message);
  QFETCH(int, pollutant);
  Fixture f;
  f.WalkTo(source);
  // Kept so that the retry uses the source's own preset and must then give the figures listed in
  // Pass().
  const QString hours = f.form->Edit1->text();
  f.form->Edit1->setText(QStringLiteral("0"));
  f.Calculate();
  QCOMPARE(f.errors.Messages(), QStringList{message});
  QCOMPARE(f.Buttons(), QStringLiteral("calc -"));
  // The blank from Next is still there, so no result box is written before the whole calculation
  // has succeeded.
  QCOMPARE(f.form->Edit7->text(), QStringLiteral(" "));
  QCOMPARE(f.form->Edit8->text(), QStringLiteral(" "));
  // Pollutants 6 and 7 are each fed by one source only, the one under test, so a total of zero
  // proves that the faulted attempt left nothing behind.
  QCOMPARE(f.form->SecondTotals[pollutant], 0.0);
  QCOMPARE(f.form->AnnualTotals[pollutant], 0.0);

  f.form->Edit1->setText(hours);
  f.Calculate();
  QCOMPARE(f.errors.Messages().size(), 1);
  QCOMPARE(f.Results(), Pass()[source - 1].shown);
  QCOMPARE(f.Buttons(), QStringLiteral("- next"));
}

void EmissionsWindowTest::source18WritesOnlyWhenCalculateSucceeds() {
  Fixture f;
  f.WalkTo(18);
  f.form->Edit2->setText(QStringLiteral("12O"));  // a letter O
  f.Calculate();
  QCOMPARE(f.errors.Messages(),
           QStringList{QStringLiteral("'12O' is not a valid floating point value.")});
  QCOMPARE(f.Buttons(), QStringLiteral("calc -"));
  // Through 17 calculated sources the totals live in the form alone. They reach the store
  // together, at source 18, so an unfinished pass leaves no part of itself in the file.
  QCOMPARE(f.Store("Sec", 1), QString());
  QCOMPARE(f.Store("God", 8), QString());

  f.form->Edit2->setText(QStringLiteral("120"));
  f.Calculate();
  QCOMPARE(f.Buttons(), QStringLiteral("- -"));
  VerifyStoredPass(f);  // source 18's figures counted once in pollutant 8
}

void EmissionsWindowTest::refusedWriteLeavesSource18Calculable() {
  Fixture f;
  f.WalkTo(18);
  std::filesystem::remove(f.folder.StorePath());
  // A directory in place of the store file makes the write fail while the calculation itself
  // succeeds, which tells the two steps apart.
  std::filesystem::create_directory(f.folder.StorePath());
  const double secondBefore = f.form->SecondTotals[8];
  f.Calculate();
  QCOMPARE(f.errors.Messages(),
           QStringList{QStringLiteral("Unable to write to %1.")
                           .arg(QString::fromStdString(f.folder.StorePath().string()))});
  QCOMPARE(f.Buttons(), QStringLiteral("calc -"));
  // The new totals are taken over only after the write has gone through. Otherwise the retry below
  // would add source 18 a second time, and pollutant 8 would be stored as 0,741 and not 0,662.
  QCOMPARE(f.form->SecondTotals[8], secondBefore);

  // With the directory gone the store does not exist at all, so the retry also shows that writing
  // creates the file.
  std::filesystem::remove(f.folder.StorePath());
  f.Calculate();
  QCOMPARE(f.errors.Messages().size(), 1);
  QCOMPARE(f.Buttons(), QStringLiteral("- -"));
  VerifyStoredPass(f);
}

// Source 7 is the telling place to break off, because nitrogen oxide is added and not set: without
// a reset the second pass would store 0,022 in place of 0,011. It has also changed the captions
// and the visible rows, all of which must go back.
void EmissionsWindowTest::reshowMidPassStartsCleanPass() {
  Fixture f;
  f.WalkTo(7);
  f.Calculate();  // source 7: carbon monoxide set, nitrogen oxide added, rows 3 and 4 shown
  QCOMPARE(f.ShownResultRows(), QStringLiteral("1 2 3 4"));
  f.form->close();
  f.form->Show();
  VerifyInitialState(f);
  QCOMPARE(f.form->Label5->text(), QStringLiteral("Label5"));
  QCOMPARE(f.form->Label10->text(), QStringLiteral("Label10"));

  // A whole new pass: nitrogen oxide holds source 7's figures once, not twice.
  RunPass(f);
  QVERIFY2(f.errors.Messages().isEmpty(), qPrintable(f.errors.Messages().join('\n')));
  VerifyStoredPass(f);
}

// What the map takes from a pass: each source's own second emission of every pollutant, with
// the title it was calculated under, and only once all 18 are calculated.
void EmissionsWindowTest::thePassKeepsEachSourcesOwnEmissions() {
  Fixture f;
  QVERIFY(!f.form->Pass().Complete());
  QStringList titles;
  for (int source = 1; source <= 18; ++source) {
    // Read before Calculate, as the record must hold the title the source was calculated under,
    // not the one that Next puts up afterwards.
    titles << f.form->Label1->text();
    f.Calculate();
    QCOMPARE(f.form->Pass().Complete(), source == 18);
    if (source < 18) f.Next();
  }
  const mirtal::PassRecord& pass = f.form->Pass();
  QCOMPARE(pass.Second().size(), std::size_t{18});
  // The record's lists count sources from 0, while the values inside count pollutants from 1:
  // Second()[6][2] is source 7, pollutant 2.
  for (int n = 0; n < 18; ++n) QCOMPARE(QString::fromStdString(pass.Titles()[n]), titles[n]);
  // 0,34225 and 0,035 of gypsum dust from the first two, source 7's engines both gases.
  QCOMPARE(pass.Second()[0][1], 0.34225);
  QCOMPARE(pass.Second()[1][1], 0.035);
  QCOMPARE(pass.Second()[6][2], 0.062);
  QCOMPARE(pass.Second()[6][3], 0.011);
  // Each entry holds the source's own emission and not the running total, so pollutant 1 is 0 at
  // source 7 although six sources before it gave off dust.
  QCOMPARE(pass.Second()[6][1], 0.0);
  // Added up they are the site's totals, as the store keeps them.
  for (int p = 1; p <= 8; ++p) {
    // A plain sum of doubles may differ from the form's total in the last bits; rounding both to
    // thousandths removes that difference before they are compared.
    double sum = 0;
    for (const mirtal::PollutantValues& source : pass.Second()) sum += source[p];
    QCOMPARE(QString::fromStdString(mirtal::ScaledText(1000, sum, ',')),
             QString::fromUtf8(kStoredSec[p - 1]));
  }
  VerifyStoredPass(f);
}

void EmissionsWindowTest::completedPassStaysCompleted() {
  Fixture f;
  RunPass(f);
  VerifyStoredPass(f);
  const QString title = f.form->Label1->text();
  f.form->close();
  // Plants a value that no pass would store. If the new showing or either click wrote the totals
  // again, 99 would be gone.
  f.folder.Write("Sec", "8", "99");
  f.form->Show();
  // A finished pass is kept when the window is shown again, unlike one broken off midway, which
  // starts over at source 1.
  QCOMPARE(f.Buttons(), QStringLiteral("- -"));
  QCOMPARE(f.form->Label1->text(), title);
  QCOMPARE(f.form->Edit7->text(), QStringLiteral("0,0788333333333333"));
  f.Calculate();
  f.Next();
  QCOMPARE(f.Store("Sec", 8), QStringLiteral("99"));
  QCOMPARE(f.form->Label1->text(), title);
}

void EmissionsWindowTest::missingSourceTable() {
  Fixture f;
  // Removed after the window is up, so source 1 still calculates and only the Next that follows
  // meets the missing table.
  std::filesystem::remove(f.folder.Path() / "tivro.ini");
  f.Calculate();
  f.Next();
  QCOMPARE(f.form->Label1->text(), QString());
  QCOMPARE(f.form->Label2->text(), QString());
  QCOMPARE(f.form->Edit1->text(), QString());
  // Texts and presets come from the table, but how many rows a source has does not: two rows still
  // appear, with empty captions, and their empty boxes then fail to parse.
  QCOMPARE(f.ShownInputRows(), QStringLiteral("1 2"));
  f.Calculate();
  QCOMPARE(f.errors.Messages(),
           QStringList{QStringLiteral("'' is not a valid floating point value.")});
}

// The ink of each line of a caption as its label wraps it, in the label's frame.
QList<QRectF> CaptionInk(const QLabel* label) {
  // Lays the text out again with the label's font and width, because a label does not tell where
  // its lines break. Measuring the ink, not the line boxes, lets a line stand close to an edge as
  // long as its letters do not touch it.
  QTextLayout layout(label->text(), label->font());
  QTextOption option(Qt::AlignLeft);
  option.setWrapMode(QTextOption::WordWrap);
  layout.setTextOption(option);
  qreal y = 0;
  layout.beginLayout();
  // createLine returns an invalid line when the text is used up, and lines may be made only
  // between beginLayout and endLayout. Each line is moved down by the heights of those above it.
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(label->width());
    line.setPosition(QPointF(0, y));
    y += line.height();
  }
  layout.endLayout();
  QList<QRectF> ink;
  for (int k = 0; k < layout.lineCount(); ++k) {
    QRectF r;
    // Glyph rectangles are relative to each glyph's own origin, so they are shifted first by the
    // glyph's position in the layout and then by the label's position. The result is in the
    // coordinates of the label's parent, where the boxes can be compared with it.
    for (const QGlyphRun& run : layout.lineAt(k).glyphRuns()) {
      const QList<quint32> glyphs = run.glyphIndexes();
      const QList<QPointF> at = run.positions();
      for (qsizetype i = 0; i < glyphs.size(); ++i)
        r |= run.rawFont().boundingRect(glyphs[i]).translated(at[i]);
    }
    ink << r.translated(label->pos());
  }
  return ink;
}

// Where a shown caption falls short of room: wrapped at its label's width, its ink
// must lie within the label and must not run under a shown box of its frame.
QStringList CaptionsThatDoNotFit(const Fixture& f, int source) {
  QStringList bad;
  const auto labels = f.form->findChildren<QLabel*>();
  for (const QLabel* label : labels) {
    if (label->isHidden()) continue;
    const QWidget* frame = label->parentWidget();
    // Holds one reason per label; a later finding replaces an earlier one, so a label gives at
    // most one entry in the list.
    QString why;
    if (!frame->contentsRect().contains(label->geometry()))
      why = QStringLiteral("leaves its frame");
    for (const QRectF& line : CaptionInk(label)) {
      if (!QRectF(label->geometry()).contains(line))
        why = QStringLiteral("does not fit %1 x %2").arg(label->width()).arg(label->height());
      for (const QLineEdit* edit : frame->findChildren<QLineEdit*>())
        if (!edit->isHidden() && QRectF(edit->geometry()).intersects(line))
          why = QStringLiteral("runs under ") + edit->objectName();
    }
    // The last three values go in through a single arg call, which fills their places in one step,
    // so a percent sign with a digit inside a caption is not taken for a place marker.
    if (!why.isEmpty())
      bad << QStringLiteral("source %1 %2 \"%3\" %4")
                 .arg(source)
                 .arg(label->objectName(), label->text(), why);
  }
  return bad;
}

// With the shipped source table, at every source before and after its Calculate.
void EmissionsWindowTest::everyCaptionFits() {
  Fixture f;
  QStringList bad;
  // Looks twice at each source because Calculate can change the captions, as it does at source 7.
  // Captions that fail both times give the same message, which removeDuplicates then cuts to one.
  for (int source = 1; source <= 18; ++source) {
    bad << CaptionsThatDoNotFit(f, source);
    f.Calculate();
    bad << CaptionsThatDoNotFit(f, source);
    if (source < 18) f.Next();
  }
  bad.removeDuplicates();
  QVERIFY2(bad.isEmpty(), qPrintable(bad.join('\n')));
}

// Every text the window gives its boxes (the presets of each source, the results, the
// blank of Next) reads from its first character.
void EmissionsWindowTest::programTextsReadFromTheirStart() {
  Fixture f;
  QStringList moved;
  // Collects what it finds instead of stopping, so a failure lists every source, step and box at
  // once. Setting the text of a line edit puts its cursor at the end and can scroll a long text
  // out of view, which is what is looked for here.
  const auto look = [&](int source, const char* step) {
    for (const QString& edit : mirtal::test::EditsNotAtTheirStart(f.form.get()))
      moved << QStringLiteral("source %1 %2: %3").arg(source).arg(QLatin1String(step), edit);
  };
  look(1, "shown");
  for (int source = 1; source <= 18; ++source) {
    if (source > 1) {
      f.Next();
      look(source, "next");
    }
    f.Calculate();
    look(source, "calculate");
  }
  QVERIFY2(moved.isEmpty(), qPrintable(moved.join('\n')));
}

// What the user types leaves the cursor after it; a Calculate does not move it.
void EmissionsWindowTest::typingKeepsTheCursorWhereItLeftIt() {
  Fixture f;
  f.form->Edit1->setFocus();
  QTest::keyClick(f.form->Edit1, Qt::Key_End);
  QTest::keyClicks(f.form->Edit1, QStringLiteral("5"));
  QCOMPARE(f.form->Edit1->text(), QStringLiteral("0,1855"));
  // "0,185" has five characters, so after End and one more digit the cursor is at 6; undoing the
  // digit brings it back to 5.
  QCOMPARE(f.form->Edit1->cursorPosition(), 6);
  QTest::keyClick(f.form->Edit1, Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(f.form->Edit1->text(), QStringLiteral("0,185"));
  QCOMPARE(f.form->Edit1->cursorPosition(), 5);
  f.Calculate();
  QCOMPARE(f.form->Edit1->cursorPosition(), 5);
  // Results are written by the program, so their cursor goes to the start, whereas Calculate
  // leaves the box the user typed in alone.
  QCOMPARE(f.form->Edit7->cursorPosition(), 0);
}

// Source 4's second emission is longer than its box: the box shows its first digits,
// drawn where a box holding those digits alone draws them.
void EmissionsWindowTest::longFigureShowsItsFirstDigits() {
  Fixture f;
  QVERIFY(QTest::qWaitForWindowExposed(f.form.get()));
  f.WalkTo(4);
  f.Calculate();
  QLineEdit* box = f.form->Edit7;
  QCOMPARE(box->text(), QStringLiteral("0,00833333333333333"));
  // Makes sure the case is a real one: if the figure fitted into its box, the comparison below
  // would pass whatever the scrolling did.
  QVERIFY(box->fontMetrics().horizontalAdvance(box->text()) > box->width());
  // Has the same parent as the real box so that both draw with the same font and style, and the
  // same size, 200 pixels lower, so that neither covers the other. It is destroyed at the end of
  // the test before the Fixture, so it leaves its parent before the form goes.
  QLineEdit head(QStringLiteral("0,008"), box->parentWidget());
  head.setGeometry(box->geometry().translated(0, 200));
  head.show();
  const QImage shown = box->grab().toImage();
  const QImage expected = head.grab().toImage();
  QCOMPARE(shown.size(), expected.size());
  // The frame and the margin, then "0,00", short of the "8" that both boxes show next.
  const QRect left(0, 0, box->fontMetrics().horizontalAdvance(QStringLiteral("0,00")),
                   shown.height());
  QCOMPARE(shown.copy(left), expected.copy(left));
}

// With MIRTAL_SCREENSHOT_DIR set, saves the window at sources 1, 7 (calculated),
// 13, 16 (calculated) and 17 for a look.
void EmissionsWindowTest::screenshots() {
  const QString dir = qEnvironmentVariable("MIRTAL_SCREENSHOT_DIR");
  if (dir.isEmpty()) QSKIP("MIRTAL_SCREENSHOT_DIR not set");
  Fixture f;
  QVERIFY(QTest::qWaitForWindowExposed(f.form.get()));
  // QVERIFY returns from this lambda and not from the test, so after one failed save the walk goes
  // on, with the test already marked as failed.
  const auto save = [&](const char* name) {
    QVERIFY(f.form->grab().save(QDir(dir).filePath(QString::fromLatin1(name))));
  };
  save("form3-source1.png");
  f.WalkTo(7);
  f.Calculate();
  save("form3-source7.png");
  // The walk goes on from the form's present state, so source 8 must be up before WalkTo takes
  // over.
  f.Next();
  f.WalkTo(13);
  save("form3-source13.png");
  f.WalkTo(16);
  f.Calculate();
  save("form3-source16.png");  // the longest result captions
  f.Next();
  save("form3-source17.png");
}

// Supplies the main function with the QApplication that widgets need. The generated file is
// included below because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(EmissionsWindowTest)
#include "emissions_window_test.moc"
