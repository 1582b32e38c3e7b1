#include "core/shared_library.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include "core/file.h"

namespace mirtal {

#ifdef _WIN32

SharedLibrary::SharedLibrary(const std::filesystem::path& name)
    : handle_(::LoadLibraryW(name.c_str())) {
  if (!handle_) problem_ = PathUtf8(name) + ": error " + std::to_string(::GetLastError());
}

SharedLibrary::~SharedLibrary() {
  if (handle_) ::FreeLibrary(static_cast<HMODULE>(handle_));
}

void* SharedLibrary::Symbol(const char* name) const {
  return handle_ ? reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(handle_), name))
                 : nullptr;
}

#else

SharedLibrary::SharedLibrary(const std::filesystem::path& name)
    : handle_(::dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL)) {
  if (!handle_) {
    const char* why = ::dlerror();
    problem_ = why ? why : name.string();
  }
}

SharedLibrary::~SharedLibrary() {
  if (handle_) ::dlclose(handle_);
}

void* SharedLibrary::Symbol(const char* name) const {
  return handle_ ? ::dlsym(handle_, name) : nullptr;
}

#endif

}  // namespace mirtal
