#include <QtTest>

#include <array>
#include <filesystem>

#include "damage/damage_window.h"
#include "support/qtest_extra.h"
#include "support/window_test_support.h"

using mirtal::test::ErrorRecorder;
using mirtal::test::ProgramFolder;
using mirtal::test::Q;

namespace {

std::array<QLineEdit*, 11> Inputs(const TForm5& f) {
  return {f.Edit1, f.Edit2, f.Edit3, f.Edit4,  f.Edit5, f.Edit6,
          f.Edit7, f.Edit8, f.Edit9, f.Edit10, f.Edit11};
}

QStringList Results(const TForm5& f) {
  return {f.Edit12->text(), f.Edit13->text(), f.Edit14->text(),
          f.Edit15->text(), f.Edit16->text(), f.Edit17->text()};
}

const QStringList kDefaultResults = {"42080,256",  "68374,56", "27863,04",
                                     "318317,856", "1700000",  "4883178,56"};
const QStringList kOneThousandTonnes = {"5260,032",   "8546,82", "3482,88",
                                        "197289,732", "1700000", "3672897,32"};

}  // namespace

class DamageWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral(".*"))); }

  void startsWithTheDefaultsAndNoResults() {
    ProgramFolder folder(false);
    TForm5 form;
    QCOMPARE(form.windowTitle(), Q("Расчет ущерба"));
    const char* const defaults[] = {"8",      "0,3",   "600000", "10",    "320000", "1000000",
                                    "380000", "228,3", "712235", "72,56", "0,006"};
    const auto inputs = Inputs(form);
    for (std::size_t i = 0; i < inputs.size(); ++i) QCOMPARE(inputs[i]->text(), Q(defaults[i]));
    QCOMPARE(Results(form), QStringList({"", "", "", "", "", ""}));
  }

  // The window neither reads nor writes the store.
  void calculationShowsTheSixResults() {
    ProgramFolder folder(false);
    ErrorRecorder errors;
    TForm5 form;
    form.Show();
    form.Button2->click();
    QCOMPARE(errors.Messages(), QStringList{});
    QCOMPARE(Results(form), kDefaultResults);
    QVERIFY(!std::filesystem::exists(folder.StorePath()));
  }

  // The defaults and the results read from their first digit, also a result set twice
  // and one wider than its box (the total of a large dump).
  void everyBoxReadsFromItsStart() {
    ProgramFolder folder(false);
    ErrorRecorder errors;
    TForm5 form;
    form.Show();
    QCOMPARE(mirtal::test::EditsNotAtTheirStart(&form), QStringList{});
    form.Button2->click();
    form.Button2->click();
    QCOMPARE(mirtal::test::EditsNotAtTheirStart(&form), QStringList{});
    form.Edit1->setText(Q("0,123456789"));
    form.Button2->click();
    QCOMPARE(errors.Messages(), QStringList{});
    QVERIFY(form.Edit17->fontMetrics().horizontalAdvance(form.Edit17->text()) > 60);
    QCOMPARE(mirtal::test::EditsNotAtTheirStart(&form), QStringList{});
  }

  void badBoxKeepsTheEarlierResults_data() {
    QTest::addColumn<int>("box");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("point for comma") << 2 << "0.3"
                                     << "'0.3' is not a valid floating point value.";
    QTest::newRow("empty last box") << 11 << ""
                                    << "'' is not a valid floating point value.";
    QTest::newRow("overflow") << 10 << "1E307"
                              << "Floating point overflow.";
  }

  void badBoxKeepsTheEarlierResults() {
    QFETCH(int, box);
    QFETCH(QString, text);
    QFETCH(QString, message);
    ProgramFolder folder(false);
    ErrorRecorder errors;
    TForm5 form;
    form.Show();
    form.Button2->click();
    form.Edit14->setText(Q("typed"));  // a result edited by hand is kept as well
    form.Edit1->setText(Q("1"));
    Inputs(form)[box - 1]->setText(text);
    form.Button2->click();
    QCOMPARE(errors.Messages(), QStringList{message});
    QVERIFY(form.isVisible());
    QStringList kept = kDefaultResults;
    kept[2] = Q("typed");
    QCOMPARE(Results(form), kept);
    QCOMPARE(Inputs(form)[box - 1]->text(), text);
  }

  // A result box's text plays no part; the next calculation overwrites it.
  void handEditedResultIsOverwritten() {
    ProgramFolder folder(false);
    ErrorRecorder errors;
    TForm5 form;
    form.Show();
    form.Edit12->setText(Q("abc"));
    form.Edit17->setText(Q("1E400"));
    form.Edit1->setText(Q("1"));
    form.Button2->click();
    QCOMPARE(errors.Messages(), QStringList{});
    QCOMPARE(Results(form), kOneThousandTonnes);
  }

  void exitAndReopenKeepEveryBox() {
    ProgramFolder folder(false);
    ErrorRecorder errors;
    TForm5 form;
    form.Show();
    form.Edit1->setText(Q("1"));
    form.Button2->click();
    form.Button1->click();
    QVERIFY(!form.isVisible());
    form.Show();
    QCOMPARE(errors.Messages(), QStringList{});
    QCOMPARE(form.Edit1->text(), Q("1"));
    QCOMPARE(Results(form), kOneThousandTonnes);
  }

  void tabOrderRunsThroughBothFramesThenTheButtons() {
    ProgramFolder folder(false);
    TForm5 form;
    QList<QWidget*> expected;
    for (QLineEdit* e : Inputs(form)) expected << e;
    expected << form.Edit12 << form.Edit13 << form.Edit14 << form.Edit15 << form.Edit16
             << form.Edit17 << form.Button1 << form.Button2;
    // The widgets Tab reaches, from Edit1 round to it again.
    QList<QWidget*> reached{form.Edit1};
    for (QWidget* w = form.Edit1->nextInFocusChain(); w != form.Edit1; w = w->nextInFocusChain())
      if (w->focusPolicy() & Qt::TabFocus) reached << w;
    QCOMPARE(reached, expected);
  }
};

QTEST_MAIN(DamageWindowTest)
#include "damage_window_test.moc"
