#include "files/new_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <set>
#include <string>

#include "files/stop_signal.h"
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

// What a killed run left beside its final names goes at the next start:
// only this program's own hidden temporary names, as the user's plain
// files; everything else in the folder stays.
TEST(NewFile, LeftoverTemporaryFilesOfThisProgramAreRemoved) {
  TempDir dir;
  struct Entry {
    const char* name;
    enum { File, Dir, FullDir, Link, HardLink } kind;
    mode_t mode;
    bool removed;
  } entries[] = {
      {".BILGI.TXT.a1B2c3", Entry::File, 0600, true},
      {".GENEL DOKUM 2027.xlsx.ZZZZZZ", Entry::File, 0600, true},
      {".SSONUCS.TXT.k9L8m7", Entry::File, 0660, true},        // made in a group's folder
      {".BILGI.TXT.a1B2c", Entry::File, 0600, false},          // five letters
      {".BILGI.TXT.a1B2c_", Entry::File, 0600, false},         // not a letter
      {".Sonuc.tps.a1B2c3-journal", Entry::File, 0600, true},  // beside a store written anew
      {".BILGI.TXT.a1B2c3-old", Entry::File, 0600, false},
      {"BILGI.TXT.a1B2c3", Entry::File, 0600, false},      // not hidden
      {".profile.abc123", Entry::File, 0644, false},       // not made by mkstemp
      {"..f.xlsx.abcdef.Q1w2E3", Entry::Dir, 0700, true},  // a scratch folder, empty
      {".f.xlsx.abcdef", Entry::Dir, 0755, false},
      {".g.xlsx.abcdef", Entry::FullDir, 0700, false},  // something in it
      {".l.xlsx.abcdef", Entry::Link, 0600, false},
      {".h.xlsx.abcdef", Entry::HardLink, 0600, false},  // a second name elsewhere
      {"Sonuc.tps", Entry::File, 0600, false},
  };
  for (const Entry& e : entries) {
    const std::string path = dir.file(e.name);
    switch (e.kind) {
      case Entry::File:
      case Entry::HardLink:
        write_file(path, "yarım");
        ASSERT_EQ(::chmod(path.c_str(), e.mode), 0);
        if (e.kind == Entry::HardLink) {
          ASSERT_EQ(::link(path.c_str(), dir.file("kopya").c_str()), 0);
        }
        break;
      case Entry::Dir:
      case Entry::FullDir:
        fs::create_directory(path);
        ASSERT_EQ(::chmod(path.c_str(), e.mode), 0);
        if (e.kind == Entry::FullDir) write_file(path + "/x", "x");
        break;
      case Entry::Link:
        fs::create_symlink("Sonuc.tps", path);
        break;
    }
  }
  // Nothing goes while a writer has a temporary file open in the folder.
  {
    NewFile writing(dir.file("SSONUC.tps"));
    ASSERT_EQ(writing.error(), 0);
    EXPECT_EQ(remove_leftover_temporaries(dir.path()), 0);
    EXPECT_TRUE(fs::exists(writing.temp_name()));
    EXPECT_TRUE(fs::exists(dir.file(".BILGI.TXT.a1B2c3")));
  }
  EXPECT_EQ(remove_leftover_temporaries(dir.path()), 5);
  for (const Entry& e : entries) {
    EXPECT_EQ(fs::exists(fs::symlink_status(dir.file(e.name))), !e.removed) << e.name;
  }
  // Another user's file of the same name stays.
  if (::geteuid() == 0) {
    const std::string theirs = dir.file(".BILGI.TXT.q1w2e3");
    write_file(theirs, "başkasının");
    ASSERT_EQ(::chmod(theirs.c_str(), 0600), 0);
    ASSERT_EQ(::chown(theirs.c_str(), 65534, 65534), 0);
    EXPECT_EQ(remove_leftover_temporaries(dir.path()), 0);
    EXPECT_TRUE(fs::exists(theirs));
  }
}

// The child of the death test: exits with a number of its own where the
// program fails, or dies of the second signal.
void signalled_child(const std::string& dir, const std::string& final_name) {
  catch_stop_signals();
  NewFile f(final_name);
  write_file(f.temp_name(), "yarım");
  if (stop_signal() != 0) _exit(10);
  std::raise(SIGTERM);
  if (stop_signal() != SIGTERM) _exit(11);
  char byte = 0;
  if (::read(stop_signal_fd(), &byte, 1) != 1) _exit(12);  // the event loop is woken
  if (f.replace() != EINTR || read_file(final_name) != "eski") _exit(13);
  f.discard();
  if (names_in(dir) != "BILGI.TXT ") _exit(14);
  std::raise(SIGINT);
  _exit(15);
}

// After a stop signal nothing takes its final name, the program goes on to
// its next record, and a second stop signal ends it at once.
TEST(StopSignalDeathTest, NoFileIsMovedIntoPlaceAndASecondSignalEnds) {
  TempDir dir;
  const std::string final_name = dir.file("BILGI.TXT");
  write_file(final_name, "eski");
  EXPECT_EXIT(signalled_child(dir.path(), final_name), ::testing::KilledBySignal(SIGINT), "");
  EXPECT_EQ(read_file(final_name), "eski");
}

}  // namespace
}  // namespace burs::files
