#pragma once

#include <QObject>
#include <QString>

#include <exception>
#include <functional>
#include <string>

namespace mirtal {

// The error box text: the message, with "." appended when its last character
// comes after "." in character-code order.
QString ErrorBoxText(const QString& message);

// The box's title: the executable's file name without its extension.
QString ApplicationTitle();

// Shows the application-wide error box (a critical box with one OK button).
void ReportError(const QString& message);

// Tests replace the box with a recorder so that nothing ever blocks on it.
using ErrorSink = std::function<void(const QString& title, const QString& text)>;
void SetErrorSink(ErrorSink sink);

// Runs a handler and turns any failure into the error box: the one place where
// handlers' errors are caught (an exception must not escape a Qt slot).
template <class F>
void Guarded(F&& handler) noexcept {
  try {
    handler();
  } catch (const std::exception& e) {
    ReportError(QString::fromUtf8(e.what()));
  } catch (...) {
    ReportError(QStringLiteral("Unknown error"));
  }
}

// Connects a signal to a handler method that runs through Guarded.
template <class Sender, class Signal, class Receiver>
void ConnectHandler(Sender* sender, Signal signal, Receiver* receiver,
                    void (Receiver::*handler)()) {
  QObject::connect(sender, signal, receiver,
                   [receiver, handler] { Guarded([&] { (receiver->*handler)(); }); });
}

}  // namespace mirtal
