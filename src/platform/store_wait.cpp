#include "platform/store_wait.h"

#include <QCoreApplication>
#include <QThread>

#include "store/ini_file.h"

namespace mirtal {

void PaintWhileTheStoreWaits() {
  SetLockWaitHook([] {
    const QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() == app->thread())
      QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  });
}

}  // namespace mirtal
