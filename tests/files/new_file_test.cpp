#include "files/new_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <set>
#include <string>

#include "support/temp_dir.h"

namespace burs::files {
namespace {

namespace fs = std::filesystem;
using test::read_file;
using test::TempDir;
using test::write_file;

// The names in `dir`, sorted.
std::string names_in(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  std::string out;
  for (const auto& n : names) out += n + " ";
  return out;
}

// The temporary file is hidden beside the final name and the owner's only;
// the final name changes only at the move, and a file that is never moved
// leaves nothing.
TEST(NewFile, HiddenBesideTheFinalNameUntilMoved) {
  TempDir dir;
  const std::string final_name = dir.file("SSONUC.tps");
  write_file(final_name, "eski");
  {
    NewFile f(final_name);
    ASSERT_EQ(f.error(), 0);
    EXPECT_EQ(fs::path(f.temp_name()).parent_path(), fs::path(dir.path()));
    EXPECT_EQ(fs::path(f.temp_name()).filename().string().rfind(".SSONUC.tps.", 0), 0u) << f.temp_name();
    struct stat st {};
    ASSERT_EQ(::stat(f.temp_name().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    write_file(f.temp_name(), "yeni");
    EXPECT_EQ(read_file(final_name), "eski");
  }
  EXPECT_EQ(names_in(dir.path()), "SSONUC.tps ");
  {
    NewFile f(final_name);
    write_file(f.temp_name(), "yeni");
    bool opened = false;
    EXPECT_EQ(f.sync(opened), 0);
    EXPECT_EQ(f.replace(), 0);
  }
  EXPECT_EQ(read_file(final_name), "yeni");
  EXPECT_EQ(names_in(dir.path()), "SSONUC.tps ");
}

// Where nothing may be replaced, a name taken meanwhile stays as it is.
TEST(NewFile, ReplacingNothingLeavesATakenName) {
  TempDir dir;
  const std::string final_name = dir.file("BILGI.TXT");
  NewFile f(final_name);
  write_file(f.temp_name(), "yeni");
  write_file(final_name, "başkasının");
  EXPECT_EQ(f.replace_nothing(), EEXIST);
  EXPECT_EQ(read_file(final_name), "başkasının");
  fs::remove(final_name);
  EXPECT_EQ(f.replace_nothing(), 0);
  EXPECT_EQ(read_file(final_name), "yeni");
  EXPECT_EQ(names_in(dir.path()), "BILGI.TXT ");
}

// A name too long for a hidden one is cut, never inside a letter.
TEST(NewFile, ALongNameIsCutBetweenLetters) {
  std::string long_name = "/d/";
  for (int i = 0; i < 130; ++i) long_name += "ğ";
  const std::string pattern = temp_pattern(long_name);
  const std::string base = fs::path(pattern).filename().string();
  EXPECT_LE(base.size(), 255u);
  EXPECT_EQ(base.substr(base.size() - 7), ".XXXXXX");
  const std::string kept = base.substr(1, base.size() - 8);
  EXPECT_EQ(kept.size() % 2, 0u) << "whole two-byte letters only";
}

}  // namespace
}  // namespace burs::files
