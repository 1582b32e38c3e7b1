#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace mirtal::fuzz {

// A file of this process's own in a folder on a memory file system where there is
// one, so that writing it (and the store's flushes) costs no disk time; the folder
// goes when the fuzzer ends.
inline std::filesystem::path ScratchFile(const std::string& name) {
  static const std::filesystem::path folder = [] {
    const std::filesystem::path memory = "/dev/shm";
    std::error_code ec;
    const std::filesystem::path base =
        std::filesystem::is_directory(memory, ec) ? memory : std::filesystem::temp_directory_path();
    const std::filesystem::path made = base / ("mirtal-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(made);
    static const std::string remove = made.string();
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(remove, ignored);
    });
    return made;
  }();
  return folder / name;
}

inline void WriteScratch(const std::filesystem::path& path, const std::uint8_t* data,
                         std::size_t size) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace mirtal::fuzz
