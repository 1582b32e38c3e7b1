#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace mirtal {

// A path as UTF-8 text, and a path from UTF-8 text, on every system.
std::string PathUtf8(const std::filesystem::path& path);
std::filesystem::path PathFromUtf8(std::string_view utf8);

struct CloseFile {
  void operator()(std::FILE* file) const;
};
using File = std::unique_ptr<std::FILE, CloseFile>;

// Opens a file to read its bytes, with the C library alone, so that any thread may;
// on Windows by its UTF-16 name, where a narrow one would pass through the ANSI code
// page. Nothing when the file cannot be opened or is a folder.
File OpenToRead(const std::filesystem::path& path);

// The size of an open file; nothing when the system cannot tell it.
std::optional<std::int64_t> FileSize(std::FILE* file);

}  // namespace mirtal
