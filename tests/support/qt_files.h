#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QtGlobal>

#include <filesystem>
#include <optional>

namespace mirtal::test {

// A file's raw bytes on disk; empty when it cannot be read.
inline QByteArray FileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(path));
  file.write(bytes);
}

// Makes a folder the working folder while it lives (or until Restore), then goes
// back to the one before: the windows look up some files in the working folder.
class CurrentFolder {
 public:
  explicit CurrentFolder(const QString& path) : previous_(QDir::currentPath()) {
    if (!QDir::setCurrent(path)) qFatal("cannot enter %s", qPrintable(path));
  }
  explicit CurrentFolder(const std::filesystem::path& path)
      : CurrentFolder(QString::fromStdString(path.string())) {}
  ~CurrentFolder() { Restore(); }
  CurrentFolder(const CurrentFolder&) = delete;
  CurrentFolder& operator=(const CurrentFolder&) = delete;

  void Restore() {
    if (previous_) QDir::setCurrent(*previous_);
    previous_.reset();
  }

 private:
  std::optional<QString> previous_;
};

}  // namespace mirtal::test
