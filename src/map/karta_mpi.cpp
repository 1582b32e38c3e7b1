#include "map/karta_mpi.h"

#include <mpi.h>

#include <bit>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>

#include "core/error.h"
#include "map/concentration_map.h"
#include "map/karta_command.h"

namespace mirtal {
namespace {

// Rank 0 receives on one tag the others' figures and their asks for more, and answers on
// the other with the blocks it hands out (none: there are no more).
constexpr int kToFirst = 1;
constexpr int kToOther = 2;
// What a message to rank 0 opens with: whether the process has finished, and how many
// blocks it asks for; then each block it has worked, its number and its figures.
constexpr double kAsking = 0;
constexpr double kFinished = 1;

// How long a process waiting for a message sleeps between looks: the MPI library's own
// waiting would keep a core busy that the map's threads need, and a look more often takes
// turns from them (the others ask ahead, so their threads do not wait for the answer).
constexpr auto kLook = std::chrono::microseconds(500);

int Rank() {
  int rank = 0;
  MPI_Comm_rank(MPI_COMM_WORLD, &rank);
  return rank;
}

int Size() {
  int size = 1;
  MPI_Comm_size(MPI_COMM_WORLD, &size);
  return size;
}

// Every process says once whether it has read the job's files; each then knows which did.
std::vector<int> ReadyAll(bool ready) {
  int mine = ready ? 1 : 0;
  std::vector<int> all(static_cast<std::size_t>(Size()));
  MPI_Allgather(&mine, 1, MPI_INT, all.data(), 1, MPI_INT, MPI_COMM_WORLD);
  return all;
}

// Waits, without keeping a core busy, until a message with `tag` from `source` has come.
MPI_Status Await(int source, int tag) {
  for (;;) {
    int flag = 0;
    MPI_Status status;
    MPI_Iprobe(source, tag, MPI_COMM_WORLD, &flag, &status);
    if (flag) return status;
    std::this_thread::sleep_for(kLook);
  }
}

// Of a job's tests only: the rank that kills itself as the scan begins, to show what a job
// that loses a process does.
int RankToKill() {
  const char* rank = std::getenv("MIRTAL_KARTA_TEST_KILL_RANK");
  return rank ? std::atoi(rank) : -1;
}

// What a request asks for, in 64 bits (FNV-1a over its figures), so that the processes can
// tell whether they all read the same files.
std::uint64_t Fingerprint(const SiteMapRequest& r) {
  std::uint64_t h = 14695981039346656037u;
  auto add = [&](double v) {
    const auto bits = std::bit_cast<std::uint64_t>(v);
    for (int k = 0; k < 64; k += 8) h = (h ^ ((bits >> k) & 0xff)) * 1099511628211u;
  };
  for (const SiteSource& s : r.sources) {
    for (const double v : {static_cast<double>(s.kind), s.X, s.Y, s.H, s.D, s.w0, s.Tg, s.length,
                           s.width, s.rotation})
      add(v);
    for (int p = 1; p <= kPollutantCount; ++p) add(s.M[p]);
  }
  for (const double v : {r.weather.Tv, r.weather.A, r.weather.eta, r.weather.F,
                         r.wind.direction.value_or(-1), r.wind.speed.value_or(-1), r.wind.uStar,
                         r.grid.step, static_cast<double>(r.grid.i0), static_cast<double>(r.grid.j0),
                         static_cast<double>(r.grid.nx), static_cast<double>(r.grid.ny)})
    add(v);
  for (int p = 1; p <= kPollutantCount; ++p) {
    add(r.pdk[p]);
    add(r.background[p]);
  }
  for (const SummationGroup& g : r.groups)
    for (const int p : g.members) add(p);
  return h;
}

// A thread joined however its scope is left.
class Joined {
 public:
  explicit Joined(std::thread thread) : thread_(std::move(thread)) {}
  ~Joined() { Join(); }
  Joined(const Joined&) = delete;
  Joined& operator=(const Joined&) = delete;
  void Join() {
    if (thread_.joinable()) thread_.join();
  }

 private:
  std::thread thread_;
};

// What one process of the job does once it has read the files.
class Job {
 public:
  explicit Job(bool& computing) : computing_(computing) {}

  std::optional<SiteMap> operator()(const SiteMapRequest& request) {
    const std::vector<int> ready = ReadyAll(true);
    std::string missing;
    int count = 0;
    for (std::size_t r = 0; r < ready.size(); ++r) {
      if (ready[r]) continue;
      missing += (missing.empty() ? "" : ", ") + std::to_string(r);
      ++count;
    }
    if (count > 0) {
      if (Rank() != 0) return std::nullopt;
      throw Error((count == 1 ? "процесс MPI ранга " + missing + " не прочёл"
                              : "процессы MPI рангов " + missing + " не прочли") +
                  " файлы задания (почему — в сообщении с рангом); карта не рассчитана.");
    }
    const unsigned long long asked = Fingerprint(request);
    unsigned long long least = 0, most = 0;
    MPI_Allreduce(&asked, &least, 1, MPI_UNSIGNED_LONG_LONG, MPI_MIN, MPI_COMM_WORLD);
    MPI_Allreduce(&asked, &most, 1, MPI_UNSIGNED_LONG_LONG, MPI_MAX, MPI_COMM_WORLD);
    if (least != most) {
      if (Rank() != 0) return std::nullopt;
      throw Error("процессы MPI прочли разные файлы задания: на каждом узле нужны те же файл "
                  "настроек и ridazoVI.ini; карта не рассчитана.");
    }
    computing_ = true;
    const unsigned threads = KartaThreads();
    unsigned mine = threads, all = 0;
    MPI_Allreduce(&mine, &all, 1, MPI_UNSIGNED, MPI_SUM, MPI_COMM_WORLD);
    SiteMapParts parts(request, all);
    std::optional<SiteMap> map;
    if (Rank() == 0) map = First(parts, threads);
    else Other(parts, threads);
    computing_ = false;
    return map;
  }

 private:
  // Rank 0: its own threads take the blocks one at a time in the engine's order, and between
  // them the others are handed runs of blocks as they ask; then the map is added up.
  SiteMap First(SiteMapParts& parts, unsigned threads) {
    const std::vector<std::uint32_t>& order = parts.Order();
    std::mutex lock;
    std::size_t next = 0;
    std::exception_ptr failure;
    Joined own(std::thread([&] {
      try {
        parts.Work(
            threads,
            [&]() -> std::optional<std::uint32_t> {
              const std::lock_guard hold(lock);
              if (next >= order.size()) return std::nullopt;
              return order[next++];
            },
            [&](std::uint32_t b, std::span<const double> figures) { parts.Add(b, figures); });
      } catch (...) {
        failure = std::current_exception();
      }
    }));
    std::vector<double> message;
    std::vector<std::uint32_t> run;
    for (int finished = 0; finished < Size() - 1;) {
      const MPI_Status status = Await(MPI_ANY_SOURCE, kToFirst);
      int count = 0;
      MPI_Get_count(&status, MPI_DOUBLE, &count);
      message.resize(static_cast<std::size_t>(count));
      MPI_Recv(message.data(), count, MPI_DOUBLE, status.MPI_SOURCE, kToFirst, MPI_COMM_WORLD,
               MPI_STATUS_IGNORE);
      for (std::size_t at = 2; at < message.size();) {
        const auto b = static_cast<std::uint32_t>(message[at]);
        const std::size_t size = parts.BlockSize(b);
        parts.Add(b, std::span<const double>(message).subspan(at + 1, size));
        at += 1 + size;
      }
      if (message.at(0) == kFinished) {
        ++finished;
        continue;
      }
      run.clear();
      {
        const std::lock_guard hold(lock);
        const auto asked = static_cast<std::size_t>(message.at(1));
        while (run.size() < asked && next < order.size()) run.push_back(order[next++]);
      }
      MPI_Send(run.data(), static_cast<int>(run.size()), MPI_UINT32_T, status.MPI_SOURCE,
               kToOther, MPI_COMM_WORLD);
    }
    own.Join();
    if (failure) std::rethrow_exception(failure);
    return parts.Assemble();
  }

  // Any other rank: asks for runs of twice its threads' blocks whenever fewer than its
  // threads are left to take, so that its threads never wait for rank 0's answer, and
  // sends back what it has worked with each ask; between asks it sleeps.
  void Other(const SiteMapParts& parts, unsigned threads) {
    std::mutex lock;
    std::condition_variable wake;  // the threads': blocks have come, or there are no more
    std::condition_variable low;   // this thread's: few are left, or the threads are done
    std::deque<std::uint32_t> queue;
    bool last = false;  // rank 0 has no more
    bool done = false;
    std::vector<double> worked;
    std::exception_ptr failure;
    if (RankToKill() == Rank()) std::raise(SIGKILL);
    auto fewLeft = [&] { return !last && queue.size() < threads; };
    Joined own(std::thread([&] {
      try {
        parts.Work(
            threads,
            [&]() -> std::optional<std::uint32_t> {
              std::unique_lock hold(lock);
              wake.wait(hold, [&] { return !queue.empty() || last; });
              if (queue.empty()) return std::nullopt;
              const std::uint32_t b = queue.front();
              queue.pop_front();
              if (fewLeft()) low.notify_one();
              return b;
            },
            [&](std::uint32_t b, std::span<const double> figures) {
              const std::lock_guard hold(lock);
              worked.push_back(b);
              worked.insert(worked.end(), figures.begin(), figures.end());
            });
      } catch (...) {
        failure = std::current_exception();
      }
      const std::lock_guard hold(lock);
      done = true;
      low.notify_one();
    }));
    std::vector<double> message;
    auto send = [&](double what, std::size_t asked) {
      message = {what, static_cast<double>(asked)};
      {
        const std::lock_guard hold(lock);
        message.insert(message.end(), worked.begin(), worked.end());
        worked.clear();
      }
      MPI_Send(message.data(), static_cast<int>(message.size()), MPI_DOUBLE, 0, kToFirst,
               MPI_COMM_WORLD);
    };
    std::vector<std::uint32_t> run;
    for (;;) {
      {
        std::unique_lock hold(lock);
        low.wait(hold, [&] { return done || fewLeft(); });
        if (done) break;
      }
      send(kAsking, 2 * static_cast<std::size_t>(threads));
      const MPI_Status status = Await(0, kToOther);
      int count = 0;
      MPI_Get_count(&status, MPI_UINT32_T, &count);
      run.resize(static_cast<std::size_t>(count));
      MPI_Recv(run.data(), count, MPI_UINT32_T, 0, kToOther, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
      {
        const std::lock_guard hold(lock);
        queue.insert(queue.end(), run.begin(), run.end());
        last = count == 0;
      }
      wake.notify_all();
    }
    own.Join();
    if (failure) std::rethrow_exception(failure);
    send(kFinished, 0);
  }

  bool& computing_;
};

}  // namespace

int RunKartaMpi(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                const ReportPdfWriter& pdf) {
  int provided = 0;
  MPI_Init_thread(nullptr, nullptr, MPI_THREAD_FUNNELED, &provided);
  const int rank = Rank();
  bool reached = false;    // the job's files read, and the first exchange made
  bool computing = false;  // between that and the map's last block
  std::ostringstream quiet, said;
  Job job(computing);
  const int status = RunKarta(args, rank == 0 ? out : quiet, rank == 0 ? err : said, pdf,
                              [&](const SiteMapRequest& request) {
                                reached = true;
                                return job(request);
                              });
  if (!reached) {
    // Failed before the files were read through: the others learn it, and rank 0 says
    // why (its own failure) or names this one, which says its own.
    const std::vector<int> ready = ReadyAll(false);
    if (rank != 0 && ready[0]) err << "ранг " << rank << ": " << said.str() << std::flush;
  } else if (status != 0 && computing) {
    // A failure during the scan: the others are waiting for blocks or for rank 0.
    if (rank != 0) err << "ранг " << rank << ": " << said.str() << std::flush;
    MPI_Abort(MPI_COMM_WORLD, status);
  }
  MPI_Finalize();
  return status;
}

}  // namespace mirtal

extern "C" __attribute__((visibility("default"))) int mirtal_karta_mpi(
    const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
    const mirtal::ReportPdfWriter& pdf) {
  return mirtal::RunKartaMpi(args, out, err, pdf);
}
