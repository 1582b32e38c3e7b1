// While another copy of the program holds the store, a window's write waits a bounded
// time with the windows still painting, then ends in the error box.
#include <QTimer>
#include <QtTest>

#include <chrono>
#include <memory>

#include "hazard/hazard_window.h"
#include "platform/store_wait.h"
#include "store/ini_file.h"
#include "support/held_lock.h"
#include "support/window_test_support.h"

using mirtal::test::ErrorRecorder;
using mirtal::test::ProgramFolder;

namespace {

// Counts the paint events a widget gets.
class PaintCounter final : public QObject {
 public:
  explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
  int count = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    count += event->type() == QEvent::Paint;
    return false;
  }
};

}  // namespace

class StoreWaitTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral(".*"))); }
  void cleanup() { mirtal::SetLockWaitHook({}); }

  void aCalculationWaitsWithTheWindowPaintingThenReportsTheRefusedWrite() {
    const ProgramFolder folder;
    const ErrorRecorder errors;
    for (int i = 1; i <= 8; ++i) folder.Write("God", std::to_string(i), "1");
    TForm6 form;
    form.Show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(errors.Messages(), QStringList{});
    const std::string before = folder.StoreBytes();

    mirtal::PaintWhileTheStoreWaits();
    PaintCounter paints(&form);
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, &form, [&] {
      ++ticks;
      form.update();
    });
    timer.start(50);
    const mirtal::test::HeldLock held(folder.StorePath());
    QElapsedTimer clock;
    clock.start();
    form.Button2->click();
    const auto waited = std::chrono::milliseconds(clock.elapsed());
    timer.stop();

    QCOMPARE(errors.Messages(),
             QStringList{QString::fromStdString("Unable to write to " +
                                                mirtal::PathUtf8(folder.StorePath()) + ".")});
    QVERIFY(waited >= mirtal::kLockWait);
    QVERIFY(waited < mirtal::kLockWait + std::chrono::seconds(2));
    // A tick every 50 ms over the wait: a hundred of them, and the window painted anew.
    QVERIFY2(ticks >= 50, qPrintable(QString::number(ticks)));
    QVERIFY2(paints.count >= 25, qPrintable(QString::number(paints.count)));
    QCOMPARE(folder.StoreBytes(), before);
  }
};

QTEST_MAIN(StoreWaitTest)
#include "store_wait_test.moc"
