/*
 * Runs the program's real windows under Qt Test, reaching them through the same global names the
 * program uses. For each test, init() makes a fresh program folder, an error recorder and the
 * windows, and cleanup() takes them down, so a test may damage the files on disk without harming
 * the next. Some windows are built only when their global is first read, so even looking one up
 * can change the state under test. ShowModal() does not return until its window closes, so tests
 * queue the click or key that closes it before opening it.
 */
#include <QApplication>
#include <QDir>
#include <QEnterEvent>
#include <QFile>
#include <QIcon>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <functional>

#include "app/about_box.h"
#include "app/main_menu.h"
#include "app/site_window.h"
#include "app/startup.h"
#include "core/error.h"
#include "damage/damage_window.h"
#include "dispersion/concentration_window.h"
#include "emissions/emissions_window.h"
#include "hazard/hazard_window.h"
#include "isolines/isolines_window.h"
#include "platform/form.h"
#include "platform/jpeg.h"
#include "risk/risk_chart_window.h"
#include "risk/risk_window.h"
#include "platform/preload.h"
#include "summary/summary_window.h"
#include "support/progressive_jpeg.h"
#include "support/thrown_message.h"
#include "support/window_test_support.h"

namespace {

// The program's window objects by the names they carry.
mirtal::TForm* WindowNamed(const QString& name) {
  // The comparison is on the text, so only the global that is returned gets read and, if need be,
  // built. An unknown name gives null, which callers check with QVERIFY.
  if (name == "Form1") return Form1;
  if (name == "Form2") return Form2;
  if (name == "Form3") return Form3;
  if (name == "AboutBox") return AboutBox;
  if (name == "Form5") return Form5;
  if (name == "Form6") return Form6;
  if (name == "Form7") return Form7;
  if (name == "Form8") return Form8;
  if (name == "Form9") return Form9;
  if (name == "Form10") return Form10;
  if (name == "Form11") return Form11;
  return nullptr;
}

// The About box's captions, which take their texts' size once the box has been shown.
void ExpectAboutCaptionsSizedToTheirTexts() {
  // The position is fixed, but the size is taken from sizeHint(), so the check holds whatever font
  // the machine uses.
  QCOMPARE(AboutBox->Version->geometry(), QRect(QPoint(160, 16), AboutBox->Version->sizeHint()));
  QCOMPARE(AboutBox->Credit3->geometry(), QRect(QPoint(120, 88), AboutBox->Credit3->sizeHint()));
}

// Counts the forms that exist, hidden ones included; a window not built yet adds nothing. Other
// top-level widgets fail the cast and add 0.
int FormsOnScreenList() {
  int forms = 0;
  for (QWidget* w : QApplication::topLevelWidgets())
    forms += qobject_cast<mirtal::TForm*>(w) != nullptr;
  return forms;
}

}  // namespace

class AppTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test finds init() and cleanup() by name and runs them around every test, and around every
  // row of a test that has a _data() function.
  void init();
  void cleanup();

  void createsTheElevenWindowsWithTheirCaptions_data();
  void createsTheElevenWindowsWithTheirCaptions();
  void windowsWithNothingToDoAtStartUpAreBuiltOnceAtFirstUse();
  void labelsOpenTheirWindowModally_data();
  void labelsOpenTheirWindowModally();
  void siteWindowIsModelessAndComesToTheFront();
  void siteWindowShowsThePageBesideTheExecutable();
  void aMissingPageIsExplainedInTheView();
  void hoverReplacesTheStyleSoBoldIsGone_data();
  void hoverReplacesTheStyleSoBoldIsGone();
  void aboutBoxClosesOnEnter();
  void aboutBoxDecodesItsEmblemWhenFirstShown();
  void startUpReportsEachBrokenPictureInTheWindowsOrder();
  void startUpRefusesAnEmblemOfEndlessScansAsABrokenOne();
  void exitClosesTheMainWindowAndEndsTheLoop();
  void everyWindowShowsTheProgramsIcon();

 private:
  // Both objects are made in init() and deleted in cleanup(), so they live for one test or one
  // data row.
  mirtal::test::ErrorRecorder* errors_ = nullptr;
  mirtal::test::ProgramFolder* folder_ = nullptr;
};

void AppTest::init() {
  // The folder and the recorder must exist before CreateWindows(), which reads the pictures and
  // may report errors while it does.
  folder_ = new mirtal::test::ProgramFolder;
  errors_ = new mirtal::test::ErrorRecorder;
  // The program starts in its own folder, where the isoline backdrop lies.
  QDir::setCurrent(QString::fromStdString(folder_->Path().string()));
  CreateWindows();
  // An intact folder starts without a single error, so later checks can compare the whole list and
  // not just its tail.
  QCOMPARE(errors_->Messages(), QStringList());
}

void AppTest::cleanup() {
  // The windows go first, while the recorder and the folder they may still use are alive.
  DestroyWindows();
  delete errors_;
  delete folder_;
  // A form left over would upset the counts in the next test. The check stands last because
  // QVERIFY returns on failure, which would otherwise skip the deletes.
  for (QWidget* w : QApplication::topLevelWidgets()) QVERIFY(!qobject_cast<mirtal::TForm*>(w));
}

void AppTest::createsTheElevenWindowsWithTheirCaptions_data() {
  QTest::addColumn<QString>("object");
  QTest::addColumn<QString>("caption");
  QTest::newRow("Form1") << "Form1"
                         << "Мирталь";
  QTest::newRow("Form2") << "Form2"
                         << "Характеристика строительной площадки";
  QTest::newRow("Form3") << "Form3"
                         << "Расчет источников выделения ЗВ";
  QTest::newRow("AboutBox") << "AboutBox"
                            << "О программе";
  QTest::newRow("Form5") << "Form5"
                         << "Расчет ущерба";
  QTest::newRow("Form6") << "Form6"
                         << "Определение категории опасности";
  QTest::newRow("Form7") << "Form7"
                         << "Приземная концентрация";
  QTest::newRow("Form8") << "Form8"
                         << "Риск, наносимый здоровью человека";
  QTest::newRow("Form9") << "Form9"
                         << "Изолинии";
  QTest::newRow("Form10") << "Form10"
                          << "Диаграмма влияния вредных веществ на здоровье человека";
  QTest::newRow("Form11") << "Form11"
                          << "Итоговая таблица";
}

void AppTest::createsTheElevenWindowsWithTheirCaptions() {
  QFETCH(QString, object);
  QFETCH(QString, caption);
  // Storing the result in a plain pointer builds the window if it did not exist; the last check
  // shows that building does not also show it.
  mirtal::TForm* found = WindowNamed(object);
  QVERIFY(found);
  QCOMPARE(found->objectName(), object);
  QCOMPARE(found->windowTitle(), caption);
  QVERIFY(!found->isVisible());
}

// The menu, the About box (its emblem) and the isoline picture (its backdrop) are
// built at start-up; the other eight at their first use, once.
void AppTest::windowsWithNothingToDoAtStartUpAreBuiltOnceAtFirstUse() {
  // The count goes 3 for the windows made at start-up, 4 once Form3 is read, and 11 when the loop
  // has named them all. A window built twice would push it higher.
  QCOMPARE(FormsOnScreenList(), 3);
  QVERIFY(Form3 == nullptr);  // asks without building it
  QVERIFY(Form9 != nullptr);
  QVERIFY(AboutBox != nullptr);
  // Converting the global to a TForm3* is the first use that builds the window; the get() below
  // must hand back the same object.
  TForm3* first = Form3;
  QCOMPARE(FormsOnScreenList(), 4);
  QCOMPARE(Form3.get(), first);
  for (const char* name : {"Form1", "Form2", "Form3", "AboutBox", "Form5", "Form6", "Form7",
                           "Form8", "Form9", "Form10", "Form11"})
    QVERIFY(WindowNamed(QString::fromLatin1(name)));
  QCOMPARE(FormsOnScreenList(), 11);
}

// Label1 and Label9 are left out because they do not open a modal window: one shows Form2
// modelessly, the other ends the program. Both have tests of their own.
void AppTest::labelsOpenTheirWindowModally_data() {
  QTest::addColumn<QString>("label");
  QTest::addColumn<QString>("window");
  QTest::newRow("Label2") << "Label2"
                          << "Form3";
  QTest::newRow("Label3") << "Label3"
                          << "Form6";
  QTest::newRow("Label4") << "Label4"
                          << "Form5";
  QTest::newRow("Label5") << "Label5"
                          << "Form7";
  QTest::newRow("Label6") << "Label6"
                          << "Form11";
  QTest::newRow("Label7") << "Label7"
                          << "Form9";
  QTest::newRow("Label8") << "Label8"
                          << "Form8";
  QTest::newRow("Label10") << "Label10"
                           << "AboutBox";
}

void AppTest::labelsOpenTheirWindowModally() {
  QFETCH(QString, label);
  QFETCH(QString, window);
  Form1->Show();
  Form2->Show();
  // Looked up before the click because the timer needs the window as its context object.
  QWidget* target = WindowNamed(window);
  QVERIFY(target);
  bool seenModal = false;
  bool siteBlocked = false;
  // The click below blocks in the modal window's own event loop, so this must be queued first; it
  // runs inside that loop. Results go into flags because a QVERIFY in here would return only from
  // the lambda.
  QTimer::singleShot(0, target, [&] {
    seenModal = target->isVisible() && target->windowModality() == Qt::ApplicationModal &&
                QApplication::activeModalWidget() == target;
    siteBlocked = QApplication::activeModalWidget() != Form2;
    // Ends the modal loop and lets mouseClick() return; without it the test would hang.
    target->close();
  });
  auto* clicked = Form1->findChild<mirtal::TLabel*>(label);
  QVERIFY(clicked);
  QTest::mouseClick(clicked, Qt::LeftButton);
  QVERIFY(seenModal);
  QVERIFY(siteBlocked);
  QVERIFY(!target->isVisible());
  // The modal window keeps input from the other windows but must not hide them.
  QVERIFY(Form2->isVisible());
  QVERIFY(Form1->isVisible());
}

void AppTest::siteWindowIsModelessAndComesToTheFront() {
  Form1->Show();
  QTest::mouseClick(Form1->Label1, Qt::LeftButton);
  QVERIFY(Form2->isVisible());
  QCOMPARE(Form2->windowModality(), Qt::NonModal);
  // A second click while it is open does not run the show handler again.
  Form2->WebBrowser1->setHtml(QStringLiteral("kept"));
  // The text set above is a marker: loading the page again would overwrite it, so its survival
  // shows that the handler did not run.
  QTest::mouseClick(Form1->Label1, Qt::LeftButton);
  QCOMPARE(Form2->WebBrowser1->toPlainText(), QStringLiteral("kept"));
  // Closed with "Выход" and opened again, the page is loaded anew.
  Form2->Button1->click();
  QVERIFY(!Form2->isVisible());
  QTest::mouseClick(Form1->Label1, Qt::LeftButton);
  QVERIFY(Form2->WebBrowser1->toPlainText() != QStringLiteral("kept"));
}

void AppTest::siteWindowShowsThePageBesideTheExecutable() {
  // PagePath() may use the platform's separators, so it is brought to forward slashes before
  // comparing.
  QCOMPARE(QDir::fromNativeSeparators(TForm2::PagePath()),
           QString::fromStdString(folder_->Path().string()) + "/html/index.htm");
  Form2->Show();
  QCOMPARE(Form2->WebBrowser1->CurrentPath(), TForm2::PagePath());
  QVERIFY(Form2->WebBrowser1->toPlainText().contains(u"Основные данные"));
  // Asks the document for the picture by its relative name; a null result would mean it was not
  // found beside the page.
  QVERIFY(!Form2->WebBrowser1->document()
               ->resource(QTextDocument::ImageResource, QUrl(QStringLiteral("plan.png")))
               .isNull());
}

void AppTest::aMissingPageIsExplainedInTheView() {
  // Nothing has to be put back, since the next test gets a new folder.
  QVERIFY(QFile::remove(TForm2::PagePath()));
  Form2->Show();
  QVERIFY(Form2->WebBrowser1->toPlainText().contains(u"Страница не найдена"));
  QVERIFY(Form2->WebBrowser1->toPlainText().contains(TForm2::PagePath()));
  // The explanation with the path appears in the view itself, not as an error message.
  QVERIFY(errors_->Messages().isEmpty());
}

void AppTest::hoverReplacesTheStyleSoBoldIsGone_data() {
  QTest::addColumn<QString>("label");
  QTest::addColumn<bool>("boldAtStart");
  QTest::addColumn<int>("pixels");
  // Two labels start bold and one does not, in two sizes, so the rows show that hovering drops the
  // bold but keeps each label's own size.
  QTest::newRow("Выход") << "Label9" << true << 24;
  QTest::newRow("О программе") << "Label10" << true << 16;
  QTest::newRow("Расчет КОП") << "Label3" << false << 24;
}

void AppTest::hoverReplacesTheStyleSoBoldIsGone() {
  QFETCH(QString, label);
  QFETCH(bool, boldAtStart);
  QFETCH(int, pixels);
  auto* l = Form1->findChild<mirtal::TLabel*>(label);
  QVERIFY(l);
  QCOMPARE(l->font().bold(), boldAtStart);
  QCOMPARE(l->font().pixelSize(), pixels);
  // Kept from before the hover, to check that leaving brings the same colour back.
  const QColor colour = l->palette().color(QPalette::WindowText);
  // Events are sent straight to the label, so the test does not depend on where the real pointer
  // is.
  QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
  QApplication::sendEvent(l, &enter);
  QVERIFY(l->font().underline());
  QVERIFY(!l->font().bold());
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(l, &leave);
  QVERIFY(!l->font().underline());
  // For Label9 the path is bold at 24 pixels, then underlined and not bold, then plain at 24
  // pixels: leaving removes the underline but does not restore the bold.
  QVERIFY(!l->font().bold());
  QCOMPARE(l->font().pixelSize(), pixels);
  QCOMPARE(l->palette().color(QPalette::WindowText), colour);
}

void AppTest::aboutBoxClosesOnEnter() {
  QVERIFY(AboutBox->OKButton->isDefault());
  QCOMPARE(AboutBox->Version->text(), QStringLiteral("Версия1.2"));
  // The key goes to the box and not to the button, so closing relies on OKButton being the
  // default.
  QTimer::singleShot(0, AboutBox, [] { QTest::keyClick(AboutBox, Qt::Key_Return); });
  AboutBox->ShowModal();
  QVERIFY(!AboutBox->isVisible());
}

void AppTest::aboutBoxDecodesItsEmblemWhenFirstShown() {
  // The window already exists from init(), yet the label stays empty until the box is shown.
  QVERIFY(AboutBox->ProgramIcon->pixmap().isNull());
  QTimer::singleShot(0, AboutBox, [] { AboutBox->OKButton->click(); });
  AboutBox->ShowModal();
  const QString emblem = QString::fromStdString((folder_->Path() / "emblem.jpg").string());
  // Compared pixel by pixel with a separate decoding of the same file.
  QVERIFY(AboutBox->ProgramIcon->pixmap().toImage() == mirtal::LoadJpeg(emblem));
  QCOMPARE(AboutBox->ProgramIcon->geometry(), QRect(8, 8, 100, 100));
  ExpectAboutCaptionsSizedToTheirTexts();
  QCOMPARE(errors_->Messages(), QStringList());
}

// Pictures are checked as their windows are made, so their errors come before the
// menu is shown, in the order of the windows; none comes again when a window opens.
void AppTest::startUpReportsEachBrokenPictureInTheWindowsOrder() {
  // init() has already built the windows from good files, so they are torn down and built again
  // after the damage.
  DestroyWindows();
  const QString menu = QString::fromStdString((folder_->Path() / "menu.jpg").string());
  const QString emblem = QString::fromStdString((folder_->Path() / "emblem.jpg").string());
  QVERIFY(QFile::remove(menu));
  QFile broken(emblem);
  // Opening for writing empties the file, so the emblem can still be opened but fails in decoding,
  // unlike the menu picture, which is missing.
  QVERIFY(broken.open(QIODevice::WriteOnly));
  broken.write("GIF89a, not a JPEG");
  broken.close();
  // The relative name works because init() made the program folder current; the expected message
  // therefore has no path either.
  QVERIFY(QFile::remove(QStringLiteral("1.bmp")));
  // The expected text is taken from the decoder itself, so only its beginning is fixed here.
  const QString emblemError = QString::fromStdString(
      mirtal::test::ThrownMessage<mirtal::Error>([&] { mirtal::LoadJpeg(emblem); }));
  QVERIFY(emblemError.startsWith(QStringLiteral("JPEG error #")));

  errors_->Clear();
  CreateWindows();
  // The order is the menu, the About box, then the isolines. Each reported message ends with a
  // full stop that the thrown text lacks.
  const QStringList atStart = {QStringLiteral("Cannot open file ") + menu + '.', emblemError + '.',
                               QStringLiteral("Cannot open file 1.bmp.")};
  QCOMPARE(errors_->Messages(), atStart);
  QTimer::singleShot(0, AboutBox, [] { AboutBox->OKButton->click(); });
  AboutBox->ShowModal();
  ExpectAboutCaptionsSizedToTheirTexts();
  QTimer::singleShot(0, Form9, [] { Form9->Button1->click(); });
  Form9->ShowModal();
  QCOMPARE(errors_->Messages(), atStart);
}

// An emblem whose last scan comes 10000 times more is refused as it is read ahead at
// start-up, as a broken one is; the menu comes up with its picture, and the About box
// opens without one and with no second error.
void AppTest::startUpRefusesAnEmblemOfEndlessScansAsABrokenOne() {
  DestroyWindows();
  QFile emblem(QString::fromStdString((folder_->Path() / "emblem.jpg").string()));
  QVERIFY(emblem.open(QIODevice::WriteOnly));
  const QByteArray bytes = mirtal::test::WithLastScanRepeated(
      mirtal::test::ProgressiveJpeg(QSize(100, 100)), 10000);
  // A short write would leave a file broken in another way, and the test would then check the
  // wrong refusal.
  QCOMPARE(emblem.write(bytes), bytes.size());
  emblem.close();

  errors_->Clear();
  TForm1::PreloadPicture();
  TAboutBox::PreloadPicture();
  // Waits for the reading ahead to finish, so the windows are created with its outcome settled.
  mirtal::RunPreloads([] {}).wait();
  CreateWindows();
  const QStringList atStart = {QStringLiteral("JPEG error #41.")};
  // Exactly one error: the menu picture and the backdrop are intact in this folder.
  QCOMPARE(errors_->Messages(), atStart);
  Form1->Show();
  QVERIFY(QTest::qWaitForWindowExposed(Form1));
  QCOMPARE(Form1->Image1->pixmap().size(), QSize(650, 428));
  QTimer::singleShot(0, AboutBox, [] { AboutBox->OKButton->click(); });
  AboutBox->ShowModal();
  QVERIFY(AboutBox->ProgramIcon->pixmap().isNull());
  QCOMPARE(errors_->Messages(), atStart);
}

void AppTest::exitClosesTheMainWindowAndEndsTheLoop() {
  Form1->Show();
  // Form2 is left open so that the loop has to end even with a second window on screen.
  Form2->Show();
  // Queued because the click must arrive while exec() is running.
  QTimer::singleShot(0, Form1, [] { QTest::mouseClick(Form1->Label9, Qt::LeftButton); });
  // If the click does not end the loop, this makes exec() return 1 after five seconds, so the test
  // fails rather than hangs.
  QTimer::singleShot(5000, [] { QCoreApplication::exit(1); });
  QCOMPARE(QApplication::exec(), 0);
  QVERIFY(!Form1->isVisible());
}

// The icon that the installed menu entry shows, on the windows built at start-up, on
// those built later and on the error box.
void AppTest::everyWindowShowsTheProgramsIcon() {
#ifdef _WIN32
  QSKIP("a Windows window shows the executable's own icon");
#else
  // Called after init(), so it must reach windows that already exist as well as those the loop
  // below builds.
  ShowProgramIcon();
  // Both sides are brought to one format because QImage's equality also compares formats.
  const auto picture = [](const QIcon& icon) {
    return icon.pixmap(128).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
  };
  const QImage expected = QImage(QStringLiteral(MIRTAL_SOURCE_DIR "/packaging/mirtal.png"))
                              .convertToFormat(QImage::Format_ARGB32_Premultiplied);
  for (const char* name : {"Form1", "Form2", "Form3", "AboutBox", "Form5", "Form6", "Form7",
                           "Form8", "Form9", "Form10", "Form11"})
    QVERIFY2(picture(WindowNamed(QString::fromLatin1(name))->windowIcon()) == expected, name);
  // The box has no parent, so its icon can come only from the application.
  QMessageBox box;
  QVERIFY(picture(box.windowIcon()) == expected);
  // The icon belongs to the whole application and would otherwise carry over into later tests.
  QApplication::setWindowIcon(QIcon());
#endif
}

// Supplies main() with a QApplication. The moc file is included after it because the Q_OBJECT
// class is declared in this source file and not in a header.
QTEST_MAIN(AppTest)
#include "app_test.moc"
