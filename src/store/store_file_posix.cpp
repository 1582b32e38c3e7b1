#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "store/ini_file.h"
#include "store/store_file.h"

namespace mirtal::store_file {
namespace {

namespace fs = std::filesystem;

// A descriptor closed when it goes out of scope.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

// Opens the lock file and waits for it, at most kLockWait. A lock file removed or
// replaced meanwhile locks nobody out, so the lock is taken again on the file now at
// the path. Gives -1 when the lock file cannot be made or the wait is over; `locked`
// is false where the file system keeps no locks, and the write then goes ahead as it
// would without them.
int TakeLock(const fs::path& path, bool* locked) {
  int fd = -1;
  const Try got = TryUntil(kLockWait, [&] {
    if (fd < 0) fd = ::open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return Try::kFailed;
    int result;
    while ((result = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (result != 0) {
      if (errno == EWOULDBLOCK) return Try::kBusy;
      *locked = false;
      return errno == ENOLCK || errno == EOPNOTSUPP ? Try::kTaken : Try::kFailed;
    }
    struct stat held {};
    struct stat now {};
    if (::fstat(fd, &held) == 0 && ::stat(path.c_str(), &now) == 0 && held.st_dev == now.st_dev &&
        held.st_ino == now.st_ino) {
      *locked = true;
      return Try::kTaken;
    }
    ::close(fd);
    fd = -1;
    return Try::kBusy;
  });
  if (got == Try::kTaken) return fd;
  if (fd >= 0) ::close(fd);
  return -1;
}

// Under the lock no other writer has a temporary file: every one there is a dead
// writer's.
void RemoveStrays(const fs::path& target) {
  std::error_code ec;
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (IsTemporaryOf(target, it->path())) ::unlink(it->path().c_str());
  }
}

// Writes the new content beside the target and renames it over the target, so a
// crash or a full disk leaves the old file whole.
bool ReplaceFile(const fs::path& target, const std::string& content) {
  std::string tmpl = target.native() + ".tmp-XXXXXX";
  const int fd = ::mkstemp(tmpl.data());
  if (fd < 0) return false;
  struct stat st {};
  ::fchmod(fd, ::stat(target.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644);
  std::size_t done = 0;
  bool ok = true;
  while (ok && done < content.size()) {
    const ssize_t put = ::write(fd, content.data() + done, content.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) ok = false;
    else done += static_cast<std::size_t>(put);
  }
  ok = ok && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  ok = ok && MoveOver(tmpl, target);
  if (!ok) ::unlink(tmpl.c_str());
  return ok;
}

}  // namespace

bool MoveOver(const fs::path& from, const fs::path& to) {
  return ::rename(from.c_str(), to.c_str()) == 0;
}

std::optional<std::string> ReadWhole(const fs::path& path, bool* absent) {
  if (absent) *absent = false;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (absent) *absent = errno == ENOENT;
    return std::nullopt;
  }
  const Descriptor file(fd);
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  std::string data;
  char buf[65536];
  for (;;) {
    const ssize_t got = ::read(fd, buf, sizeof buf);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::nullopt;
    if (got == 0) break;
    data.append(buf, static_cast<std::size_t>(got));
  }
  return data;
}

std::optional<std::string> ReadCurrent(const fs::path& path) { return ReadWhole(path); }

std::optional<fs::path> WriteTarget(const fs::path& path) {
  fs::path at = path;
  // As many links as the system itself follows.
  for (int hops = 0; hops <= 40; ++hops) {
    struct stat st {};
    if (::lstat(at.c_str(), &st) != 0) return errno == ENOENT ? std::optional(at) : std::nullopt;
    if (!S_ISLNK(st.st_mode)) return at;
    std::error_code ec;
    const fs::path to = fs::read_symlink(at, ec);
    if (ec) return std::nullopt;
    at = to.is_absolute() ? to : at.parent_path() / to;
  }
  return std::nullopt;
}

bool ReplaceLocked(const fs::path& target,
                   const std::function<std::optional<std::string>()>& content) {
  bool locked = false;
  const Descriptor lock(TakeLock(fs::path(target) += ".lock", &locked));
  if (lock.get() < 0) return false;
  if (locked) RemoveStrays(target);
  const std::optional<std::string> data = content();
  return data && ReplaceFile(target, *data);
}

}  // namespace mirtal::store_file
