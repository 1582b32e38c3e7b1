#pragma once

#include <filesystem>
#include <random>
#include <string>

#include "store/ini_file.h"
#include "store/results_store.h"
#include "support/file_bytes.h"

namespace mirtal::test {

// A results store in a fresh temporary folder of its own, removed with it.
class TemporaryStore {
 public:
  // Made where no folder is yet, on every system.
  TemporaryStore() {
    std::random_device random;
    do {
      folder_ =
          std::filesystem::temp_directory_path() / ("mirtal-store-" + std::to_string(random()));
    } while (!std::filesystem::create_directory(folder_));
  }
  ~TemporaryStore() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  TemporaryStore(const TemporaryStore&) = delete;
  TemporaryStore& operator=(const TemporaryStore&) = delete;

  const std::filesystem::path& Folder() const { return folder_; }
  std::filesystem::path Path() const { return folder_ / "ridazoVI.ini"; }
  IniFile Store() const { return IniFile(Path()); }

  // Writes the pollutants' entries of a section, from pollutant 1 on.
  template <class Texts>
  void Put(std::string_view section, const Texts& texts) const {
    IniFile store = Store();
    int pollutant = 1;
    for (const auto& text : texts) store.Write(section, PollutantKey(pollutant++), text);
  }
  std::string Read(std::string_view section, int pollutant) const {
    return ReadEntry(Store(), section, pollutant);
  }
  std::string Bytes() const { return FileBytes(Path()); }
  // Makes every later write refused: the store's path becomes a folder.
  void RefuseWrites() const {
    std::filesystem::remove(Path());
    std::filesystem::create_directory(Path());
  }
  // A copy of the store that reads as it does and refuses every write, also to root:
  // its name leaves no room for the name of the file that a write is made in.
  IniFile UnwritableCopy() const {
    const std::filesystem::path copy = folder_ / (std::string(250, 'u') + ".ini");
    std::filesystem::copy_file(Path(), copy, std::filesystem::copy_options::overwrite_existing);
    return IniFile(copy);
  }

 private:
  std::filesystem::path folder_;
};

}  // namespace mirtal::test
