// Store files as they may be met in the wild: each is read, written once, and
// read again without a crash, a hang or a lost entry.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <utility>

#include "store/ini_file.h"
#include "support/file_bytes.h"
#include "support/temporary_store.h"

namespace mirtal {
namespace {

namespace fs = std::filesystem;

// Every (section, key) that the file seems to name, to compare before and after.
std::set<std::pair<std::string, std::string>> Candidates(const std::string& bytes) {
  std::set<std::pair<std::string, std::string>> names;
  std::string section;
  std::istringstream in(bytes);
  std::string line;
  // getline splits at line feeds only and leaves the carriage return, which is taken off below. A
  // file with bare carriage returns is therefore a single line here: it is taken as a header and
  // yields no names.
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Very long lines are not listed, so the ten-megabyte value is not compared itself, but the
    // short entry after it is.
    if (line.size() > 200) continue;
    // A rough parse is enough: the names only have to be tried before and after the write. One
    // that the store does not recognise should read the same both times.
    const auto open = line.find('[');
    const auto close = line.rfind(']');
    if (open == 0 && close != std::string::npos && close > 0) {
      section = line.substr(1, close - 1);
    } else if (const auto eq = line.find('='); eq != std::string::npos) {
      names.emplace(section, line.substr(0, eq));
    }
  }
  return names;
}

struct Fixture {
  const char* name;
  // A std::string and not a C string, because some files contain NUL bytes.
  std::string bytes;
};

std::string Garbage() {
  // The fixed seed gives the same 64 KiB on every run, so a failure can be repeated.
  std::mt19937 random(1234);
  std::string s;
  for (int i = 0; i < 64 * 1024; ++i) s += static_cast<char>(random() & 0xFF);
  return s;
}

class StoreFileTest : public testing::TestWithParam<Fixture> {};

TEST_P(StoreFileTest, SurvivesAReadAndAWriteWithEveryEntryIntact) {
  const test::TemporaryStore folder;
  const fs::path path = folder.Path();
  // The stream is a temporary that closes at the end of this statement, so the bytes are in the
  // file before the first read. Binary mode keeps the line ends as given.
  std::ofstream(path, std::ios::binary) << GetParam().bytes;
  IniFile ini(path);
  const auto names = Candidates(GetParam().bytes);
  std::vector<std::string> before;
  // These answers are not judged right or wrong; they are only what the reads after the write are
  // held against.
  for (const auto& [s, k] : names) before.push_back(ini.Read(s, k));

  ini.Write("Sec", "9", "0,5");
  EXPECT_EQ(ini.Read("Sec", "9"), "0,5");
  std::size_t i = 0;
  for (const auto& [s, k] : names) {
    if (s == "Sec" && k == "9") continue;
    EXPECT_EQ(ini.Read(s, k), before[i++]) << "[" << s << "] " << k;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, StoreFileTest,
    testing::Values(Fixture{"garbage", Garbage()},
                    Fixture{"nul_bytes",
                            std::string("[Sec]\r\n1=a\0b\r\n2\0=c\r\n[\0]\r\n3=d\r\n", 27)},
                    Fixture{"ten_megabyte_line",
                            "[God]\r\n1=" + std::string(10 * 1024 * 1024, 'x') + "\r\n2=0,5\r\n"},
                    Fixture{"lf_only", "[Sec]\n1=0,342\n2=0,1\n[God]\n1=2,464\n"},
                    Fixture{"no_final_line_end", "[Sec]\r\n1=0,342\r\n2=0,1"},
                    Fixture{"header_without_bracket", "[Sec\r\n1=0,342\r\n[God]\r\n1=2\r\n"},
                    Fixture{"twice", "[Sec]\r\n1=first\r\n1=second\r\n[sec]\r\n1=third\r\n"},
                    Fixture{"long_value", "[Naz]\r\n1=" + std::string(5000, 'n') + "\r\n"},
                    Fixture{"utf8", "[Naz]\r\n1=\xD0\xBF\xD1\x8B\xD0\xBB\xD1\x8C\r\n"},
                    Fixture{"cr_only", "[Sec]\r1=0,1\r2=0,2\r"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StoreFile, TheFirstSectionAndKeyCountAndLongValuesAreCut) {
  const test::TemporaryStore folder;
  const fs::path path = folder.Path();
  std::ofstream(path, std::ios::binary)
      << "[Sec]\r\n1=first\r\n1=second\r\n[sec]\r\n2=third\r\n[Naz]\r\n1=" << std::string(5000, 'n')
      << "\r\n";
  IniFile ini(path);
  EXPECT_EQ(ini.Read("Sec", "1"), "first");
  // Key 2 exists only in the second section of that name, which is not searched.
  EXPECT_EQ(ini.Read("Sec", "2"), "");
  EXPECT_EQ(ini.Read("Naz", "1"), std::string(2047, 'n'));
  ini.Write("Sec", "1", "new");
  EXPECT_EQ(ini.Read("Sec", "1"), "new");
  // The write replaced the first entry only; the duplicate line below it has to stay in the file.
  EXPECT_NE(test::FileBytes(path).find("1=second\r\n"), std::string::npos);
}

#ifndef _WIN32

// A writer killed at any moment leaves the store whole: the key holds the old or
// the new value and every other entry is still there.
TEST(StoreFile, AWriterKilledAtRandomMomentsNeverLeavesABrokenFile) {
  const test::TemporaryStore folder;
  const fs::path path = folder.Path();
  IniFile ini(path);
  // Both values are under the 2047 characters at which a read is cut, so they come back whole.
  // Each repeats a single letter, so a shortened or mixed value equals neither.
  const std::string oldValue(1500, 'o');
  const std::string newValue(1500, 'n');
  for (int k = 1; k <= 8; ++k) ini.Write("Naz", std::to_string(k), "name " + std::to_string(k));
  ini.Write("kon", "3", oldValue);

  std::mt19937 random(99);
  // Each round kills its writer between 200 and 5199 microseconds after the fork. The delays
  // repeat from run to run, but the point the writer has reached does not.
  for (int round = 0; round < 40; ++round) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      IniFile writer(path);
      // The loop has no end on purpose: the child must not return into the test runner, and only
      // the kill stops it. It alternates the two values, so the store keeps changing.
      for (int i = 0;; ++i) writer.Write("kon", "3", i % 2 ? oldValue : newValue);
    }
    ::usleep(200 + random() % 5000);
    ::kill(child, SIGKILL);
    // Waiting for the child makes sure that it is dead and no longer writing before the store is
    // read, and leaves no zombie process behind.
    int status = 0;
    ::waitpid(child, &status, 0);
    const std::string value = ini.Read("kon", "3");
    ASSERT_TRUE(value == oldValue || value == newValue)
        << "round " << round << " size " << value.size() << " [" << value.substr(0, 20) << "]";
    // The entries the child never touches are checked too, since a store cut short could still
    // hold a good value for the key being written.
    for (int k = 1; k <= 8; ++k)
      ASSERT_EQ(ini.Read("Naz", std::to_string(k)), "name " + std::to_string(k));
  }
}

#endif

}  // namespace
}  // namespace mirtal
