#include "platform/save_file.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QSaveFile>

#include <utility>

#include "platform/controls.h"

namespace mirtal {
namespace {

SavePathChooser& Chooser() {
  static SavePathChooser chooser;
  return chooser;
}

}  // namespace

void SetSavePathChooser(SavePathChooser chooser) { Chooser() = std::move(chooser); }

QString ChooseSavePath(QWidget* parent, const QString& caption, const QString& suggestedPath,
                       const QString& filters, QString* chosenFilter) {
  if (Chooser()) return Chooser()(parent, suggestedPath, filters, chosenFilter);
  return QFileDialog::getSaveFileName(parent, caption, suggestedPath, filters, chosenFilter);
}

Error WriteRefused(const QString& path) {
  return Error("Unable to write to " +
               Utf8(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath())));
}

void SaveFile(const QString& path, const std::function<bool(QIODevice& file)>& write) {
  QSaveFile file(path);
  // Until the commit the text is in the temporary file, which the save file removes when
  // it is not committed.
  if (!file.open(QIODevice::WriteOnly) || !write(file) || !file.commit()) throw WriteRefused(path);
}

}  // namespace mirtal
