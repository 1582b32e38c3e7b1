#include <windows.h>

#include <algorithm>
#include <random>

#include "store/ini_file.h"
#include "store/store_file.h"

namespace mirtal::store_file {
namespace {

namespace fs = std::filesystem;

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// A handle closed when it goes out of scope.
class Handle {
 public:
  explicit Handle(HANDLE handle) : handle_(handle) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() { Close(); }
  bool Valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return handle_; }
  bool Close() {
    const bool ok = !Valid() || CloseHandle(handle_) != 0;
    handle_ = INVALID_HANDLE_VALUE;
    return ok;
  }

 private:
  HANDLE handle_;
};

// Under the lock no other writer has a temporary file: every one there is a dead
// writer's. One still open somewhere cannot be deleted and stays.
void RemoveStrays(const fs::path& target) {
  std::error_code ec;
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(L".");
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (IsTemporaryOf(target, it->path())) DeleteFileW(it->path().c_str());
  }
}

// The lock file of a store, opened for locking; invalid when it cannot be opened.
HANDLE OpenLock(const fs::path& target, DWORD disposition) {
  return CreateFileW((fs::path(target) += L".lock").c_str(), GENERIC_READ,
                     FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, disposition,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Takes the lock of the whole lock file, shared or not, waiting at most `limit`.
bool LockWhole(HANDLE lock, DWORD flags, std::chrono::milliseconds limit) {
  return TryUntil(limit, [&] {
    OVERLAPPED whole{};
    if (LockFileEx(lock, flags | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD, &whole))
      return Try::kTaken;
    return GetLastError() == ERROR_LOCK_VIOLATION ? Try::kBusy : Try::kFailed;
  }) == Try::kTaken;
}

void UnlockWhole(HANDLE lock) {
  OVERLAPPED whole{};
  UnlockFileEx(lock, 0, MAXDWORD, MAXDWORD, &whole);
}

// Writes the new content beside the target, flushes it and moves it over the target,
// so a crash or a full disk leaves the old file whole.
bool ReplaceFile(const fs::path& target, const std::string& content) {
  static const wchar_t kLetters[] = L"abcdefghijklmnopqrstuvwxyz0123456789";
  std::mt19937 random(std::random_device{}());
  fs::path temp;
  HANDLE made = INVALID_HANDLE_VALUE;
  for (int attempt = 0; attempt < 16 && made == INVALID_HANDLE_VALUE; ++attempt) {
    std::wstring suffix = L".tmp-";
    for (int k = 0; k < 6; ++k) suffix += kLetters[random() % 36];
    temp = fs::path(target) += suffix;
    // Not shared: nobody else opens or deletes it while it is being written.
    made = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
    if (made == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) return false;
  }
  Handle file(made);
  if (!file.Valid()) return false;
  bool ok = true;
  for (std::size_t done = 0; ok && done < content.size();) {
    DWORD put = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(content.size() - done, 1 << 20));
    ok = WriteFile(file.get(), content.data() + done, chunk, &put, nullptr) != 0 && put > 0;
    done += put;
  }
  ok = ok && FlushFileBuffers(file.get()) != 0;
  ok = file.Close() && ok;
  ok = ok && MoveOver(temp, target);
  if (!ok) DeleteFileW(temp.c_str());
  return ok;
}

}  // namespace

// A file that someone holds open cannot be replaced; our readers wait for the
// writers' lock, and another program's hold is waited out for a while.
bool MoveOver(const fs::path& from, const fs::path& to) {
  for (int attempt = 0;; ++attempt) {
    if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
      return true;
    const DWORD error = GetLastError();
    if ((error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) || attempt == 50)
      return false;
    Sleep(10);
  }
}

std::optional<std::string> ReadWhole(const fs::path& path, bool* absent) {
  if (absent) *absent = false;
  // Shared for deletion too, so that a writer may replace the file meanwhile.
  const Handle file(CreateFileW(path.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.Valid()) {
    const DWORD error = GetLastError();
    if (absent) *absent = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
    return std::nullopt;
  }
  if (GetFileType(file.get()) != FILE_TYPE_DISK) return std::nullopt;
  std::string data;
  char buf[65536];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(file.get(), buf, sizeof buf, &got, nullptr)) return std::nullopt;
    if (got == 0) break;
    data.append(buf, got);
  }
  return data;
}

std::optional<std::string> ReadCurrent(const fs::path& path) {
  // Before any write there is no lock file, and nothing to wait for.
  const auto target = WriteTarget(path);
  const Handle lock(target ? OpenLock(*target, OPEN_EXISTING) : INVALID_HANDLE_VALUE);
  // A working writer is waited out; one that holds the lock longer is stuck, and
  // reading without the lock costs its replacement no more than a retry.
  constexpr std::chrono::milliseconds kReadLockWait{100};
  const bool shared = lock.Valid() && LockWhole(lock.get(), 0, kReadLockWait);
  auto data = ReadWhole(target ? *target : path);
  if (shared) UnlockWhole(lock.get());
  return data;
}

std::optional<fs::path> WriteTarget(const fs::path& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
    return path;
  // The system follows the links on opening; the name it ends at is the target.
  const Handle file(CreateFileW(path.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!file.Valid()) return std::nullopt;
  std::wstring name(MAX_PATH, L'\0');
  for (;;) {
    const DWORD size =
        GetFinalPathNameByHandleW(file.get(), name.data(), static_cast<DWORD>(name.size()), 0);
    if (size == 0) return std::nullopt;
    const bool whole = size < name.size();
    name.resize(size);
    if (whole) return fs::path(name);
  }
}

bool ReplaceLocked(const fs::path& target,
                   const std::function<std::optional<std::string>()>& content) {
  // Not shared for deletion: the lock file stays while anyone holds it.
  const Handle lock(OpenLock(target, OPEN_ALWAYS));
  if (!lock.Valid()) return false;
  if (!LockWhole(lock.get(), LOCKFILE_EXCLUSIVE_LOCK, kLockWait)) return false;
  RemoveStrays(target);
  const std::optional<std::string> data = content();
  const bool ok = data && ReplaceFile(target, *data);
  UnlockWhole(lock.get());
  return ok;
}

}  // namespace mirtal::store_file
