// Several writers of one store at once, writers killed mid-write, and a store kept
// elsewhere through a link.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <random>
#include <set>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "core/error.h"
#include "store/ini_file.h"
#include "support/file_bytes.h"
#include "support/gtest_extra.h"
#include "support/held_lock.h"
#include "support/temporary_store.h"

namespace mirtal {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class WritersTest : public testing::Test {
 protected:
  static std::set<std::string> Names(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
      names.insert(PathUtf8(entry.path().filename()));
    return names;
  }
  const std::set<std::string> kStoreAndLock = {"ridazoVI.ini", "ridazoVI.ini.lock"};

  const test::TemporaryStore folder_;
  const fs::path dir_ = folder_.Folder();
  const fs::path path_ = folder_.Path();
};

// One process's writers exclude each other as well as other processes' do.
TEST_F(WritersTest, WritersOnThreadsOfDistinctKeysLeaveEveryEntry) {
  constexpr int kWriters = 6;
  constexpr int kKeys = 10;
  IniFile(path_).Write("Naz", "1", "kept");
  std::atomic<bool> go{false};
  std::vector<std::thread> writers;
  for (int w = 0; w < kWriters; ++w) {
    writers.emplace_back([&, w] {
      while (!go) std::this_thread::yield();
      IniFile ini(path_);
      for (int k = 0; k < kKeys; ++k)
        ini.Write("w" + std::to_string(w), std::to_string(k), std::to_string(w * 100 + k));
    });
  }
  go = true;
  for (auto& t : writers) t.join();
  const IniFile ini(path_);
  EXPECT_EQ(ini.Read("Naz", "1"), "kept");
  for (int w = 0; w < kWriters; ++w)
    for (int k = 0; k < kKeys; ++k)
      EXPECT_EQ(ini.Read("w" + std::to_string(w), std::to_string(k)), std::to_string(w * 100 + k));
  EXPECT_EQ(Names(dir_), kStoreAndLock);
}

// Readers take no lock, and one reading at the moment of a replacement makes no
// write fail.
TEST_F(WritersTest, ReadsAtTheMomentOfAReplacementNeitherFailNorMakeAWriteFail) {
  IniFile(path_).Write("Naz", "1", "kept");
  std::atomic<bool> done{false};
  std::atomic<int> wrong{0};
  std::vector<std::thread> readers;
  for (int r = 0; r < 3; ++r) {
    readers.emplace_back([&] {
      const IniFile ini(path_);
      while (!done) wrong += ini.Read("Naz", "1") != "kept";
    });
  }
  IniFile ini(path_);
  for (int k = 0; k < 100; ++k) ini.Write("kon", "1", std::to_string(k));
  done = true;
  for (auto& t : readers) t.join();
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(ini.Read("kon", "1"), "99");
}

// Files beside the store that look like temporary files of some writer: only the
// store's own are a dead writer's, and they go at the next write.
TEST_F(WritersTest, AWriteRemovesTheStoresOwnStrayTemporaryFilesOnly) {
  IniFile ini(path_);
  ini.Write("Sec", "1", "0,5");
  const std::set<std::string> kept = {"ridazoVI.ini.backup",        "ridazoVI.ini.Ab12Cd",
                                      "ridazoVI.ini.tmp-abc1234",   "ridazoVI.ini.tmp-ab12",
                                      "tivro.ini.tmp-abc123",       "xridazoVI.ini.tmp-abc123",
                                      "ridazoVI.ini.lock.tmp-abc12"};
  for (const auto& name : kept) test::PutFileBytes(dir_ / name, "[x]\r\n");
  test::PutFileBytes(dir_ / "ridazoVI.ini.tmp-Ab12Cd", "[Sec]\r\n1=0,");
  test::PutFileBytes(dir_ / "ridazoVI.ini.tmp-zzzzzz", "");
  ini.Write("Sec", "2", "0,6");
  std::set<std::string> expected = kept;
  expected.insert(kStoreAndLock.begin(), kStoreAndLock.end());
  EXPECT_EQ(Names(dir_), expected);
  EXPECT_EQ(test::FileBytes(path_), "[Sec]\r\n1=0,5\r\n2=0,6\r\n");
}

// Another copy that keeps the writers' lock: a write gives up after the bounded wait
// with the store's own failure, runs the wait hook meanwhile and leaves the store's
// bytes as they were; once the lock is let go, writes go through again.
TEST_F(WritersTest, AWriteIsRefusedAfterTheBoundedWaitWhileAnotherCopyHoldsTheLock) {
  IniFile ini(path_);
  ini.Write("kon", "1", "old");
  const std::string before = test::FileBytes(path_);
  int waits = 0;
  SetLockWaitHook([&] { ++waits; });
  {
    const test::HeldLock held(path_);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_THROW_MSG(ini.Write("kon", "2", "new"), Error, "Unable to write to " + PathUtf8(path_));
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, kLockWait);
    EXPECT_LT(waited, kLockWait + 2s);
    EXPECT_EQ(ini.Read("kon", "1"), "old");
  }
  SetLockWaitHook({});
  // Pauses of a few milliseconds: hundreds of them over the wait.
  EXPECT_GT(waits, 100);
  EXPECT_EQ(test::FileBytes(path_), before);
  EXPECT_EQ(Names(dir_), kStoreAndLock);
  ini.Write("kon", "2", "new");
  EXPECT_EQ(test::FileBytes(path_), "[kon]\r\n1=old\r\n2=new\r\n");
}

#ifndef _WIN32

// Waits at the read end of a pipe until the parent closes the write end, so that
// every child starts writing at the same moment.
void WaitFor(int fd) {
  char c;
  while (::read(fd, &c, 1) < 0 && errno == EINTR) {
  }
}

TEST_F(WritersTest, ForkedWritersOfDistinctKeysLeaveEveryEntryInEveryRound) {
  constexpr int kWriters = 6;
  constexpr int kKeys = 8;
  for (int round = 0; round < 4; ++round) {
    fs::remove(path_);
    IniFile(path_).Write("Naz", "1", "kept");
    int gate[2];
    ASSERT_EQ(::pipe(gate), 0);
    std::vector<pid_t> children;
    for (int w = 0; w < kWriters; ++w) {
      const pid_t child = ::fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        ::close(gate[1]);
        WaitFor(gate[0]);
        IniFile ini(path_);
        try {
          for (int k = 0; k < kKeys; ++k)
            ini.Write("w" + std::to_string(w), std::to_string(k), std::to_string(w * 100 + k));
        } catch (const Error&) {
          ::_exit(1);
        }
        ::_exit(0);
      }
      children.push_back(child);
    }
    ::close(gate[0]);
    ::close(gate[1]);
    for (const pid_t child : children) {
      int status = 0;
      ASSERT_EQ(::waitpid(child, &status, 0), child);
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "round " << round;
    }
    const IniFile ini(path_);
    ASSERT_EQ(ini.Read("Naz", "1"), "kept") << "round " << round;
    int lost = 0;
    for (int w = 0; w < kWriters; ++w)
      for (int k = 0; k < kKeys; ++k)
        lost += ini.Read("w" + std::to_string(w), std::to_string(k)) != std::to_string(w * 100 + k);
    ASSERT_EQ(lost, 0) << "round " << round;
    ASSERT_EQ(Names(dir_), kStoreAndLock) << "round " << round;
  }
}

// While someone else holds the writers' lock a write waits, from its read on, and a
// read does not.
TEST_F(WritersTest, AWriterWaitsForTheLockAndAReaderDoesNot) {
  IniFile(path_).Write("kon", "1", "old");
  const int lock = ::open((dir_ / "ridazoVI.ini.lock").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(lock, 0);
  ASSERT_EQ(::flock(lock, LOCK_EX), 0);
  std::atomic<bool> written{false};
  std::thread writer([&] {
    IniFile(path_).Write("kon", "2", "new");
    written = true;
  });
  // An entry written meanwhile by the holder must survive the waiting write.
  std::ofstream(path_, std::ios::binary | std::ios::app) << "3=by the holder\r\n";
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(IniFile(path_).Read("kon", "1"), "old");
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
  std::this_thread::sleep_for(300ms);
  EXPECT_FALSE(written);
  ::close(lock);
  writer.join();
  EXPECT_EQ(test::FileBytes(path_), "[kon]\r\n1=old\r\n3=by the holder\r\n2=new\r\n");
}

// A writer killed while its temporary file is there leaves it; the next write of
// the store, by anyone, removes it.
TEST_F(WritersTest, TemporaryFilesOfKilledWritersGoAtTheNextWrite) {
  IniFile ini(path_);
  const std::string value(1500, 'v');
  ini.Write("Naz", "1", "kept");
  std::mt19937 random(7);
  int leftBehind = 0;
  for (int round = 0; round < 30; ++round) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      IniFile writer(path_);
      for (int i = 0;; ++i) writer.Write("kon", "3", value + std::to_string(i % 2));
    }
    ::usleep(500 + random() % 4000);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    leftBehind += Names(dir_).size() > kStoreAndLock.size();
    ini.Write("kon", "4", std::to_string(round));
    ASSERT_EQ(Names(dir_), kStoreAndLock) << "round " << round;
    ASSERT_EQ(ini.Read("Naz", "1"), "kept");
    ASSERT_EQ(ini.Read("kon", "4"), std::to_string(round));
  }
  EXPECT_GT(leftBehind, 0) << "no kill came while a temporary file was there";
}

struct Link {
  const char* name;
  // Where the link points, and the target file that a write replaces (relative to
  // the test folder); the chain's middle link is made at "other/middle.ini".
  const char* pointsTo;
  const char* target;
  bool targetThere;
};

class LinkedStoreTest : public WritersTest, public testing::WithParamInterface<Link> {};

// The target is replaced in its own folder and the link stays the same link; nothing
// of the write is left beside the link.
TEST_P(LinkedStoreTest, AWriteReplacesTheTargetAndTheLinkStays) {
  const Link& link = GetParam();
  fs::create_directories(dir_ / "program");
  fs::create_directories(dir_ / "other");
  const fs::path store = dir_ / "program" / "ridazoVI.ini";
  const fs::path target = dir_ / link.target;
  if (link.targetThere) test::PutFileBytes(target, "[Naz]\r\n1=kept\r\n");
  fs::create_symlink("figures.ini", dir_ / "other" / "middle.ini");
  const fs::path pointsTo =
      std::string(link.pointsTo).starts_with("/") ? dir_ / (link.pointsTo + 1) : link.pointsTo;
  fs::create_symlink(pointsTo, store);

  IniFile ini(store);
  ini.Write("kon", "1", "0,5");
  EXPECT_TRUE(fs::is_symlink(store));
  EXPECT_EQ(fs::read_symlink(store), pointsTo);
  EXPECT_FALSE(fs::is_symlink(target));
  EXPECT_EQ(test::FileBytes(target),
            link.targetThere ? "[Naz]\r\n1=kept\r\n[kon]\r\n1=0,5\r\n" : "[kon]\r\n1=0,5\r\n");
  EXPECT_EQ(ini.Read("kon", "1"), "0,5");
  // The lock file lies beside the target, and no temporary file is left anywhere.
  for (const auto& [folder, names] :
       {std::pair{dir_ / "program", std::set<std::string>{"ridazoVI.ini"}},
        std::pair{dir_ / "other", std::set<std::string>{"middle.ini"}}}) {
    std::set<std::string> expected = names;
    if (target.parent_path() == folder) {
      expected.insert(PathUtf8(target.filename()));
      expected.insert(PathUtf8(target.filename()) + ".lock");
    }
    EXPECT_EQ(Names(folder), expected) << folder;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Links, LinkedStoreTest,
    testing::Values(Link{"relative", "../other/figures.ini", "other/figures.ini", true},
                    Link{"absolute", "/other/figures.ini", "other/figures.ini", true},
                    Link{"through_another_link", "../other/middle.ini", "other/figures.ini", true},
                    Link{"to_no_file_yet", "../other/figures.ini", "other/figures.ini", false},
                    Link{"beside_itself", "figures.ini", "program/figures.ini", true}),
    test::RowName());

// A refused write through a link names the store as the program knows it.
TEST_F(WritersTest, ARefusedWriteThroughALinkNamesTheStoreAndKeepsTheLink) {
  fs::create_symlink(dir_ / "no-such-folder" / "figures.ini", path_);
  EXPECT_THROW_MSG(IniFile(path_).Write("kon", "1", "0,5"), Error,
                   "Unable to write to " + path_.string());
  EXPECT_TRUE(fs::is_symlink(path_));
  EXPECT_EQ(Names(dir_), std::set<std::string>{"ridazoVI.ini"});
}

#endif

}  // namespace
}  // namespace mirtal
