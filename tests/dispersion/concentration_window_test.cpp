/*
 * Drives the concentration window through its own controls, against a real store folder. A test
 * puts an emission into section God, picks or types a pollutant and clicks Button1; the outcome is
 * then read from Label3, Memo1, PaintBox1 and SavedConcentration, and Button3 writes the rounded
 * maximum to section kon. Failures inside the window arrive as texts in the error recorder, not as
 * exceptions in the test. Folder, recorder and window are made anew around each test, so neither
 * stored values nor button states carry over.
 */
#include <QAbstractItemView>
#include <QImage>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>

#include <memory>

#include "dispersion/concentration_window.h"
#include "support/window_test_support.h"

using mirtal::DotBox;
using mirtal::test::ErrorRecorder;
using mirtal::test::ProgramFolder;

namespace {

// Besides being the expected result of item 0 with an emission of 1, this is what the label must
// still show after a later failure or a new showing.
const QString kDefaultsSentence = QStringLiteral(
    "Вещество пыль гипсовая достигает своей максимальной концентрации 0,608 на расстоянии "
    "75,996 м");

// Gives one entry per text block. An empty document still has one block, so an empty memo yields
// one empty string rather than an empty list; the tests for emptiness therefore look at
// toPlainText.
QStringList MemoLines(const QPlainTextEdit* memo) {
  QStringList lines;
  for (QTextBlock b = memo->document()->begin(); b.isValid(); b = b.next()) lines << b.text();
  return lines;
}

}  // namespace

namespace mirtal {
// Qt Test finds this by argument-dependent lookup when a comparison of boxes fails, so it has to
// stay in the namespace of DotBox. The test library frees the returned text with delete[], which
// is why it is a qstrdup copy. The first default dot prints as (4, 10)-(9, 15).
char* toString(const DotBox& box) {
  return qstrdup(QStringLiteral("(%1, %2)-(%3, %4)")
                     .arg(box.x1)
                     .arg(box.y1)
                     .arg(box.x2)
                     .arg(box.y2)
                     .toUtf8()
                     .constData());
}
}  // namespace mirtal

// Qt Test runs the private slots as tests, apart from init, cleanup and the _data functions, which
// it calls around them. Calculate is an ordinary private method so that it is not taken for a
// test.
class ConcentrationWindowTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<ProgramFolder> folder_;
  std::unique_ptr<ErrorRecorder> errors_;
  std::unique_ptr<TForm7> form_;

  // Picks the pollutant from the list and runs "Расчет".
  void Calculate(int item) {
    form_->ComboBox1->setCurrentIndex(item);
    // On failure this returns from Calculate only; the calling test carries on and fails in its
    // own later checks.
    QVERIFY(form_->Button1->isEnabled());
    form_->Button1->click();
  }

 private slots:
  // The folder and the recorder exist before the window is built, and Form7 points at the window
  // before it is shown, so code that runs on construction or showing finds them in place.
  void init() {
    folder_ = std::make_unique<ProgramFolder>();
    errors_ = std::make_unique<ErrorRecorder>();
    form_ = std::make_unique<TForm7>();
    Form7 = form_.get();
    form_->Show();
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
  }

  // Undoes init in reverse. Form7 does not own the window, so it is cleared first and never points
  // at a destroyed one.
  void cleanup() {
    Form7 = nullptr;
    form_.reset();
    errors_.reset();
    folder_.reset();
  }

  void controlsAsDesigned() {
    TForm7& f = *form_;
    QCOMPARE(f.windowTitle(), QStringLiteral("Приземная концентрация"));
    QCOMPARE(f.GroupBox1->title(), QStringLiteral("Дополнительные данные "));
    QCOMPARE(f.Label1->text(), QStringLiteral("Температура воздуха"));
    QCOMPARE(f.Label2->text(), QStringLiteral("Коэффициент рельефа местности"));
    QCOMPARE(f.Label1->geometry(), QRect(104, 16, 110, 13));
    QCOMPARE(f.Label2->geometry(), QRect(48, 40, 174, 13));
    QCOMPARE(f.Edit1->text(), QStringLiteral("20"));
    QCOMPARE(f.Edit2->text(), QStringLiteral("1"));
    QCOMPARE(f.ComboBox1->currentText(), QStringLiteral("Выберите ЗВ"));
    QCOMPARE(f.ComboBox1->count(), 8);
    QCOMPARE(f.ComboBox1->itemText(0), QStringLiteral("пыль гипсовая"));
    QCOMPARE(f.ComboBox1->itemText(6), QStringLiteral("абразивно-металлическая пыль"));
    QCOMPARE(f.ComboBox1->itemText(7), QStringLiteral("углеводороды"));
    // The prompt shown at the start is not one of the eight items, so it counts as no pollutant.
    QCOMPARE(f.PollutantNumber(), 0);
    QCOMPARE(f.Button1->text(), QStringLiteral("Расчет"));
    QCOMPARE(f.Button2->text(), QStringLiteral("Выход"));
    QCOMPARE(f.Button3->text(), QStringLiteral("Сохранить"));
    QVERIFY(f.Button1->font().bold());
    QCOMPARE(f.Shape1->geometry(), QRect(8, 168, 369, 225));
    // The dots' coordinates are relative to the drawing area, so equal geometry is what makes them
    // line up with the backdrop.
    QCOMPARE(f.PaintBox1->geometry(), f.Shape1->geometry());
    QCOMPARE(f.Label3->geometry(), QRect(8, 120, 369, 41));
    QCOMPARE(f.Memo1->geometry(), QRect(384, 8, 249, 409));
    QCOMPARE(f.Edit1->geometry(), QRect(232, 16, 50, 21));
    QCOMPARE(f.Button3->geometry(), QRect(144, 400, 100, 25));
    QCOMPARE(f.Label3->text(), QString());
    QCOMPARE(f.Memo1->document()->blockCount(), 1);
    QCOMPARE(f.Memo1->toPlainText(), QString());
    QCOMPARE(f.Edit1->palette().color(QPalette::Base), QColor(255, 251, 240));
    QCOMPARE(f.Label3->palette().color(QPalette::WindowText), QColor(128, 0, 0));
    // The drawing area lies over the backdrop.
    const QObjectList& children = f.children();
    // Qt paints overlapping siblings in the order of the children list, the later one on top.
    QVERIFY(children.indexOf(f.PaintBox1) > children.indexOf(f.Shape1));
  }

  void tabOrder() {
    TForm7& f = *form_;
    // Tab skips disabled widgets, and all three buttons start disabled.
    for (QPushButton* b : {f.Button1, f.Button2, f.Button3}) b->setEnabled(true);
    f.activateWindow();
    f.Edit1->setFocus();
    QList<QWidget*> reached{f.focusWidget()};
    // Six presses lead from Edit1 to Button3 and the seventh wraps round to Edit1, giving eight
    // entries with the starting one. The step past Memo1 also needs the memo to pass Tab on
    // instead of taking it as text.
    for (int k = 0; k < 7; ++k) {
      QTest::keyClick(f.focusWidget(), Qt::Key_Tab);
      // The pollutant box takes the focus through its text line.
      QWidget* w = f.focusWidget();
      reached << (w == f.ComboBox1->lineEdit() ? f.ComboBox1 : w);
    }
    const QList<QWidget*> expected{f.Edit1,   f.Edit2, f.ComboBox1, f.Button1,
                                   f.Button2, f.Memo1, f.Button3,   f.Edit1};
    QCOMPARE(reached, expected);
  }

  void buttonStatesAcrossShowings() {
    TForm7& f = *form_;
    QVERIFY(!f.Button1->isEnabled());
    QVERIFY(!f.Button2->isEnabled());
    QVERIFY(!f.Button3->isEnabled());

    f.ComboBox1->setCurrentIndex(0);
    QVERIFY(f.Button1->isEnabled());
    QVERIFY(!f.Button2->isEnabled());
    QVERIFY(!f.Button3->isEnabled());

    folder_->Write("God", "1", "1");
    f.Button1->click();
    QVERIFY(errors_->Messages().isEmpty());
    QVERIFY(f.Button2->isEnabled());
    QVERIFY(f.Button3->isEnabled());

    f.Button2->click();
    QVERIFY(!f.isVisible());
    f.Show();
    // A new showing withdraws exit and save, but the pollutant is still chosen, so calculation
    // stays open.
    QVERIFY(f.Button1->isEnabled());
    QVERIFY(!f.Button2->isEnabled());
    QVERIFY(!f.Button3->isEnabled());
    // The results of the last calculation are still on show, the plot included.
    QCOMPARE(f.Label3->text(), kDefaultsSentence);
    QCOMPARE(f.Memo1->document()->blockCount(), 100);
    QCOMPARE(f.PaintBox1->Dots().size(), std::size_t{200});
  }

  // The defaults, and the name picked from the list, longer than the box, read from
  // their first letter; a calculation leaves them so.
  void textsReadFromTheirStart() {
    TForm7& f = *form_;
    QCOMPARE(mirtal::test::EditsNotAtTheirStart(&f), QStringList{});
    f.ComboBox1->showPopup();
    QAbstractItemView* list = f.ComboBox1->view();
    const QModelIndex item = list->model()->index(6, 0);
    // A real click in the open list takes the user's path through the popup, which setCurrentIndex
    // would bypass.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(item).center());
    QCOMPARE(f.ComboBox1->currentText(), QStringLiteral("абразивно-металлическая пыль"));
    f.Button1->setFocus();
    QCOMPARE(mirtal::test::EditsNotAtTheirStart(&f), QStringList{});
    f.Button1->click();
    QCOMPARE(mirtal::test::EditsNotAtTheirStart(&f), QStringList{});
  }

  void typingIntoThePollutantBoxEnablesCalculation() {
    QTest::keyClicks(form_->ComboBox1->lineEdit(), QStringLiteral("x"));
    // Text that matches no item opens the calculation too. The mismatch shows only when the
    // calculation looks for an emission under number 0 and finds none.
    QVERIFY(form_->Button1->isEnabled());
    QVERIFY(!form_->Button3->isEnabled());
  }

  void pollutantNumber_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("number");
    // The number is the item's index plus one, so index 0 gives 1 and index 7 gives 8. The whole
    // name must match, case included.
    QTest::newRow("first") << QStringLiteral("пыль гипсовая") << 1;
    QTest::newRow("last") << QStringLiteral("углеводороды") << 8;
    QTest::newRow("typed, no item") << QStringLiteral("пыль") << 0;
    QTest::newRow("other case") << QStringLiteral("Пыль гипсовая") << 0;
  }

  void pollutantNumber() {
    QFETCH(QString, text);
    QFETCH(int, number);
    // setEditText changes the text but not the current index, so the number has to come from the
    // text.
    form_->ComboBox1->setEditText(text);
    QCOMPARE(form_->PollutantNumber(), number);
  }

  void defaultsWithAnEmissionOfOne() {
    TForm7& f = *form_;
    folder_->Write("God", "1", "1");
    Calculate(0);
    QVERIFY2(errors_->Messages().isEmpty(), qPrintable(errors_->Messages().join('|')));

    QCOMPARE(f.Label3->text(), kDefaultsSentence);
    QCOMPARE(f.SavedConcentration, 0.608);

    const std::vector<DotBox>& dots = f.PaintBox1->Dots();
    QCOMPARE(dots.size(), std::size_t{200});
    // The left edge is 4.5 times the point's number, less 1, with halves rounded to even: 3.5
    // becomes 4 for the first point and 12.5 becomes 12 for the third. Each box is 5 wide and 5
    // high.
    QCOMPARE(dots[0], (DotBox{4, 10, 9, 15}));
    QCOMPARE(dots[1], (DotBox{8, 8, 13, 13}));
    QCOMPARE(dots[2], (DotBox{12, 18, 17, 23}));
    QCOMPARE(dots[199].y1, 64);

    const QStringList lines = MemoLines(f.Memo1);
    QCOMPARE(lines.size(), 100);
    QCOMPARE(lines.first(), QStringLiteral("x=50 c=0,535261306493768"));
    QCOMPARE(lines[1], QStringLiteral("x=100 c=0,560417751654905"));
    // Index i holds the point at 50 × (i + 1) metres, so index 37 is 1900 m.
    QCOMPARE(lines[37], QStringLiteral("x=1900 c=0,010279685742568"));
    QCOMPARE(lines.last(), QStringLiteral("x=5000 c=0,00300538318710005"));
    for (int i = 0; i < 100; ++i) {
      QVERIFY(lines[i].startsWith(QStringLiteral("x=%1 c=").arg(50 * (i + 1))));
    }

    // Optional and checks nothing: if the variable holds a path, a picture of the window with its
    // results is saved there.
    if (const QByteArray out = qgetenv("MIRTAL_SCREENSHOT"); !out.isEmpty()) {
      f.grab().save(QString::fromLocal8Bit(out));
    }
  }

  // Figures worked out separately: each formula in extended, each value kept as a double.
  void frostHillsAndASmallEmission() {
    TForm7& f = *form_;
    // Key 6 belongs to item 5, which is picked below.
    folder_->Write("God", "6", "0,079");
    f.Edit1->setText(QStringLiteral("-12,3"));
    f.Edit2->setText(QStringLiteral("1,7"));
    Calculate(5);
    QVERIFY2(errors_->Messages().isEmpty(), qPrintable(errors_->Messages().join('|')));

    // The maximum 0.0700883 rounds to 0.070 at three decimals and is written without the trailing
    // zero; the distance 83.1016 becomes 83,102.
    QCOMPARE(f.Label3->text(),
             QStringLiteral("Вещество пыль цемента достигает своей максимальной концентрации 0,07 "
                            "на расстоянии 83,102 м"));
    const QStringList lines = MemoLines(f.Memo1);
    QCOMPARE(lines.size(), 100);
    QCOMPARE(lines.first(), QStringLiteral("x=50 c=0,0576632090221624"));
    QCOMPARE(lines[15], QStringLiteral("x=800 c=0,00597560484116581"));
    QCOMPARE(lines.last(), QStringLiteral("x=5000 c=0,000384691870358678"));

    const std::vector<DotBox>& dots = f.PaintBox1->Dots();
    QCOMPARE(dots[0], (DotBox{4, 4, 9, 9}));
    QCOMPARE(dots[1], (DotBox{8, 3, 13, 8}));
    QCOMPARE(dots[2], (DotBox{12, 4, 17, 9}));
    // The left edge is 4.5 × 200 − 1 = 899, far beyond the 369-pixel area. Such dots stay in the
    // list all the same.
    QCOMPARE(dots[199], (DotBox{899, 10, 904, 15}));

    f.Button3->click();
    QCOMPARE(folder_->Read("kon", "6"), std::string("0,07"));
  }

  void theDotsAreDrawnOnEveryPaint() {
    TForm7& f = *form_;
    folder_->Write("God", "1", "1");
    Calculate(0);
    const QPoint origin = f.PaintBox1->pos();
    const QColor cream(255, 251, 240);
    // The window is closed and shown again between the two passes, so the second picture passes
    // only if the dots are redrawn from the kept list. Pixels are looked up by widget coordinates,
    // which assumes a device pixel ratio of 1.
    for (int showing = 0; showing < 2; ++showing) {
      const QImage image = f.grab().toImage();
      // The first dot covers 4..8 across and 10..14 down: red inside a black outline.
      QCOMPARE(image.pixelColor(origin + QPoint(6, 12)), QColor(255, 0, 0));
      QCOMPARE(image.pixelColor(origin + QPoint(6, 10)), QColor(Qt::black));
      QCOMPARE(image.pixelColor(origin + QPoint(6, 14)), QColor(Qt::black));
      // The box runs from 10 to 15 with the far edge left out, so row 15 already shows the
      // background.
      QCOMPARE(image.pixelColor(origin + QPoint(6, 15)), cream);
      QCOMPARE(image.pixelColor(origin + QPoint(6, 9)), cream);
      // Both widgets share this corner, so the outline is visible only if the drawing area leaves
      // its own background unfilled.
      QCOMPARE(image.pixelColor(origin), QColor(Qt::black));  // the backdrop's outline
      f.close();
      f.Show();
      QVERIFY(QTest::qWaitForWindowExposed(&f));
    }
  }

  void saveWritesTheRoundedMaximumUnderItsPollutant() {
    TForm7& f = *form_;
    folder_->Write("God", "3", "1");
    folder_->Write("kon", "2", "5");
    Calculate(2);
    f.Button3->click();
    QCOMPARE(folder_->Read("kon", "3"), std::string("0,608"));

    folder_->Write("God", "3", "2");
    f.Button1->click();
    // The emission is read from the store anew at each click. Twice the unrounded maximum
    // 0.60757977 is 1.21515954, hence 1.215; doubling the rounded 0.608 would give 1.216.
    QCOMPARE(f.SavedConcentration, 1.215);
    f.Button3->click();
    QCOMPARE(folder_->Read("kon", "3"), std::string("1,215"));
    QCOMPARE(folder_->Read("kon", "2"), std::string("5"));
    const std::string bytes = folder_->StoreBytes();
    QCOMPARE(bytes.find("3=0,608"), std::string::npos);
    // Equal first and last positions mean a single occurrence; the read above has already shown
    // that the entry exists.
    QCOMPARE(bytes.find("3=1,215"), bytes.rfind("3=1,215"));
    QVERIFY(errors_->Messages().isEmpty());
  }

  void noSaveAfterAFailedCalculation() {
    TForm7& f = *form_;
    folder_->Write("God", "1", "1");
    Calculate(0);
    f.Edit1->setText(QStringLiteral("abc"));
    f.Button1->click();
    QCOMPARE(errors_->Messages(),
             QStringList{QStringLiteral("'abc' is not a valid floating point value.")});
    // A failed calculation empties the list and the plot and blocks saving, but the sentence and
    // SavedConcentration keep the last good result. The save block is therefore what keeps the old
    // 0.608 from being stored.
    QVERIFY(f.Button2->isEnabled());
    QVERIFY(!f.Button3->isEnabled());
    QCOMPARE(f.Memo1->toPlainText(), QString());
    QVERIFY(f.PaintBox1->Dots().empty());
    QCOMPARE(f.Label3->text(), kDefaultsSentence);
    QCOMPARE(f.SavedConcentration, 0.608);

    f.Button3->click();
    // click() does nothing on a disabled button, so the handler is also called directly to show
    // that it refuses by itself.
    f.Button3Click();
    QCOMPARE(folder_->Read("kon", "1"), std::string());
  }

  void noSaveAfterTheSelectionChanged() {
    TForm7& f = *form_;
    folder_->Write("God", "1", "1");
    Calculate(0);
    // Permission to save belongs to one calculation. Any change of selection withdraws it, and
    // picking the same pollutant again does not bring it back.
    f.ComboBox1->setCurrentIndex(4);
    QVERIFY(!f.Button3->isEnabled());
    f.Button3Click();
    f.ComboBox1->setCurrentIndex(0);  // back to the calculated one: still a change
    QVERIFY(!f.Button3->isEnabled());
    f.Button3Click();
    QCOMPARE(folder_->Read("kon", "1"), std::string());
    // Item 4 would be saved under key 5, so both the calculated and the newly chosen pollutant are
    // checked.
    QCOMPARE(folder_->Read("kon", "5"), std::string());
  }

  void failedCalculation_data() {
    QTest::addColumn<QString>("pollutant");
    QTest::addColumn<QString>("god");
    QTest::addColumn<QString>("temperature");
    QTest::addColumn<QString>("terrain");
    QTest::addColumn<QString>("message");
    // A null emission means that no key is written at all, and a missing key reads as an empty
    // text.
    QTest::newRow("absent emission") << QStringLiteral("оксид азота") << QString() << "20"
                                     << "1"
                                     << "'' is not a valid floating point value.";
    // The emission is stored under key 3, but the typed name has number 0, so it is not found.
    QTest::newRow("typed pollutant") << QStringLiteral("азот") << "1"
                                     << "20"
                                     << "1"
                                     << "'' is not a valid floating point value.";
    // All three texts are bad here, and the message names the one that is converted first.
    QTest::newRow("emission before air") << QStringLiteral("оксид азота") << "1,2,3"
                                         << "t"
                                         << "e"
                                         << "'1,2,3' is not a valid floating point value.";
    QTest::newRow("air before terrain") << QStringLiteral("оксид азота") << "1"
                                        << "t"
                                        << "e"
                                        << "'t' is not a valid floating point value.";
    // The decimal separator is a comma, so a point makes the text invalid.
    QTest::newRow("terrain") << QStringLiteral("оксид азота") << "1"
                             << "20"
                             << "1.5"
                             << "'1.5' is not a valid floating point value.";
    // The gas is at 100 degrees, so the overheat is 100 − 100 = 0, and it is a divisor.
    QTest::newRow("air as warm as the gas") << QStringLiteral("оксид азота") << "1"
                                            << "100"
                                            << "1"
                                            << "Floating point division by zero.";
    // The overheat is 100 − 101 = −1, and powers are taken through the logarithm, which has no
    // value for a negative number.
    QTest::newRow("air warmer than the gas") << QStringLiteral("оксид азота") << "1"
                                             << "101"
                                             << "1"
                                             << "Invalid floating point operation.";
  }

  void failedCalculation() {
    QFETCH(QString, pollutant);
    QFETCH(QString, god);
    QFETCH(QString, temperature);
    QFETCH(QString, terrain);
    QFETCH(QString, message);
    TForm7& f = *form_;
    if (!god.isNull()) folder_->Write("God", "3", god.toStdString());
    f.ComboBox1->setEditText(pollutant);
    f.Edit1->setText(temperature);
    f.Edit2->setText(terrain);
    f.Button1->click();
    QCOMPARE(errors_->Messages(), QStringList{message});
    // Even a first calculation that fails opens the exit button.
    QVERIFY(f.Button2->isEnabled());
    QVERIFY(!f.Button3->isEnabled());
    QCOMPARE(f.Label3->text(), QString());
    // With no earlier success in this window, the label is still empty and the value to save still
    // zero.
    QCOMPARE(f.SavedConcentration, 0.0);
    QVERIFY(f.PaintBox1->Dots().empty());
    QCOMPARE(f.Memo1->toPlainText(), QString());
  }

  void exitClosesTheWindow() {
    TForm7& f = *form_;
    folder_->Write("God", "1", "1");
    // The exit button starts disabled, so without a calculation first the click below would do
    // nothing.
    Calculate(0);
    f.Button2->click();
    QVERIFY(!f.isVisible());
    QVERIFY(errors_->Messages().isEmpty());
  }
};

// Supplies main with a QApplication. The moc output is included after it because the Q_OBJECT
// class is defined in this source file rather than in a header.
QTEST_MAIN(ConcentrationWindowTest)
#include "concentration_window_test.moc"
