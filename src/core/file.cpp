#include "core/file.h"

#include <sys/stat.h>

namespace mirtal {
namespace {

// Windows' plain status gives sizes of 32 bits.
#ifdef _WIN32
using Status = struct _stat64;
bool StatusOf(std::FILE* file, Status& status) { return ::_fstat64(::_fileno(file), &status) == 0; }
#else
using Status = struct stat;
bool StatusOf(std::FILE* file, Status& status) { return ::fstat(::fileno(file), &status) == 0; }
#endif

}  // namespace

std::string PathUtf8(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

std::filesystem::path PathFromUtf8(std::string_view utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

void CloseFile::operator()(std::FILE* file) const { std::fclose(file); }

File OpenToRead(const std::filesystem::path& path) {
#ifdef _WIN32
  File file(::_wfopen(path.c_str(), L"rb"));
#else
  File file(std::fopen(path.c_str(), "rb"));
#endif
  Status status{};
  if (!file || !StatusOf(file.get(), status) || S_ISDIR(status.st_mode)) return nullptr;
  return file;
}

std::optional<std::int64_t> FileSize(std::FILE* file) {
  Status status{};
  if (!StatusOf(file, status)) return std::nullopt;
  return status.st_size;
}

}  // namespace mirtal
