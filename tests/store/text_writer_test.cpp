#include "store/text_writer.h"

#include <gtest/gtest.h>

#include <filesystem>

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

}  // namespace
}  // namespace burs::store
