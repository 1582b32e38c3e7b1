// A store saved by a text editor: in UTF-8, with or without the byte-order mark, with
// either line end. It reads as the program's own does, and its first write gives the
// program's own bytes back.
#include <gtest/gtest.h>

#include <string>

#include "core/cp1251.h"
#include "store/ini_file.h"
#include "support/file_bytes.h"
#include "support/gtest_extra.h"
#include "support/temporary_store.h"

namespace mirtal {
namespace {

namespace fs = std::filesystem;

// The entries of the store before and after the write, as UTF-8.
struct Entry {
  const char* section;
  const char* key;
  const char* value;
};
const Entry kEntries[] = {{"Naz", "1", "пыль гипсовая"},
                          {"Naz", "8", "углеводороды"},
                          {"PDK", "1", "0,5"},
                          {"Источники", "Ёлка", "«№ 3» — ё"},
                          {"Sec", "1", "0,342"}};

class EncodingsTest : public testing::Test {
 protected:
  void Put(const std::string& bytes) const { test::PutFileBytes(path_, bytes); }
  std::string Bytes() const { return test::FileBytes(path_); }
  // The store as the program writes it, from a fresh file.
  std::string ProgramsOwn() const {
    for (const Entry& e : kEntries) IniFile(path_).Write(e.section, e.key, e.value);
    std::string bytes = Bytes();
    fs::remove(path_);
    return bytes;
  }
  void ExpectEveryEntry() const {
    const IniFile ini(path_);
    for (const Entry& e : kEntries)
      EXPECT_EQ(ini.Read(e.section, e.key), e.value) << e.section << "/" << e.key;
  }

  const test::TemporaryStore folder_;
  const fs::path path_ = folder_.Path();
};

std::string WithoutCarriageReturns(std::string s) {
  std::erase(s, '\r');
  return s;
}

struct Saved {
  const char* name;
  // The program's own bytes as an editor saves them.
  std::string (*save)(const std::string& own);
};

class SavedByAnEditor : public EncodingsTest, public testing::WithParamInterface<Saved> {};

TEST_P(SavedByAnEditor, ReadsAsTheProgramsOwnAndTheFirstWriteGivesItsBytesBack) {
  const std::string own = ProgramsOwn();
  const std::string saved = GetParam().save(own);
  ASSERT_NE(saved, own);
  Put(saved);
  ExpectEveryEntry();
  // The first section is found even behind the mark: no second one is added.
  IniFile(path_).Write("Naz", "2", "оксид углерода");
  Put(own);
  IniFile(path_).Write("Naz", "2", "оксид углерода");
  const std::string ownAfter = Bytes();
  Put(saved);
  IniFile(path_).Write("Naz", "2", "оксид углерода");
  EXPECT_EQ(Bytes(), ownAfter);
  // A value rewritten as it was gives the program's own bytes exactly.
  Put(saved);
  IniFile(path_).Write("Sec", "1", "0,342");
  EXPECT_EQ(Bytes(), own);
  ExpectEveryEntry();
}

INSTANTIATE_TEST_SUITE_P(
    Encodings, SavedByAnEditor,
    testing::Values(
        Saved{"utf8_with_mark", [](const std::string& own) { return "\xEF\xBB\xBF" + Cp1251ToUtf8(own); }},
        Saved{"utf8_without_mark", [](const std::string& own) { return Cp1251ToUtf8(own); }},
        Saved{"utf8_with_mark_and_line_feeds",
              [](const std::string& own) {
                return "\xEF\xBB\xBF" + WithoutCarriageReturns(Cp1251ToUtf8(own));
              }},
        Saved{"utf8_without_mark_and_line_feeds",
              [](const std::string& own) { return WithoutCarriageReturns(Cp1251ToUtf8(own)); }},
        Saved{"windows1251_with_line_feeds",
              [](const std::string& own) { return WithoutCarriageReturns(own); }}),
    test::RowName());

TEST_F(EncodingsTest, AMarkBeforeAPlainAsciiStoreIsDroppedAtTheFirstWrite) {
  Put("\xEF\xBB\xBF[PDK]\r\n1=0,5\r\n");
  EXPECT_EQ(IniFile(path_).Read("PDK", "1"), "0,5");
  IniFile(path_).Write("PDK", "2", "5");
  EXPECT_EQ(Bytes(), "[PDK]\r\n1=0,5\r\n2=5\r\n");
}

struct Value {
  const char* name;
  const char* bytes;  // the value on disk, the only text beyond ASCII in the file
  const char* read;   // what the program reads, in UTF-8
};

class ValueOnDisk : public EncodingsTest, public testing::WithParamInterface<Value> {};

// Only a whole file of valid UTF-8 is taken as UTF-8; anything else is read byte by
// byte as Windows-1251, as before.
TEST_P(ValueOnDisk, IsReadInTheEncodingItsBytesAllow) {
  const std::string file = std::string("[x]\r\n1=") + GetParam().bytes + "\r\n[y]\r\n1=2\r\n";
  Put(file);
  EXPECT_EQ(IniFile(path_).Read("x", "1"), GetParam().read);
  EXPECT_EQ(IniFile(path_).Read("y", "1"), "2");
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, ValueOnDisk,
    testing::Values(
        Value{"windows1251_cyrillic", "\xEF\xFB\xEB\xFC", "пыль"},
        Value{"utf8_cyrillic", "\xD0\xBF\xD1\x8B\xD0\xBB\xD1\x8C", "пыль"},
        Value{"utf8_two_bytes_that_are_also_windows1251", "\xD0\xB0", "а"},
        Value{"utf8_and_windows1251_mixed", "\xD1\x91 \xEF\xFB\xEB\xFC", "С‘ пыль"},
        Value{"overlong_utf8", "\xC0\xAF", "АЇ"},
        Value{"utf8_surrogate", "\xED\xA0\x80", "н\u00A0Ђ"},
        Value{"beyond_the_last_code_point", "\xF4\x90\x80\x80", "фђЂЂ"},
        Value{"cut_short_at_the_line_end", "\xD0", "Р"},
        Value{"utf8_beyond_the_code_page", "\xF0\x9F\x98\x80 \xD1\x91", "? ё"},
        Value{"windows1251_unassigned_byte", "\x98", "\u0098"}),
    test::RowName());

}  // namespace
}  // namespace mirtal
