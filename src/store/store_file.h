#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

// The file operations of the store on each system: whole-file reads, and
// replacements serialised across processes by a lock file beside the store.
namespace mirtal::store_file {

// The whole file, or nothing when it cannot be read (absent, a folder, or
// unreadable); `absent` tells whether there is no file there at all.
std::optional<std::string> ReadWhole(const std::filesystem::path& path, bool* absent = nullptr);

// The whole file as a reader sees it, never a replacement half done; nothing when
// it cannot be read. Readers take no lock where replacing a file is atomic; on
// Windows, where a file that is open cannot be replaced, they share the lock.
std::optional<std::string> ReadCurrent(const std::filesystem::path& path);

// The file that a write of `path` replaces: the end of its chain of links, or
// `path` itself; nothing when the links cannot be followed.
std::optional<std::filesystem::path> WriteTarget(const std::filesystem::path& path);

// Under the writers' lock of `target` (the file "<target>.lock"), removes the
// temporary files that killed writers left, asks `content` for the new content and
// puts it in place of `target` atomically. False when the system refuses any step or
// `content` gives nothing; `target` is then as it was.
bool ReplaceLocked(const std::filesystem::path& target,
                   const std::function<std::optional<std::string>()>& content);

// Renames `from` over `to`, by their Unicode names; false when the system refuses. On
// Windows a file that another program holds open for a while is waited out.
bool MoveOver(const std::filesystem::path& from, const std::filesystem::path& to);

// What one try to take a lock gave.
enum class Try { kTaken, kBusy, kFailed };

// Tries to take a lock again and again, running the lock wait hook between the
// tries, until it is taken or fails, or `limit` has passed (kBusy).
Try TryUntil(std::chrono::milliseconds limit, const std::function<Try()>& once);

// A writer's temporary file is "<target>.tmp-" and six characters.
inline bool IsTemporaryOf(const std::filesystem::path& target, const std::filesystem::path& file) {
  const auto prefix = target.filename().native() + std::filesystem::path(".tmp-").native();
  const auto name = file.filename().native();
  return name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace mirtal::store_file
