#pragma once

#include <filesystem>
#include <stdexcept>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace mirtal::test {

// The writers' lock of a store ("<store>.lock"), held by another copy of the program
// for as long as this lives. On Linux the holder is a child process; on Windows it is
// a handle of its own, which shuts this process's writers out as another process does.
class HeldLock {
 public:
  explicit HeldLock(const std::filesystem::path& store) {
    const std::filesystem::path lock = std::filesystem::path(store) += ".lock";
#ifdef _WIN32
    handle_ = CreateFileW(lock.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                          OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    OVERLAPPED whole{};
    if (handle_ == INVALID_HANDLE_VALUE ||
        !LockFileEx(handle_, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole))
      throw std::runtime_error("the lock could not be taken");
#else
    int ready[2];
    if (::pipe(ready) != 0 || ::pipe(release_) != 0) throw std::runtime_error("no pipe");
    child_ = ::fork();
    if (child_ < 0) throw std::runtime_error("no child");
    if (child_ == 0) {
      // Only system calls here: the parent may have threads.
      ::close(ready[0]);
      ::close(release_[1]);
      const int fd = ::open(lock.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0666);
      const char taken = fd >= 0 && ::flock(fd, LOCK_EX) == 0 ? 'y' : 'n';
      (void)!::write(ready[1], &taken, 1);
      char c;
      while (::read(release_[0], &c, 1) < 0 && errno == EINTR) {
      }
      ::_exit(0);
    }
    ::close(ready[1]);
    ::close(release_[0]);
    char taken = 'n';
    while (::read(ready[0], &taken, 1) < 0 && errno == EINTR) {
    }
    ::close(ready[0]);
    if (taken != 'y') {
      Release();
      throw std::runtime_error("the lock could not be taken");
    }
#endif
  }
  ~HeldLock() { Release(); }
  HeldLock(const HeldLock&) = delete;
  HeldLock& operator=(const HeldLock&) = delete;

 private:
  void Release() {
#ifdef _WIN32
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
#else
    if (child_ <= 0) return;
    ::close(release_[1]);
    while (::waitpid(child_, nullptr, 0) < 0 && errno == EINTR) {
    }
    child_ = -1;
#endif
  }

#ifdef _WIN32
  HANDLE handle_ = INVALID_HANDLE_VALUE;
#else
  pid_t child_ = -1;
  int release_[2] = {-1, -1};
#endif
};

}  // namespace mirtal::test
