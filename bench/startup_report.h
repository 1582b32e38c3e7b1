#pragma once

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

// Milliseconds since this process started, and its peak resident memory. The start is
// the wall-clock moment that scripts/bench passes in MIRTAL_BENCH_START (seconds, taken
// right before the program is started); without it, the kernel's start time, which
// counts in whole clock ticks.
inline void ReportStartup(const char* name) {
  double ms = 0;
  if (const char* start = std::getenv("MIRTAL_BENCH_START")) {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    // The shell writes the seconds with the locale's decimal mark.
    std::string text(start);
    for (char& c : text)
      if (c == ',') c = '.';
    double seconds = 0;
    std::from_chars(text.data(), text.data() + text.size(), seconds);
    ms = (now.tv_sec + now.tv_nsec / 1e9 - seconds) * 1000.0;
  } else {
    std::ifstream stat("/proc/self/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    for (int i = 3; i <= 22; ++i) fields >> field;  // field 22: start time in clock ticks
    const double startSeconds = std::stod(field) / static_cast<double>(::sysconf(_SC_CLK_TCK));
    timespec now{};
    ::clock_gettime(CLOCK_BOOTTIME, &now);
    ms = (now.tv_sec + now.tv_nsec / 1e9 - startSeconds) * 1000.0;
  }
  long peak = 0;
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) peak = std::stol(line.substr(6));
  // MIRTAL_BENCH_SMAPS=file keeps the memory map of this moment, to see where it goes.
  if (const char* smaps = std::getenv("MIRTAL_BENCH_SMAPS")) {
    std::ifstream from("/proc/self/smaps");
    std::ofstream(smaps) << from.rdbuf();
  }
  std::printf("%s painted_ms=%.1f peak_kb=%ld\n", name, ms, peak);
  std::fflush(stdout);
}
