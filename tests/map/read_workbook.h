#pragma once

// The workbook as openpyxl reads it back (read_workbook.py), with a Python of this machine:
// a Windows test under Wine does not get its output back.
#ifndef _WIN32
#include <gtest/gtest.h>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace mirtal::test {

// A cell as openpyxl reads it.
struct ReadCell {
  std::string type;  // Python's: int, float, str
  std::string value;
  bool bold = false;
  std::string format;
};

struct ReadSheet {
  std::string name;
  std::string freeze;
  std::map<std::string, ReadCell> cells;
  std::map<std::string, double> widths;
};

inline std::vector<ReadSheet> ReadBack(const std::filesystem::path& path) {
  const std::string command =
      std::string(MIRTAL_PYTHON) + " " + MIRTAL_READ_WORKBOOK + " '" + path.string() + "'";
  std::FILE* pipe = ::popen(command.c_str(), "r");
  std::string out;
  char chunk[4096];
  for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) out.append(chunk, n);
  EXPECT_EQ(::pclose(pipe), 0) << command;
  std::vector<ReadSheet> sheets;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    if (line.empty()) continue;
    std::vector<std::string> f;
    std::istringstream fields(line);
    for (std::string field; std::getline(fields, field, '\t');) f.push_back(field);
    if (line.back() == '\t') f.emplace_back();
    if (f[0] == "sheet") sheets.push_back({f.at(1), f.at(2), {}, {}});
    else if (f[0] == "cell")
      sheets.back().cells[f.at(1)] = {f.at(2), f.at(3), f.at(4) == "1", f.at(5)};
    else if (f[0] == "width") sheets.back().widths[f.at(1)] = std::stod(f.at(2));
  }
  return sheets;
}

// The figure of a numeric cell, exactly as read.
inline double Figure(const ReadCell& cell) {
  EXPECT_TRUE(cell.type == "float" || cell.type == "int") << cell.type << " " << cell.value;
  double value = std::numeric_limits<double>::quiet_NaN();
  std::from_chars(cell.value.data(), cell.value.data() + cell.value.size(), value);
  return value;
}

}  // namespace mirtal::test
#endif
