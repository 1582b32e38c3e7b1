#include "platform/errors.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>

namespace mirtal {
namespace {

ErrorSink& Sink() {
  static ErrorSink sink;
  return sink;
}

}  // namespace

QString ErrorBoxText(const QString& message) {
  if (!message.isEmpty() && message.back() > QChar(u'.')) return message + u'.';
  return message;
}

QString ApplicationTitle() {
  return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

void ReportError(const QString& message) {
  const QString text = ErrorBoxText(message);
  if (Sink()) {
    Sink()(ApplicationTitle(), text);
    return;
  }
  QMessageBox box(QMessageBox::Critical, ApplicationTitle(), text, QMessageBox::Ok);
  box.exec();
}

void SetErrorSink(ErrorSink sink) { Sink() = std::move(sink); }

}  // namespace mirtal
