#include "store/store_file.h"

#include <thread>

#include "store/ini_file.h"

namespace mirtal {
namespace {

std::function<void()> g_lockWaitHook;

}  // namespace

void SetLockWaitHook(std::function<void()> hook) { g_lockWaitHook = std::move(hook); }

namespace store_file {

Try TryUntil(std::chrono::milliseconds limit, const std::function<Try()>& once) {
  // Short pauses: a lock let go is taken again at once, and the hook runs often
  // enough for the windows to paint smoothly.
  constexpr std::chrono::milliseconds kPause{2};
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    const Try got = once();
    if (got != Try::kBusy || std::chrono::steady_clock::now() >= deadline) return got;
    if (g_lockWaitHook) g_lockWaitHook();
    std::this_thread::sleep_for(kPause);
  }
}

}  // namespace store_file
}  // namespace mirtal
