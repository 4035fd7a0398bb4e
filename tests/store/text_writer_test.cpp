#include "store/text_writer.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "store/replacement.h"
#include "support/temp_dir.h"

namespace burs::store {
namespace {

using test::TempDirTest;

TEST_F(TempDirTest, TextWriterAppendsLinesWithCrLf) {
  TextWriter w;
  w.set_name("A.TXT");
  EXPECT_TRUE(w.open().is(Code::FileNotFound));
  EXPECT_TRUE(w.append("x").is(Code::NotOpen));
  ASSERT_TRUE(w.create());
  ASSERT_TRUE(w.open());
  ASSERT_TRUE(w.append("\xDE\xDD  "));  // Windows-1254 bytes and trailing blanks kept
  ASSERT_TRUE(w.close());
  ASSERT_TRUE(w.open());  // opening again appends
  ASSERT_TRUE(w.append("b"));
  ASSERT_TRUE(w.close());
  const std::string all = test::read_file("A.TXT");
  EXPECT_EQ(all, "\xDE\xDD  \r\nb\r\n");
  ASSERT_TRUE(w.create());  // create empties it
  EXPECT_EQ(std::filesystem::file_size("A.TXT"), 0u);
}

// On a full disk the lines wait in the buffer; the close, where they reach
// the disk, must fail.
TEST_F(TempDirTest, TextWriterReportsAFailedCloseOnAFullDisk) {
  std::filesystem::create_symlink("/dev/full", "FULL.TXT");
  TextWriter w;
  w.set_name("FULL.TXT");
  ASSERT_TRUE(w.open());
  ASSERT_TRUE(w.append("a line that stays in the buffer"));
  const Status s = w.close();
  EXPECT_TRUE(s.is(Code::Io));
  EXPECT_NE(s.text().find("Dosyaya yazılamadı"), std::string::npos) << s.text();
  EXPECT_FALSE(w.is_open());
}

TEST_F(TempDirTest, NewFilesAreTheirOwnersOnly) {
  TextWriter w;
  w.set_name("NEW.TXT");
  ASSERT_TRUE(w.create());
  Replacement r("OUT.TXT");
  ASSERT_TRUE(r.status());
  for (const std::string& name : {std::string("NEW.TXT"), r.temp_name()}) {
    const auto perms = std::filesystem::status(name).permissions();
    EXPECT_EQ(perms & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write)
        << name;
  }
}

// The new file appears under the final name only when committed; until then,
// or when the run gives up, the earlier file stays as it was.
TEST_F(TempDirTest, ReplacementMovesACompleteFileIntoPlace) {
  test::write_file("OUT.TXT", "earlier\r\n");
  {
    Replacement r("OUT.TXT");
    ASSERT_TRUE(r.status());
    EXPECT_NE(r.temp_name(), "OUT.TXT");
    test::write_file(r.temp_name(), "half");
  }  // given up: the temporary file goes, the earlier file stays
  EXPECT_EQ(test::read_file("OUT.TXT"), "earlier\r\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), std::filesystem::directory_iterator()), 1);

  Replacement r("OUT.TXT");
  ASSERT_TRUE(r.status());
  test::write_file(r.temp_name(), "complete\r\n");
  ASSERT_TRUE(r.commit());
  EXPECT_EQ(test::read_file("OUT.TXT"), "complete\r\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), std::filesystem::directory_iterator()), 1);
}

TEST(Replacement, AnUnwritableDirectoryIsReported) {
  Replacement r("/proc/no-such-dir/OUT.TXT");
  EXPECT_TRUE(r.status().is(Code::Io));
  EXPECT_TRUE(r.commit().is(Code::Io));
}

}  // namespace
}  // namespace burs::store
