/*
 * Fixes the behaviour of IniFile at the level of bytes: a test puts a file at the fixture's path,
 * calls Read, Write or ReadAll, and compares the answer or what is then on disk. Texts passed to
 * and from the class are UTF-8, while the hex escapes are the Windows-1251 bytes of the file, and
 * a written store has CR LF line ends. Reads of something absent or unreadable give empty text,
 * whereas a write that cannot be done throws an Error naming the path. The last test covers the
 * paths derived from the program folder.
 */
#include "store/ini_file.h"

#include <gtest/gtest.h>

#include "core/error.h"
#include "support/file_bytes.h"
#include "support/gtest_extra.h"
#include "support/temporary_store.h"

namespace mirtal {
namespace {

namespace fs = std::filesystem;

class IniFileTest : public testing::Test {
 protected:
  void Put(const std::string& bytes) { test::PutFileBytes(path_, bytes); }
  std::string Bytes() const { return test::FileBytes(path_); }

  // Must stay the first member: members are initialised in the order of declaration, and the two
  // paths below are taken from it.
  const test::TemporaryStore folder_;
  const fs::path dir_ = folder_.Folder();
  const fs::path path_ = folder_.Path();
};

TEST_F(IniFileTest, AbsentFileSectionOrKeyReadsEmpty) {
  IniFile ini(path_);
  EXPECT_EQ(ini.Read("Sec", "1"), "");
  // The handle was made and read while there was no file, and it still has to find the entries put
  // there now.
  Put("[Sec]\r\n1=0,5\r\n");
  EXPECT_EQ(ini.Read("God", "1"), "");
  EXPECT_EQ(ini.Read("Sec", "2"), "");
  EXPECT_EQ(ini.Read("Sec", "1"), "0,5");
}

TEST_F(IniFileTest, NamesMatchWithoutCaseAndBlanksAreNotPartOfKeysOrValues) {
  // The key on disk starts with a capital and is looked up below in small letters, so matching
  // without case has to cover Cyrillic as well as ASCII.
  Put("[sEc]\r\n  1  =   0,5  \r\n[Naz]\r\n\xCA\xEB\xFE\xF7=x\r\n");  // Ключ
  IniFile ini(path_);
  EXPECT_EQ(ini.Read("SEC", "1"), "0,5");
  EXPECT_EQ(ini.Read("naz", "ключ"), "x");
}

TEST_F(IniFileTest, FirstWriteCreatesTheFileWithOnlyWhatWasWritten) {
  IniFile ini(path_);
  ini.Write("Sec", "1", "0,342");
  ini.Write("God", "1", "2,464");
  // Goes back to the first section after a second one exists, so the entry has to be inserted
  // under [Sec] and not appended to the file.
  ini.Write("Sec", "2", "0,1");
  EXPECT_EQ(Bytes(), "[Sec]\r\n1=0,342\r\n2=0,1\r\n[God]\r\n1=2,464\r\n");
}

TEST_F(IniFileTest, ExistingKeyIsReplacedInPlaceAndOtherLinesSurvive) {
  Put("; comment\r\n[kon]\r\n1=0,1\r\n3=0,3\r\n\r\n[risk]\r\n1=0\r\n");
  IniFile ini(path_);
  ini.Write("KON", "3", "0,608");
  // A new key goes after the last entry of its section, here behind key 3 and ahead of the blank
  // line before [risk]. Keys are not sorted, and the blank line keeps separating the sections. The
  // unknown section of the next write goes to the end of the file.
  ini.Write("kon", "2", "0,2");
  ini.Write("kop", "1", "4");
  EXPECT_EQ(Bytes(),
            "; comment\r\n[kon]\r\n1=0,1\r\n3=0,608\r\n2=0,2\r\n\r\n[risk]\r\n1=0\r\n"
            "[kop]\r\n1=4\r\n");
}

TEST_F(IniFileTest, CyrillicIsWindows1251OnDiskAndUtf8InMemory) {
  IniFile ini(path_);
  ini.Write("Naz", "1", "пыль гипсовая");
  EXPECT_EQ(Bytes(), "[Naz]\r\n1=\xEF\xFB\xEB\xFC \xE3\xE8\xEF\xF1\xEE\xE2\xE0\xFF\r\n");
  EXPECT_EQ(ini.Read("Naz", "1"), "пыль гипсовая");
}

TEST_F(IniFileTest, EveryByteOfTheCodePageSurvivesARoundTrip) {
  std::string all;
  // Starts above the blank, because blanks around a value are trimmed. From 0x21 to 0xFF there are
  // 223 bytes; without the three skipped ones 220 remain, well under the 2047 characters at which
  // a read is cut.
  for (int b = 0x21; b < 0x100; ++b)
    if (b != '=' && b != '[' && b != ';') all += static_cast<char>(b);
  Put("[x]\r\n1=" + all + "\r\n");
  IniFile ini(path_);
  const std::string text = ini.Read("x", "1");
  ini.Write("x", "2", text);
  EXPECT_EQ(Bytes(), "[x]\r\n1=" + all + "\r\n2=" + all + "\r\n");
}

TEST_F(IniFileTest, ACharacterTheCodePageLacksIsWrittenAsQuestionMark) {
  IniFile ini(path_);
  // The literal is split before the b because a hex escape takes in every hex digit that follows,
  // and b is one. The three UTF-8 bytes are one character and give one question mark.
  ini.Write("x", "1",
            "a\xE2\x98\xBA"
            "b");  // U+263A
  EXPECT_EQ(ini.Read("x", "1"), "a?b");
}

TEST_F(IniFileTest, ARefusedWriteNamesTheFullPathAndKeepsEarlierEntries) {
  IniFile good(path_);
  good.Write("Sec", "1", "0,5");
  const fs::path missing = dir_ / "no-such-folder" / "ridazoVI.ini";
  IniFile bad(missing);
  EXPECT_THROW_MSG(bad.Write("Sec", "1", "1"), Error, "Unable to write to " + missing.string());
  // The second kind of refusal: the parent exists, but a folder already stands at the path itself.
  // Reading it gives empty text, as for an absent file.
  const fs::path folder = dir_ / "folder";
  fs::create_directories(folder);
  EXPECT_THROW_MSG(IniFile(folder).Write("Sec", "1", "1"), Error,
                   "Unable to write to " + folder.string());
  EXPECT_EQ(IniFile(folder).Read("Sec", "1"), "");
  EXPECT_EQ(good.Read("Sec", "1"), "0,5");
  // Beside the store only its writers' lock file, and nothing for the refused writes.
  const fs::path lock = dir_ / "ridazoVI.ini.lock";
  for (const auto& entry : fs::directory_iterator(dir_))
    EXPECT_TRUE(entry.path() == path_ || entry.path() == folder || entry.path() == lock)
        << entry.path();
}

// Folder names beyond the system's narrow code page: the path reaches the system
// whole, and the message names it in UTF-8.
TEST_F(IniFileTest, AFolderWithACyrillicNameIsWrittenAndARefusalNamesItInUtf8) {
  const fs::path folder = dir_ / PathFromUtf8("Иван") / PathFromUtf8("Мирталь");
  fs::create_directories(folder);
  IniFile ini(folder / "ridazoVI.ini");
  ini.Write("Naz", "1", "пыль гипсовая");
  EXPECT_EQ(IniFile(folder / "ridazoVI.ini").Read("Naz", "1"), "пыль гипсовая");
  EXPECT_TRUE(fs::exists(folder / "ridazoVI.ini"));

  // The test folder's own name is plain ASCII.
  const std::string separator(1, static_cast<char>(fs::path::preferred_separator));
  // Only the last folder is missing here. The expected text uses the platform's own separator
  // because joining paths with the slash operator inserts that one.
  EXPECT_THROW_MSG(IniFile(folder / PathFromUtf8("нет") / "ridazoVI.ini").Write("Naz", "1", "x"),
                   Error,
                   "Unable to write to " + PathUtf8(dir_) + separator + "Иван" + separator +
                       "Мирталь" + separator + "нет" + separator + "ridazoVI.ini");
}

TEST_F(IniFileTest, AStoreThatCannotBeReadIsNotWrittenOver) {
#ifdef _WIN32
  GTEST_SKIP() << "links need a privilege on Windows";
#endif
  // A link to itself: there is something at the path, and it cannot be opened.
  fs::create_symlink(path_.filename(), path_);
  IniFile ini(path_);
  // The read looks just like that of an absent file. The write has to tell the two apart: taking
  // the link for an absent store would put a new file in its place.
  EXPECT_EQ(ini.Read("Sec", "1"), "");
  EXPECT_THROW_MSG(ini.Write("Sec", "1", "1"), Error, "Unable to write to " + path_.string());
  // is_symlink examines the link itself and does not follow it, so it works on a loop.
  EXPECT_TRUE(fs::is_symlink(path_));
}

TEST_F(IniFileTest, TwoHandlesSeeEachOthersWritesAtOnce) {
  IniFile a(path_);
  IniFile b(path_);
  a.Write("kon", "3", "0,1");
  // Neither handle may answer from contents it remembers: a write through one shows in the next
  // read through the other, in both directions.
  EXPECT_EQ(b.Read("kon", "3"), "0,1");
  b.Write("kon", "3", "0,2");
  EXPECT_EQ(a.Read("kon", "3"), "0,2");
  a.Release();
  EXPECT_EQ(b.Read("kon", "3"), "0,2");
}

TEST_F(IniFileTest, TheFirstOfTwoSectionsOrKeysCounts) {
  Put("[a]\r\n1=first\r\n1=second\r\n[A]\r\n1=third\r\n2=x\r\n");
  IniFile ini(path_);
  EXPECT_EQ(ini.Read("a", "1"), "first");
  // Key 2 stands only under the second header, [A], which is the same name without case. Sections
  // of one name are not merged, so the key is not found.
  EXPECT_EQ(ini.Read("a", "2"), "");
  ini.Write("a", "1", "new");
  EXPECT_EQ(Bytes(), "[a]\r\n1=new\r\n1=second\r\n[A]\r\n1=third\r\n2=x\r\n");
}

TEST_F(IniFileTest, ReadsAreCutTo2047CharactersAndAtANul) {
  // The NUL is added as a string of length one, because a literal converted to std::string would
  // end at it.
  Put("[x]\r\n1=" + std::string(3000, 'a') + "\r\n2=ab" + std::string(1, '\0') + "cd\r\n");
  IniFile ini(path_);
  EXPECT_EQ(ini.Read("x", "1"), std::string(2047, 'a'));
  EXPECT_EQ(ini.Read("x", "2"), "ab");
}

TEST_F(IniFileTest, LfOnlyFilesAndAMissingFinalLineEndAreRead) {
  Put("[x]\n1=a\n2=b");
  IniFile ini(path_);
  EXPECT_EQ(ini.Read("x", "1"), "a");
  EXPECT_EQ(ini.Read("x", "2"), "b");
  // The write gives every line CR LF, including the last one, which had no line end; without that
  // the new entry would run on from 2=b.
  ini.Write("x", "3", "c");
  EXPECT_EQ(Bytes(), "[x]\r\n1=a\r\n2=b\r\n3=c\r\n");
}

// Each entry with its line, so a reader can say where in the file a bad one stands.
TEST_F(IniFileTest, ReadAllGivesEverySectionInOrderWithTheLinesOfItsEntries) {
  Put("x=before any header\r\n[Plan]\r\nScale = 2\r\n; note\r\n\r\n[\xC8\xF1\xF2]\n"
      "\xC8\xEC\xFF=\xD6\xE5\xF5\r\n[plan]\r\nScale=3\r\n[Empty]");
  const std::vector<IniLinedSection> all = IniFile(path_).ReadAll();
  // Stops the test on a wrong count, since the checks below index into the list.
  ASSERT_EQ(all.size(), 4u);
  EXPECT_EQ(all[0].name, "Plan");
  EXPECT_EQ(all[0].line, 2u);
  ASSERT_EQ(all[0].entries.size(), 1u);
  EXPECT_EQ(all[0].entries[0].key, "Scale");
  EXPECT_EQ(all[0].entries[0].value, "2");
  EXPECT_EQ(all[0].entries[0].line, 3u);
  EXPECT_EQ(all[1].name, "Ист");
  ASSERT_EQ(all[1].entries.size(), 1u);
  EXPECT_EQ(all[1].entries[0].key, "Имя");
  EXPECT_EQ(all[1].entries[0].value, "Цех");
  EXPECT_EQ(all[1].entries[0].line, 7u);
  EXPECT_EQ(all[2].name, "plan");  // a name that comes again is there too
  EXPECT_EQ(all[2].entries[0].line, 9u);
  EXPECT_EQ(all[3].name, "Empty");
  EXPECT_TRUE(all[3].entries.empty());
  EXPECT_TRUE(IniFile(dir_ / "absent.ini").ReadAll().empty());
}

TEST(StorePaths, StoreAndSourceTableLieInTheProgramFolder) {
  // Has to come first: the two path functions take no argument and answer from the folder set
  // here.
  SetProgramFolder("/opt/mirtal");
  EXPECT_EQ(ResultsStorePath(), fs::path("/opt/mirtal/ridazoVI.ini"));
  EXPECT_EQ(SourceTablePath(), fs::path("/opt/mirtal/tivro.ini"));
}

}  // namespace
}  // namespace mirtal
