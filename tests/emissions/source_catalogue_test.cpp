/*
 * Checks the shipped table of source texts at two levels: as raw bytes, for encoding, line ends
 * and the exact set of keys, and through IniFile and ReadSourceTexts, for the texts each source
 * from 2 to 18 gets. The expected rows come from LayoutOfSource, so the table and the layouts have
 * to change together. The last tests read a UTF-8 copy and a path with no table.
 */
#include "emissions/source_catalogue.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "core/cp1251.h"
#include "core/numbers.h"
#include "store/ini_file.h"
#include "support/file_bytes.h"
#include "support/temporary_store.h"

namespace mirtal {
namespace {

const std::filesystem::path kShippedTable =
    std::filesystem::path(MIRTAL_SOURCE_DIR) / "data" / "tivro.ini";

std::string ShippedBytes() { return test::FileBytes(kShippedTable); }

TEST(ShippedSourceTable, IsWindows1251WithCrLfLineEnds) {
  const std::string bytes = ShippedBytes();
  // Stops here on an empty table, since size() - 2 at the end would wrap around.
  ASSERT_FALSE(bytes.empty());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\n') {
      EXPECT_TRUE(i > 0 && bytes[i - 1] == '\r') << "bare line feed at " << i;
    }
    if (bytes[i] == '\r') {
      EXPECT_TRUE(i + 1 < bytes.size() && bytes[i + 1] == '\n');
    }
  }
  // "Источник №2." in Windows-1251, not in UTF-8.
  EXPECT_NE(bytes.find(Utf8ToCp1251("Источник №2.")), std::string::npos);
  // Byte 0x98 has no character in Windows-1251, so this pair can't turn up in properly encoded
  // text.
  EXPECT_EQ(bytes.find("\xD0\x98"), std::string::npos);  // "И" in UTF-8
  EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
}

TEST(ShippedSourceTable, HoldsExactlyTheKeysTheWindowReads) {
  std::istringstream in(ShippedBytes());
  std::string line, section;
  std::set<std::string> keys;
  int count = 0;
  while (std::getline(in, line)) {
    // getline splits at the line feed only, so the carriage return is still on the line.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    if (line.front() == '[') {
      section = line.substr(1, line.size() - 2);
      continue;
    }
    keys.insert(section + "/" + line.substr(0, line.find('=')));
    ++count;
  }
  std::set<std::string> expected;
  for (int n = 2; n <= 18; ++n) {
    // Sections are numbered one below their source: source 2 is in [1], source 18 in [17].
    const std::string s = IntegerText(n - 1);
    expected.insert(s + "/1");
    for (int k = 1; k <= LayoutOfSource(n).inputRows; ++k) {
      expected.insert(s + "/" + IntegerText(k) + "-1");
      expected.insert(s + "/" + IntegerText(k) + "-2");
    }
  }
  // The set hides a repeated key, but the count doesn't. 131 is 17 titles plus two keys for each
  // of 57 input rows.
  EXPECT_EQ(count, 131);
  EXPECT_EQ(keys, expected);
}

class ShippedSource : public testing::TestWithParam<int> {};

TEST_P(ShippedSource, HasTitleCaptionsAndNumericPresets) {
  const int n = GetParam();
  const SourceTexts texts = ReadSourceTexts(IniFile(kShippedTable), n);
  // rfind from position 0 can match only at the start, making this a prefix test.
  EXPECT_EQ(texts.title.rfind("Источник №" + IntegerText(n) + ". ", 0), 0u) << texts.title;
  ASSERT_EQ(texts.captions.size(), static_cast<std::size_t>(LayoutOfSource(n).inputRows));
  for (std::size_t k = 0; k < texts.captions.size(); ++k) {
    EXPECT_FALSE(texts.captions[k].empty()) << "row " << k + 1;
    EXPECT_NO_THROW(TextToNumber(texts.presets[k], ',')) << texts.presets[k];
  }
}

// Range leaves out its end, so the last source is 18.
INSTANTIATE_TEST_SUITE_P(TwoToEighteen, ShippedSource, testing::Range(2, 19),
                         [](const auto& info) { return "source" + std::to_string(info.param); });

// A table that an editor saved as UTF-8, with or without the mark, gives every source
// the texts of the shipped one.
TEST(SourceTexts, ATableSavedAsUtf8ReadsAsTheShippedOne) {
  const test::TemporaryStore folder;
  const std::filesystem::path table = folder.Folder() / "tivro.ini";
  for (const std::string mark : {"\xEF\xBB\xBF", ""}) {
    // The temporary stream closes at the end of this statement, so the table is fully written
    // before IniFile opens it.
    std::ofstream(table, std::ios::binary) << mark + Cp1251ToUtf8(ShippedBytes());
    for (int n = 2; n <= 18; ++n) {
      const SourceTexts utf8 = ReadSourceTexts(IniFile(table), n);
      const SourceTexts shipped = ReadSourceTexts(IniFile(kShippedTable), n);
      EXPECT_EQ(utf8.title, shipped.title) << "source " << n << ", mark " << !mark.empty();
      EXPECT_EQ(utf8.captions, shipped.captions) << "source " << n;
      EXPECT_EQ(utf8.presets, shipped.presets) << "source " << n;
    }
  }
}

TEST(SourceTexts, MissingTableReadsAsEmptyTexts) {
  const SourceTexts texts = ReadSourceTexts(IniFile("/nonexistent/tivro.ini"), 6);
  EXPECT_EQ(texts.title, "");
  EXPECT_EQ(texts.captions, std::vector<std::string>(5));
  EXPECT_EQ(texts.presets, std::vector<std::string>(5));
}

}  // namespace
}  // namespace mirtal
