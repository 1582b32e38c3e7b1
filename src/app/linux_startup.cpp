#include "app/linux_startup.h"

#include <malloc.h>

#include <system_error>

#include <fontconfig/fontconfig.h>

std::filesystem::path ExecutableFolder(const char* startedAs) {
  std::error_code failed;
  const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", failed);
  if (!failed) return executable.parent_path();
  return std::filesystem::absolute(startedAs ? startedAs : "", failed).parent_path();
}

void WarmUpFontConfiguration() { FcInit(); }

void ShareOneHeap() { mallopt(M_ARENA_MAX, 1); }

void ReturnFreedMemory() { malloc_trim(0); }
