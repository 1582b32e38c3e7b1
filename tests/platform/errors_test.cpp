// The error box: its text, its title, and a window whose show handler fails.
#include <QTest>

#include <memory>

#include "core/error.h"
#include "platform/errors.h"
#include "platform/form.h"
#include "support/window_test_support.h"

namespace {

// A window whose show handler fails, to see that it still opens.
class FailingShowForm final : public mirtal::TForm {
 public:
  // Raised before the throw, so it counts the handler's runs even though each one fails.
  int shows = 0;

 protected:
  void FormShow() override {
    ++shows;
    throw mirtal::Error("'' is not a valid floating point value");
  }
};

}  // namespace

class ErrorBoxTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void errorBoxTextGetsAFullStopAfterALaterCharacter_data();
  void errorBoxTextGetsAFullStopAfterALaterCharacter();
  void errorBoxTitleIsTheExecutableName();
  void aFailingShowHandlerIsReportedAndTheWindowStillOpens();

 private:
  // Lives for one test function: init makes a fresh one and cleanup drops it, so no message is
  // carried into the next test.
  std::unique_ptr<mirtal::test::ErrorRecorder> errors_;
};

void ErrorBoxTest::init() { errors_ = std::make_unique<mirtal::test::ErrorRecorder>(); }

void ErrorBoxTest::cleanup() { errors_.reset(); }

// The last character decides, by its code against the full stop's 0x2E. A digit (0x37), a colon
// (0x3A) and Cyrillic letters come later and get a stop; "!" (0x21) and a space (0x20) come
// earlier and do not, nor does a full stop itself. Empty text stays empty.
void ErrorBoxTest::errorBoxTextGetsAFullStopAfterALaterCharacter_data() {
  QTest::addColumn<QString>("message");
  QTest::addColumn<QString>("shown");
  QTest::newRow("letter") << "Floating point overflow"
                          << "Floating point overflow.";
  QTest::newRow("apostrophe after value") << "'' is not a valid floating point value"
                                          << "'' is not a valid floating point value.";
  QTest::newRow("digit") << "code 7"
                         << "code 7.";
  QTest::newRow("colon") << "path:"
                         << "path:.";
  QTest::newRow("full stop") << "Done."
                             << "Done.";
  QTest::newRow("before the stop") << "What!"
                                   << "What!";
  QTest::newRow("blank") << "trailing "
                         << "trailing ";
  QTest::newRow("cyrillic") << "ошибка"
                            << "ошибка.";
  QTest::newRow("empty") << ""
                         << "";
}

void ErrorBoxTest::errorBoxTextGetsAFullStopAfterALaterCharacter() {
  QFETCH(QString, message);
  QFETCH(QString, shown);
  QCOMPARE(mirtal::ErrorBoxText(message), shown);
}

void ErrorBoxTest::errorBoxTitleIsTheExecutableName() {
  // Guarded has to catch the error itself, as one that escaped would end the test. The text ends
  // in "i", so the box adds a full stop to it.
  mirtal::Guarded([] { throw mirtal::Error("Unable to write to /x/ridazoVI.ini"); });
  QCOMPARE(errors_->Messages().last(), QStringLiteral("Unable to write to /x/ridazoVI.ini."));
  // The title follows the name of the test's executable, so renaming that program means changing
  // this string.
  QCOMPARE(errors_->Titles().last(), QStringLiteral("test_errors"));
}

void ErrorBoxTest::aFailingShowHandlerIsReportedAndTheWindowStillOpens() {
  errors_->Clear();
  FailingShowForm form;
  // The handler's exception must not come out of Show, or the checks below would never run.
  form.Show();
  QVERIFY(form.isVisible());
  QCOMPARE(form.shows, 1);
  // Comparing the whole list also rules out a second report of the same failure.
  QCOMPARE(errors_->Messages(), QStringList{"'' is not a valid floating point value."});
  form.close();
  QVERIFY(!form.isVisible());
}

QTEST_MAIN(ErrorBoxTest)
#include "errors_test.moc"
