#include "store/text_writer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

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
  TextWriter w;
  w.set_name("/dev/full");
  ASSERT_TRUE(w.open());
  ASSERT_TRUE(w.append("a line that stays in the buffer"));
  const Status s = w.close();
  EXPECT_TRUE(s.is(Code::Io));
  EXPECT_NE(s.text().find("Dosyaya yazılamadı"), std::string::npos) << s.text();
  EXPECT_FALSE(w.is_open());
}

// Control characters from applicants' texts never break a line: every
// record stays one line of its full width.
TEST_F(TempDirTest, ControlCharactersInALineBecomeBlanks) {
  TextWriter w;
  w.set_name("A.TXT");
  ASSERT_TRUE(w.create());
  ASSERT_TRUE(w.open());
  const std::string line = std::string("Ad\r\nSoyad\tX") + '\0' + "\x1B\x7F\xDE";
  ASSERT_TRUE(w.append(line));
  ASSERT_TRUE(w.close());
  EXPECT_EQ(test::read_file("A.TXT"), std::string("Ad  Soyad X   \xDE\r\n"));
}

// An output holding applicants' data is never written through a link into
// a file elsewhere, and a file it appends to is made its owner's only.
TEST_F(TempDirTest, ALinkIsNotFollowedAndAnAppendedFileBecomesPrivate) {
  std::filesystem::create_directory("elsewhere");
  {
    std::FILE* f = std::fopen("elsewhere/open.txt", "w");
    ASSERT_NE(f, nullptr);
    std::fputs("kept\r\n", f);
    std::fclose(f);
  }
  ::chmod("elsewhere/open.txt", 0644);
  std::filesystem::create_symlink("elsewhere/open.txt", "LINK.TXT");
  TextWriter w;
  w.set_name("LINK.TXT");
  for (const bool create : {false, true}) {
    const Status s = create ? w.create() : w.open();
    EXPECT_FALSE(s) << create;
    EXPECT_NE(s.text().find("bağlantı"), std::string::npos) << s.text();
  }
  EXPECT_EQ(test::read_file("elsewhere/open.txt"), "kept\r\n");
  EXPECT_EQ(std::filesystem::status("elsewhere/open.txt").permissions() & std::filesystem::perms::all,
            static_cast<std::filesystem::perms>(0644));

  std::filesystem::copy_file("elsewhere/open.txt", "OPEN.TXT");
  ::chmod("OPEN.TXT", 0644);
  w.set_name("OPEN.TXT");
  ASSERT_TRUE(w.open());
  ASSERT_TRUE(w.append("b"));
  ASSERT_TRUE(w.close());
  EXPECT_EQ(test::read_file("OPEN.TXT"), "kept\r\nb\r\n");
  EXPECT_EQ(std::filesystem::status("OPEN.TXT").permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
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
