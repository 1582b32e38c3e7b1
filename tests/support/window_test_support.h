#pragma once

#include <QString>
#include <QWidget>
#include <QStringList>
#include <QTemporaryDir>

#include <filesystem>
#include <string>

namespace mirtal::test {

// Records what the error box would have shown, so that no test blocks on it.
class ErrorRecorder {
 public:
  ErrorRecorder();
  ~ErrorRecorder();
  ErrorRecorder(const ErrorRecorder&) = delete;
  ErrorRecorder& operator=(const ErrorRecorder&) = delete;

  const QStringList& Messages() const { return messages_; }
  const QStringList& Titles() const { return titles_; }
  void Clear() {
    messages_.clear();
    titles_.clear();
  }

 private:
  QStringList messages_;
  QStringList titles_;
};

// The edits of `window` with a text whose cursor is not at the text's start, as
// "Edit7 \"0,0083…\" at 19": a text the program sets must read from its first character.
// The edit with the keyboard focus is the user's, and is left out.
QStringList EditsNotAtTheirStart(const QWidget* window);

// A temporary program folder that the store and the source table are looked up in;
// the decimal separator is the comma while it lives.
class ProgramFolder {
 public:
  // With shipData, the shipped data files (data/) are copied into the folder.
  explicit ProgramFolder(bool shipData = true);
  ~ProgramFolder();
  ProgramFolder(const ProgramFolder&) = delete;
  ProgramFolder& operator=(const ProgramFolder&) = delete;

  std::filesystem::path Path() const;
  std::filesystem::path StorePath() const;
  // Reads and writes the store of this folder, as UTF-8 text.
  std::string Read(const std::string& section, const std::string& key) const;
  void Write(const std::string& section, const std::string& key, const std::string& value) const;
  // The store's raw bytes on disk.
  std::string StoreBytes() const;

 private:
  QTemporaryDir dir_;
};

}  // namespace mirtal::test
