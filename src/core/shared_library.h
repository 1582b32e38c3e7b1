#pragma once

#include <filesystem>
#include <string>

namespace mirtal {

// A shared library loaded at run time and let go when this ends, for what only some
// moments of a run need. It uses the system's loader alone, no Qt, so it may be used
// on any thread, also before the application object exists.
class SharedLibrary {
 public:
  // By file name (looked up as the system looks up libraries) or by path.
  explicit SharedLibrary(const std::filesystem::path& name);
  ~SharedLibrary();
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;

  // The address of an exported name; null when it is not there or nothing was loaded.
  void* Symbol(const char* name) const;
  // Why loading failed, as the loader says.
  const std::string& Problem() const { return problem_; }

 private:
  void* handle_ = nullptr;
  std::string problem_;
};

}  // namespace mirtal
