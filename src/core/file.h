#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace mirtal {

// A path as UTF-8 text, and a path from UTF-8 text, on every system.
std::string PathUtf8(const std::filesystem::path& path);
std::filesystem::path PathFromUtf8(std::string_view utf8);

}  // namespace mirtal
