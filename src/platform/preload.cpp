#include "platform/preload.h"

#include <map>
#include <mutex>
#include <tuple>
#include <utility>
#include <vector>

namespace mirtal {
namespace {

using Key = std::tuple<std::string, std::string, int>;

struct Queue {
  std::mutex lock;
  std::vector<std::packaged_task<RawPicture()>> waiting;
  std::map<Key, std::future<RawPicture>> results;
  std::future<void> worker;  // waited for at exit, so no read outlives the program
};

Queue& TheQueue() {
  static Queue queue;
  return queue;
}

}  // namespace

void Preload(const std::string& kind, const std::string& path, int rows,
             std::function<RawPicture()> read) {
  Queue& q = TheQueue();
  std::lock_guard guard(q.lock);
  std::packaged_task<RawPicture()> task(std::move(read));
  q.results[Key{kind, path, rows}] = task.get_future();
  q.waiting.push_back(std::move(task));
}

std::optional<RawPicture> TakePreloaded(const std::string& kind, const std::string& path,
                                        int rows) {
  Queue& q = TheQueue();
  std::future<RawPicture> result;
  {
    std::lock_guard guard(q.lock);
    const auto it = q.results.find(Key{kind, path, rows});
    if (it == q.results.end()) return std::nullopt;
    result = std::move(it->second);
    q.results.erase(it);
  }
  return result.get();  // the reader's failure is raised here, on the caller's thread
}

std::future<void> RunPreloads(std::function<void()> first, std::function<void()> last) {
  Queue& q = TheQueue();
  std::lock_guard guard(q.lock);
  auto tasks =
      std::make_shared<std::vector<std::packaged_task<RawPicture()>>>(std::move(q.waiting));
  q.waiting.clear();
  auto start = std::make_shared<std::packaged_task<void()>>(std::move(first));
  std::future<void> ready = start->get_future();
  q.worker = std::async(std::launch::async, [tasks, start, last = std::move(last)] {
    (*start)();
    for (auto& task : *tasks) task();
    if (last) last();
  });
  return ready;
}

}  // namespace mirtal
