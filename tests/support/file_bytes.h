#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace mirtal::test {

// A file's raw bytes on disk; empty when it cannot be read.
inline std::string FileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace mirtal::test
