#include "store/shared_library.h"

#include <dlfcn.h>

namespace mirtal {

// The POSIX loader; a Windows build would use LoadLibraryW, GetProcAddress and
// FreeLibrary here.
SharedLibrary::SharedLibrary(const std::string& name)
    : handle_(::dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL)) {
  if (!handle_) {
    const char* why = ::dlerror();
    problem_ = why ? why : name;
  }
}

SharedLibrary::~SharedLibrary() {
  if (handle_) ::dlclose(handle_);
}

void* SharedLibrary::Symbol(const char* name) const {
  return handle_ ? ::dlsym(handle_, name) : nullptr;
}

}  // namespace mirtal
