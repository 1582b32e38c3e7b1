#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// PathUtf8 and PathFromUtf8, with which the store's users write its paths as text.
#include "core/file.h"

namespace mirtal {

// A section's entries, key and value, in their order.
using IniEntries = std::vector<std::pair<std::string, std::string>>;

struct IniSection {
  std::string name;
  IniEntries entries;
};

// An entry as the file holds it, with the number of its line (the first is 1).
struct IniLine {
  std::string key;
  std::string value;
  std::size_t line = 0;
};

// A section of the file with its header's line and its entries in their order.
struct IniLinedSection {
  std::string name;
  std::size_t line = 0;
  std::vector<IniLine> entries;
};

// An INI file read and written the way the Windows profile functions do it. The
// handle holds no copy: every read goes to the file as it is now, every write is
// in the file when it returns. Text is UTF-8 here and Windows-1251 on disk; a file
// saved as UTF-8 elsewhere is read as such, and its next write puts it back in
// Windows-1251.
class IniFile {
 public:
  static constexpr std::size_t kMaxValue = 2047;

  explicit IniFile(std::filesystem::path path) : path_(std::move(path)) {}

  // The entry's value, or empty text when the file, section or key is absent.
  std::string Read(std::string_view section, std::string_view key) const;

  // Sets the entry; fails with "Unable to write to <path>" and leaves the file
  // as it was when the system refuses the write. Writers in other processes wait
  // for each other, at most kLockWait each; readers do not wait for them (on
  // Windows, where they share the lock, at most a moment).
  void Write(std::string_view section, std::string_view key, std::string_view value);

  // Every entry of the section in the file's order, each value as Read gives it; nothing
  // when the file or the section is absent. One read of the file, however many entries.
  IniEntries ReadSection(std::string_view section) const;

  // Every section of the file in its order, a name that comes again included, each value as
  // Read gives it; the lines that are neither headers nor entries, and those before the
  // first header, are left out. One read of the file.
  std::vector<IniLinedSection> ReadAll() const;

  // Puts these sections in place of the whole file, in one replacement under the lock that
  // Write takes and with its refusal; a file that holds just them already is left untouched.
  void WriteWhole(const std::vector<IniSection>& sections);

  // Where a window lets its handle go; every write is on disk already, so nothing is left to do.
  void Release() {}

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// How many files the writes of this process have replaced, for the tests that count them.
std::uint64_t IniReplacements();
// How many times this process has read a file through IniFile, for the tests that count them.
std::uint64_t IniReads();

// How long a write waits for another writer to let the store go before it is refused:
// a working writer holds it for a few milliseconds, one on a slow disk for well under
// a second, and a user who waits longer takes the program for hung.
inline constexpr std::chrono::milliseconds kLockWait{5000};

// Runs again and again while a write waits for that lock, so that the windows keep
// painting meanwhile; nothing runs by default. Set before the first write.
void SetLockWaitHook(std::function<void()> hook);

// The folder of the executable, where the source table and the pictures live; setting
// it makes it the data folder too.
std::filesystem::path ProgramFolder();
void SetProgramFolder(std::filesystem::path folder);
// The folder of the results store and of every file the program writes: the program
// folder, or the user's own folder for an installed copy.
std::filesystem::path DataFolder();
void SetDataFolder(std::filesystem::path folder);

std::filesystem::path ResultsStorePath();  // ridazoVI.ini
std::filesystem::path SourceTablePath();   // tivro.ini

}  // namespace mirtal
