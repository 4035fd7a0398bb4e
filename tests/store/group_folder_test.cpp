// Files in a folder set up for a group (setgid and group-writable) are the
// group's too, so that a colleague's account opens and writes them; in every
// other folder they stay their owner's alone.

#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "records/result_records.h"
#include "store/backup.h"
#include "store/indexed_file.h"
#include "store/replacement.h"
#include "store/text_writer.h"
#include "support/temp_dir.h"

namespace burs::store {
namespace {

using test::TempDirTest;

SON result(long long no, int total) {
  SON s;
  s.OGRNO.set_number(no);
  s.OGRADI = "AYSE";
  s.TOPLAM = total;
  return s;
}

mode_t mode_of(const std::string& name) {
  struct stat st {};
  if (::stat(name.c_str(), &st) != 0) return 07777;
  return st.st_mode & 07777;
}

// The result file and its side files, a ranking file, a text file, a file
// written anew and a backup, made in a folder of each kind under umask 007.
TEST_F(TempDirTest, FilesAreTheGroupsOnlyInAFolderSetUpForIt) {
  const struct {
    const char* what;
    mode_t folder;
    mode_t files;
  } cases[] = {
      {"setgid and group-writable", 02770, 0660},
      {"group-writable without setgid", 0770, 0600},
      {"setgid, the group may only read", 02750, 0600},
      {"the owner's alone", 0700, 0600},
  };
  const mode_t saved = ::umask(007);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string dir = dir_ + "/d" + std::to_string(c.folder);
    ASSERT_EQ(::mkdir(dir.c_str(), 0700), 0);
    ASSERT_EQ(::chmod(dir.c_str(), c.folder), 0);
    const std::string results = dir + "/Sonuc.tps";
    {
      File<SON> f(result_file_kind());
      f.set_name(results);
      ASSERT_TRUE(f.create());
      ASSERT_TRUE(f.open());
      ASSERT_TRUE(f.add(result(1, 10)));
      for (const std::string& name : {results, results + "-wal", results + "-shm"}) {
        EXPECT_EQ(mode_of(name), c.files) << name;
      }
      BackupCopied copied;
      ASSERT_TRUE(back_up_result_file(results, dir + "/yedek.tps", copied));
      EXPECT_EQ(mode_of(dir + "/yedek.tps"), c.files);
    }
    File<RAP> ranking(ranking_file_kind());
    ranking.set_name(dir + "/SSONUC.tps");
    ASSERT_TRUE(ranking.create());
    EXPECT_EQ(mode_of(dir + "/SSONUC.tps"), c.files);

    TextWriter text;
    text.set_name(dir + "/SSONUCS.TXT");
    ASSERT_TRUE(text.create());
    EXPECT_EQ(mode_of(dir + "/SSONUCS.TXT"), c.files);

    Replacement out(dir + "/BILGI.TXT");
    ASSERT_TRUE(out.status());
    ASSERT_TRUE(out.commit());
    EXPECT_EQ(mode_of(dir + "/BILGI.TXT"), c.files);
  }
  ::umask(saved);
}

// A second account of the folder's group opens the results the first one
// made and stores its own. Root makes the files, and a child that has become
// nobody of the group nogroup writes them.
TEST_F(TempDirTest, ASecondAccountOfTheGroupWritesTheResults) {
  const passwd* nobody = ::getpwnam("nobody");
  const group* nogroup = ::getgrnam("nogroup");
  if (::geteuid() != 0 || !nobody || !nogroup) GTEST_SKIP() << "needs root and the account nobody:nogroup";
  const mode_t saved = ::umask(022);
  ASSERT_EQ(::chmod(dir_.c_str(), 0755), 0);
  const std::string dir = dir_ + "/ortak";
  ASSERT_EQ(::mkdir(dir.c_str(), 0700), 0);
  ASSERT_EQ(::chown(dir.c_str(), 0, nogroup->gr_gid), 0);
  ASSERT_EQ(::chmod(dir.c_str(), 02770), 0);
  const std::string results = dir + "/Sonuc.tps";
  {
    File<SON> f(result_file_kind());
    f.set_name(results);
    ASSERT_TRUE(f.create());
    ASSERT_TRUE(f.open());
    ASSERT_TRUE(f.add(result(1, 10)));
  }
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::setgroups(0, nullptr) != 0 || ::setgid(nogroup->gr_gid) != 0 || ::setuid(nobody->pw_uid) != 0) ::_exit(3);
    File<SON> f(result_file_kind());
    f.set_name(results);
    if (!f.open()) ::_exit(1);
    if (!f.add(result(2, 20))) ::_exit(2);
    f.close();
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ::umask(saved);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: not opened, 2: not written, 3: could not become nobody";
  File<SON> f(result_file_kind());
  f.set_name(results);
  ASSERT_TRUE(f.open_for_reading());
  long long n = 0;
  ASSERT_TRUE(f.count(n));
  EXPECT_EQ(n, 2);
}

}  // namespace
}  // namespace burs::store
