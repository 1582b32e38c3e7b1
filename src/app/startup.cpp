#include "app/startup.h"

#include <QApplication>
#include <QEvent>
#include <QIcon>
#include <QThreadPool>
#include <QTimer>

#include <future>
#include <memory>

#include "app/about_box.h"
#include "app/linux_startup.h"
#include "app/main_menu.h"
#include "app/site_window.h"
#include "core/numbers.h"
#include "damage/damage_window.h"
#include "dispersion/concentration_window.h"
#include "emissions/emissions_window.h"
#include "hazard/hazard_window.h"
#include "isolines/isolines_window.h"
#include "map/map_window.h"
#include "platform/fonts.h"
#include "platform/locale.h"
#include "platform/preload.h"
#include "platform/program_folder.h"
#include "platform/store_wait.h"
#include "risk/risk_chart_window.h"
#include "risk/risk_window.h"
#include "summary/summary_window.h"

// The windows whose creation does something a user meets at start-up are built
// there, in the order of the program's windows: the main menu, the About box (its
// emblem) and the isoline picture (its backdrop file, read when it is created). The
// other eight hold nothing until they are first opened, so they are built then.
void CreateWindows() {
  Form1 = new TForm1;
  Form2.Arm();
  Form3.Arm();
  AboutBox = new TAboutBox;
  Form5.Arm();
  Form6.Arm();
  Form7.Arm();
  Form8.Arm();
  Form9 = new TForm9;
  // The map builds on the isoline picture's geometry, so the picture is handed the map
  // rather than knowing it.
  Form9->SetMapWindowMaker([]() -> std::unique_ptr<mirtal::TForm> { return MakeMapWindow(); });
  Form10.Arm();
  Form11.Arm();
}

std::unique_ptr<mirtal::MapWindow> MakeMapWindow() {
  auto map = std::make_unique<mirtal::MapWindow>();
  map->SetPassReader([]() -> std::optional<mirtal::PassEmissions> {
    // An emission window not yet opened has made no pass.
    if (Form3 == nullptr || !Form3->Pass().Complete()) return std::nullopt;
    return mirtal::PassEmissions{Form3->Pass().Second(), Form3->Pass().Titles()};
  });
  return map;
}

void DestroyWindows() {
  Form2.Disarm();
  Form3.Disarm();
  Form5.Disarm();
  Form6.Disarm();
  Form7.Disarm();
  Form8.Disarm();
  Form10.Disarm();
  Form11.Disarm();
  delete Form11;
  delete Form10;
  delete Form9;
  delete Form8;
  delete Form7;
  delete Form6;
  delete Form5;
  delete AboutBox;
  delete Form3;
  delete Form2;
  delete Form1;
  Form1 = nullptr;
  Form2 = nullptr;
  Form3 = nullptr;
  AboutBox = nullptr;
  Form5 = nullptr;
  Form6 = nullptr;
  Form7 = nullptr;
  Form8 = nullptr;
  Form9 = nullptr;
  Form10 = nullptr;
  Form11 = nullptr;
}

void ShowProgramIcon() {
#ifndef _WIN32
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/mirtal.png")));
#endif
}

namespace {

// Calls the hook once, right after the first paint of the watched window.
class FirstPaintWatch final : public QObject {
 public:
  FirstPaintWatch(QWidget* window, std::function<void(QWidget*)> hook)
      : window_(window), hook_(std::move(hook)) {
    window_->installEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == window_ && event->type() == QEvent::Paint && hook_) {
      auto hook = std::move(hook_);
      hook_ = nullptr;
      QTimer::singleShot(0, window_, [hook, w = window_] { hook(w); });
    }
    return false;
  }

 private:
  QWidget* window_;
  std::function<void(QWidget*)> hook_;
};

}  // namespace

int RunProgram(int argc, char* argv[], std::function<void(QWidget*)> afterFirstPaint) {
  // While the display connection is being made, a worker thread reads the font
  // configuration, decodes the menu picture and checks the About emblem. It uses no
  // Qt (see platform/preload.h); Qt's first object is made below, on this thread.
  ShareOneHeap();
  // Set once, before the worker that reads from it starts.
  mirtal::UseProgramFolder(mirtal::ExecutableFolder());
  TForm1::PreloadPicture();
  TAboutBox::PreloadPicture();
  std::future<void> fonts = mirtal::RunPreloads(WarmUpFontConfiguration, ReturnFreedMemory);
  QApplication app(argc, argv);
  fonts.wait();
  mirtal::RegisterShippedFonts();
  QApplication::setQuitOnLastWindowClosed(false);
  // What the windows do not set themselves (the error box, tooltips) takes the window
  // font too, so start-up looks up and loads no second font family.
  QApplication::setFont(mirtal::VclFont(QStringLiteral("MS Sans Serif"), 8));
  mirtal::SetDecimalSeparator(mirtal::SystemDecimalSeparator());
  mirtal::PaintWhileTheStoreWaits();
  // Qt splits a large picture's painting among helper threads, one a core; for the
  // menu's texture one helper does, and the others would each keep a stack.
  QThreadPool::globalInstance()->setMaxThreadCount(1);

  CreateWindows();
  // Qt's Russian texts and the icon's picture are read once the menu is on the screen,
  // not before its first frame; no Qt dialog opens before then (a start-up error box's
  // one button reads "OK" in either language).
  auto watch =
      std::make_unique<FirstPaintWatch>(Form1, [hook = std::move(afterFirstPaint)](QWidget* menu) {
        if (hook) hook(menu);
        mirtal::InstallQtTranslation();
        ShowProgramIcon();
      });
  Form1->Show();
  const int code = QApplication::exec();
  watch.reset();
  DestroyWindows();
  return code;
}
