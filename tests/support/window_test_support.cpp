/*
 * Test fixtures that redirect process-wide settings while they live: one collects error titles and
 * texts in place of the error box, the other points the program at a temporary folder and switches
 * the decimal separator. Their destructors set fixed values instead of restoring earlier ones, so
 * two fixtures of one kind must not overlap.
 */
#include "support/window_test_support.h"

#include <QDir>
#include <QLineEdit>

#include "core/numbers.h"
#include "platform/errors.h"
#include "store/ini_file.h"
#include "support/file_bytes.h"

namespace mirtal::test {

ErrorRecorder::ErrorRecorder() {
  // The sink keeps a bare `this`, so the recorder must stay at one address and detach the sink
  // before it dies.
  SetErrorSink([this](const QString& title, const QString& text) {
    titles_ << title;
    messages_ << text;
  });
}

ErrorRecorder::~ErrorRecorder() { SetErrorSink({}); }

QStringList EditsNotAtTheirStart(const QWidget* window) {
  QStringList moved;
  for (const QLineEdit* edit : window->findChildren<QLineEdit*>()) {
    if (edit->text().isEmpty() || edit->cursorPosition() == 0 || edit->hasFocus()) continue;
    // An unnamed edit goes by its parent's name; findChildren yields only descendants, so there is
    // a parent.
    const QString name =
        edit->objectName().isEmpty() ? edit->parentWidget()->objectName() : edit->objectName();
    moved << QStringLiteral("%1 \"%2\" at %3").arg(name, edit->text()).arg(edit->cursorPosition());
  }
  return moved;
}

ProgramFolder::ProgramFolder(bool shipData) {
  if (shipData) {
    std::filesystem::copy(MIRTAL_DATA_DIR, Path(),
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::overwrite_existing);
  }
  SetProgramFolder(Path());
  SetDecimalSeparator(',');
}

ProgramFolder::~ProgramFolder() {
  // Windows cannot remove the working folder.
  if (QDir::current() == QDir(dir_.path())) QDir::setCurrent(QDir::tempPath());
  // Runs before dir_ is destroyed, so the program stops pointing at the folder before its removal.
  SetProgramFolder(".");
  SetDecimalSeparator('.');
}

std::filesystem::path ProgramFolder::Path() const { return dir_.path().toStdString(); }
std::filesystem::path ProgramFolder::StorePath() const { return Path() / "ridazoVI.ini"; }

std::string ProgramFolder::Read(const std::string& section, const std::string& key) const {
  return IniFile(StorePath()).Read(section, key);
}

void ProgramFolder::Write(const std::string& section, const std::string& key,
                          const std::string& value) const {
  IniFile(StorePath()).Write(section, key, value);
}

std::string ProgramFolder::StoreBytes() const { return FileBytes(StorePath()); }

}  // namespace mirtal::test
