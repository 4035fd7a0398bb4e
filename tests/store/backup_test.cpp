// A backup of the result file holds every committed result and the whole
// journal, also while a writer keeps them only in its log (-wal); it is
// never written over the result file or its side files, and a backup killed
// half-way leaves nothing under its name. A writer's close leaves the file
// whole by itself, so that a copy of it alone holds everything.

#include "store/backup.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "records/result_records.h"
#include "store/indexed_file.h"
#include "support/temp_dir.h"

namespace burs::store {
namespace {

namespace fs = std::filesystem;
using test::TempDirTest;

SON result(long long no) {
  SON s;
  s.OGRNO.set_number(no);
  s.OGRADI = "AYSE";
  s.TOPLAM = static_cast<int>(no % 800);
  return s;
}

struct ResultFile : File<SON> {
  explicit ResultFile(const std::string& name = "Sonuc.tps") : File<SON>(result_file_kind()) { set_name(name); }
};

// One result and its journal entry, in one change (as an "EKLE" is made).
Status add_with_entry(ResultFile& f, long long no) {
  if (Status s = f.begin_change(); !s) return s;
  const SON r = result(no);
  Status s = f.add(r);
  if (s) s = f.journal().append("EKLE", std::to_string(no), "TOPLAM=" + std::to_string(no % 800), "");
  return f.end_change(s);
}

// What a result file `name` holds, read as the program reads it.
struct Held {
  Status opened;
  long long results = -1;
  ChainState journal;
};
Held held_in(const std::string& name) {
  Held h;
  ResultFile f(name);
  h.opened = f.open_for_reading();
  if (h.opened) {
    EXPECT_TRUE(f.count(h.results));
    EXPECT_TRUE(f.journal().check(h.journal));
  }
  return h;
}

std::string bytes_of(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(TempDirTest, ABackupBesideAWriterHoldsEveryCommittedResultAndTheWholeJournal) {
  ResultFile writer;
  ASSERT_TRUE(writer.create());
  ASSERT_TRUE(writer.open());
  for (long long no = 1; no <= 60; ++no) ASSERT_TRUE(add_with_entry(writer, no));
  ASSERT_TRUE(writer.commit());
  // What was committed is in the writer's log only: the file alone lacks it.
  ASSERT_GT(fs::file_size("Sonuc.tps-wal"), 0u);
  fs::create_directory("yalniz");
  fs::copy_file("Sonuc.tps", "yalniz/Sonuc.tps");
  EXPECT_LT(held_in("yalniz/Sonuc.tps").results, 60);
  // A change under way is not committed: the backup neither waits for it
  // nor takes it.
  ASSERT_TRUE(writer.begin_change());
  ASSERT_TRUE(writer.add(result(999)));

  BackupCopied copied;
  const Status s = back_up_result_file("Sonuc.tps", "Yedek.tps", copied);
  ASSERT_TRUE(s) << s.text();
  ASSERT_TRUE(writer.end_change(Status::ok()));
  EXPECT_EQ(copied.results, 60);
  EXPECT_EQ(copied.journal.entries, 60);
  EXPECT_TRUE(copied.journal.sound());

  // The backup is one file, its owner's only, and holds all of it.
  EXPECT_FALSE(fs::exists("Yedek.tps-wal"));
  EXPECT_EQ(fs::status("Yedek.tps").permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  fs::create_directory("geri");
  fs::copy_file("Yedek.tps", "geri/Sonuc.tps");
  ResultFile back("geri/Sonuc.tps");
  ASSERT_TRUE(back.open());  // put back, it opens for writing as the result file
  long long n = 0;
  ASSERT_TRUE(back.count(n));
  EXPECT_EQ(n, 60);
  for (long long no : {1LL, 30LL, 60LL}) {
    SON r = result(no);
    EXPECT_TRUE(back.get(NOKEY, r)) << no;
  }
  SON later = result(999);
  EXPECT_TRUE(back.get(NOKEY, later).is(Code::RecordNotFound));
  EXPECT_TRUE(back.journal().at_open().sound());
  EXPECT_EQ(back.journal().at_open().entries, 60);
}

// A backup never goes over the result file (by any name), its side files, a
// file the program holds, nor any file already there.
TEST_F(TempDirTest, ABackupIsRefusedWhereItWouldReplaceAFile) {
  {
    ResultFile f;
    ASSERT_TRUE(f.create());
    ASSERT_TRUE(f.open());
    for (long long no = 1; no <= 5; ++no) ASSERT_TRUE(add_with_entry(f, no));
  }
  BackupCopied earlier;
  ASSERT_TRUE(back_up_result_file("Sonuc.tps", "Eski yedek.tps", earlier));
  std::ofstream("not.txt") << "kalsın\n";
  fs::create_symlink("Sonuc.tps", "Bag.tps");
  fs::create_directory("alt");
  ResultFile writer;
  ASSERT_TRUE(writer.open());  // the program holds it, and keeps its side files

  struct Case {
    const char* target;
    const char* said;
  };
  const Case cases[] = {
      {"Sonuc.tps", "kendi yerine"},
      {"alt/../Sonuc.tps", "kendi yerine"},
      {"Bag.tps", "kendi yerine"},
      {"Sonuc.tps-wal", "yan dosyası"},
      {"Sonuc.tps-shm", "yan dosyası"},
      {"Sonuc.tps-journal", "yan dosyası"},
      {"Eski yedek.tps", "sonuç ya da sıralama dosyası var"},
      {"not.txt", "bu adda bir dosya var"},
      {"alt", "bu adda bir dosya var"},
  };
  const std::string before = bytes_of("Sonuc.tps");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    const std::string was = fs::is_regular_file(c.target) ? bytes_of(c.target) : "";
    BackupCopied copied;
    const Status s = back_up_result_file("Sonuc.tps", c.target, copied);
    ASSERT_FALSE(s);
    EXPECT_NE(s.text().find(c.said), std::string::npos) << s.text();
    EXPECT_EQ(s.file(), c.target);
    if (!was.empty()) {
      EXPECT_EQ(bytes_of(c.target), was);
    }
  }
  EXPECT_EQ(bytes_of("Sonuc.tps"), before);
  EXPECT_EQ(fs::read_symlink("Bag.tps"), "Sonuc.tps");
  long long n = 0;
  ASSERT_TRUE(writer.count(n));
  EXPECT_EQ(n, 5);
  EXPECT_TRUE(writer.add(result(6)));  // the writer goes on
}

// Killed after the copy was made and checked, before it took its name: the
// name stays free, and the next backup takes it.
TEST_F(TempDirTest, ABackupKilledHalfWayLeavesNothingUnderItsName) {
  {
    ResultFile f;
    ASSERT_TRUE(f.create());
    ASSERT_TRUE(f.open());
    for (long long no = 1; no <= 20; ++no) ASSERT_TRUE(add_with_entry(f, no));
  }
  const pid_t pid = ::fork();
  if (pid == 0) {
    // The copy is checked under its hidden temporary name.
    Environment env;
    env.after_check = [](const std::string& path) {
      if (fs::path(path).filename().string().front() == '.') ::kill(::getpid(), SIGKILL);
    };
    BackupCopied copied;
    ::_exit(back_up_result_file("Sonuc.tps", "Yedek.tps", copied, env) ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the backup was not killed in its check";
  EXPECT_FALSE(fs::exists(fs::symlink_status("Yedek.tps")));

  BackupCopied copied;
  const Status s = back_up_result_file("Sonuc.tps", "Yedek.tps", copied);
  ASSERT_TRUE(s) << s.text();
  const Held h = held_in("Yedek.tps");
  ASSERT_TRUE(h.opened) << h.opened.text();
  EXPECT_EQ(h.results, 20);
  EXPECT_EQ(h.journal.entries, 20);
}

// After a writer's close the file alone holds everything, also when a
// reader was still open at that moment (its close merges nothing).
TEST_F(TempDirTest, AfterAWritersCloseTheFileAloneHoldsEveryResultAndTheJournal) {
  for (const bool reader_open : {false, true}) {
    SCOPED_TRACE(reader_open ? "a reader open at the close" : "alone");
    std::error_code ec;
    fs::remove_all("kopya", ec);
    ResultFile writer;
    ASSERT_TRUE(writer.create());
    ASSERT_TRUE(writer.open());
    for (long long no = 1; no <= 40; ++no) ASSERT_TRUE(add_with_entry(writer, no));
    ASSERT_TRUE(writer.commit());
    ResultFile reader;
    if (reader_open) {
      ASSERT_TRUE(reader.open_for_reading());
    }
    writer.close();
    reader.close();
    fs::create_directory("kopya");
    fs::copy_file("Sonuc.tps", "kopya/Sonuc.tps");
    const Held h = held_in("kopya/Sonuc.tps");
    ASSERT_TRUE(h.opened) << h.opened.text();
    EXPECT_EQ(h.results, 40);
    EXPECT_EQ(h.journal.entries, 40);
    EXPECT_TRUE(h.journal.sound());
  }
}

}  // namespace
}  // namespace burs::store
