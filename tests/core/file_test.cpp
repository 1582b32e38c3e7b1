#include "core/file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/temporary_store.h"

namespace mirtal {
namespace {

std::string Contents(std::FILE* file) {
  std::string bytes;
  char chunk[256];
  for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;) bytes.append(chunk, n);
  return bytes;
}

// A name that no ANSI code page holds (Cyrillic and Greek together, and a character
// beyond UTF-16's first plane), and bytes that a text mode would change or end at.
TEST(OpenToRead, OpensAFileByItsUnicodeNameAndReadsItsBytesAsTheyAre) {
  const test::TemporaryStore folder;
  const std::string name = "карта Ω \xF0\x9D\x84\x9E.bin";
  const std::filesystem::path path = folder.Folder() / PathFromUtf8(name);
  const std::string bytes("\r\n\x1A\x00\xFF\n", 6);
  std::ofstream(path, std::ios::binary) << bytes;
  EXPECT_EQ(PathUtf8(path.filename()), name);
  const File file = OpenToRead(path);
  ASSERT_TRUE(file);
  EXPECT_EQ(FileSize(file.get()), 6);
  EXPECT_EQ(Contents(file.get()), bytes);
}

TEST(OpenToRead, GivesNothingForAMissingFileOrAFolder) {
  const test::TemporaryStore folder;
  std::filesystem::create_directory(folder.Folder() / "folder.bmp");
  EXPECT_FALSE(OpenToRead(folder.Folder() / "none.bmp"));
  EXPECT_FALSE(OpenToRead(folder.Folder() / "folder.bmp"));
}

}  // namespace
}  // namespace mirtal
