// The result file under crashes, other programs and file permissions: created
// whole or not at all, refused when it cannot be written, read beside a
// writer without holding it up, and readable by its owner only.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "records/result_records.h"
#include "store/file_check.h"
#include "store/indexed_file.h"
#include "support/temp_dir.h"

namespace burs::store {
namespace {

namespace fs = std::filesystem;
using test::TempDirTest;

SON result(long long no, int total) {
  SON s;
  s.OGRNO.set_number(no);
  s.OGRADI = "AYSE";
  s.TOPLAM = total;
  return s;
}

// "Sonuc.tps" in the current directory.
struct ResultFile : File<SON> {
  explicit ResultFile(Environment env = {}) : File<SON>(result_file_kind(), std::move(env)) { set_name("Sonuc.tps"); }
};

// A creation killed at any moment leaves either no file or a complete one:
// the next run never finds a file it calls foreign.
TEST_F(TempDirTest, ACreationKilledAtAnyMomentLeavesNoFileOrAWholeOne) {
  int finished = 0;
  for (int delay_us = 0; delay_us < 40000 && finished < 3; delay_us += 250) {
    std::error_code ec;
    fs::remove("Sonuc.tps", ec);
    const pid_t pid = ::fork();
    if (pid == 0) {
      ResultFile f;
      ::_exit(f.create() ? 0 : 1);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(delay_us));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFEXITED(status)) ++finished;

    ResultFile f;
    const Status s = f.open();
    ASSERT_TRUE(s || s.is(Code::FileNotFound)) << "killed after " << delay_us << " us: " << s.text();
    f.close();
    // Whatever the kill left, a new file can be made and used.
    ASSERT_TRUE(f.create()) << delay_us;
    ASSERT_TRUE(f.open()) << delay_us;
    ASSERT_TRUE(f.add(result(1, 10)));
  }
  EXPECT_GT(finished, 0) << "the creation never ran to its end";
}

TEST_F(TempDirTest, NewStoreFilesAreTheirOwnersOnly) {
  ResultFile f;
  ::umask(022);
  ASSERT_TRUE(f.create());
  ASSERT_TRUE(f.open());
  ASSERT_TRUE(f.add(result(1, 10)));
  for (const char* name : {"Sonuc.tps", "Sonuc.tps-wal", "Sonuc.tps-shm"}) {
    ASSERT_TRUE(fs::exists(name)) << name;
    EXPECT_EQ(fs::status(name).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write) << name;
  }
}

// A file that cannot be written is refused at the open with one message,
// not accepted and then failing at every add.
TEST_F(TempDirTest, AFileThatCannotBeWrittenIsRefusedAtTheOpen) {
  {
    ResultFile f;
    ASSERT_TRUE(f.create());
  }
  ASSERT_EQ(::chmod("Sonuc.tps", 0644), 0);
  ASSERT_EQ(::chmod(".", 0755), 0);
  // Root writes whatever the permissions say: the open is tried by a user
  // who may only read the file.
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
    if (::geteuid() != 0) ::chmod("Sonuc.tps", 0444);
    ResultFile f;
    const Status s = f.open();
    if (s) ::_exit(1);
    ::_exit(s.is(Code::Io) && s.text().find("yazılamıyor") != std::string::npos ? 0 : 2);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: opened, 2: another failure, 3: no user to try as";
}

// The whole check of a file, as the batch tool's verify makes it.
Status whole_check(IndexedFile& f, long long* damaged = nullptr) {
  WholeCheck found;
  const Status s = check_whole(f, found, {});
  if (damaged) *damaged = found.damaged;
  return s;
}

// Every record read on the number key, as the listings read them: the
// status that ended the pass.
Status read_all(ResultFile& f) {
  SON r;
  if (Status s = f.set(NOKEY, r); !s) return s;
  Status s;
  while ((s = f.next(r))) {
  }
  return s;
}

// A file damaged where the open does not look (a page of the records) opens
// in the time an open takes at any size, but is never read half: the pass
// over its records fails, and the whole check finds it, leaving it as it
// is; also when the damage comes after the file was found sound by an
// earlier open, in place and leaving its size as it was, and when an
// earlier version's seal lies beside it.
TEST_F(TempDirTest, ADamagedFileIsRefusedWhenReadAndByTheWholeCheckAndLeftAsItIs) {
  for (const bool after_a_reader : {false, true}) {
    SCOPED_TRACE(after_a_reader);
    {
      ResultFile f;
      ASSERT_TRUE(f.create());
      ASSERT_TRUE(f.open());
      for (int i = 1; i <= 400; ++i) ASSERT_TRUE(f.add(result(i, i)));
    }
    if (after_a_reader) {
      ResultFile reader;
      ASSERT_TRUE(reader.open_for_reading());
    }
    std::string bytes = test::read_file("Sonuc.tps");
    ASSERT_GT(bytes.size(), 8u * 4096);
    // The cell pointers of the last page point past its end.
    const std::size_t last = bytes.size() - 4096;
    for (std::size_t i = last + 8; i < last + 40; ++i) bytes[i] = '\xFF';
    {
      std::fstream out("Sonuc.tps", std::ios::in | std::ios::out | std::ios::binary);
      out.seekp(static_cast<std::streamoff>(last));
      out.write(bytes.data() + last, 4096);
    }
    {
      // The seal an earlier version wrote for a file it had found sound:
      // the file as it is now, which it would have trusted unchecked.
      struct stat st {};
      ASSERT_EQ(::stat("Sonuc.tps", &st), 0);
      std::FILE* seal = std::fopen("Sonuc.tps-checked", "w");
      ASSERT_NE(seal, nullptr);
      std::fprintf(seal, "%llu %llu %lld %lld.%09ld %lld.%09ld\n", static_cast<unsigned long long>(st.st_dev),
                   static_cast<unsigned long long>(st.st_ino), static_cast<long long>(st.st_size),
                   static_cast<long long>(st.st_mtim.tv_sec), st.st_mtim.tv_nsec,
                   static_cast<long long>(st.st_ctim.tv_sec), st.st_ctim.tv_nsec);
      std::fclose(seal);
    }

    {
      ResultFile reader;
      ASSERT_TRUE(reader.open_for_reading());
      const Status read = read_all(reader);
      EXPECT_FALSE(read.is_ok() || read.is(Code::NoRecord)) << read.text();
      const Status whole = whole_check(reader);
      EXPECT_TRUE(whole.is(Code::NotOurs)) << whole.text();
      EXPECT_EQ(whole.text(), "Dosya bu programın dosyası değil ya da bozuk");
    }
    EXPECT_EQ(test::read_file("Sonuc.tps"), bytes);
    fs::remove("Sonuc.tps");
  }
}

// The last page's cell pointers made to point past its end, in place: the
// whole-file check finds it, nothing else does.
void damage_last_page(const std::string& name) {
  std::string bytes = test::read_file(name);
  ASSERT_GT(bytes.size(), 8u * 4096);
  const std::size_t last = bytes.size() - 4096;
  for (std::size_t i = last + 8; i < last + 40; ++i) bytes[i] = '\xFF';
  std::fstream out(name, std::ios::in | std::ios::out | std::ios::binary);
  out.seekp(static_cast<std::streamoff>(last));
  out.write(bytes.data() + last, 4096);
}

void fill_and_close(int n) {
  ResultFile f;
  ASSERT_TRUE(f.create());
  ASSERT_TRUE(f.open());
  for (int i = 1; i <= n; ++i) ASSERT_TRUE(f.add(result(i, i)));
}

// Damage that lands just after an open, or while a writer holds the file,
// is found by the next whole check: no check trusts an earlier one.
TEST_F(TempDirTest, DamageAfterAnOpenOrUnderAWriterIsFoundByTheNextWholeCheck) {
  fill_and_close(400);
  {
    ResultFile reader{Environment{.after_check = [](const std::string& path) { damage_last_page(path); }}};
    const Status s = reader.open_for_reading();
    ASSERT_TRUE(s) << s.text();
  }
  {
    ResultFile again;
    ASSERT_TRUE(again.open_for_reading());
    const Status s = whole_check(again);
    EXPECT_TRUE(s.is(Code::NotOurs)) << "damage after the open passed for sound: " << s.text();
  }
  fs::remove("Sonuc.tps");

  fill_and_close(400);
  {
    ResultFile writer;
    ASSERT_TRUE(writer.open());
    ASSERT_TRUE(whole_check(writer));
    damage_last_page("Sonuc.tps");
  }  // a clean close
  ResultFile after;
  ASSERT_TRUE(after.open_for_reading());
  const Status s = whole_check(after);
  EXPECT_TRUE(s.is(Code::NotOurs)) << "damage under a writer passed for sound: " << s.text();
}

// A working directory on a network share: a result file there is neither
// created nor opened for writing (said so, naming the share's kind), while
// reading it goes on; a local file system is written as before.
TEST_F(TempDirTest, AFileOnANetworkShareIsReadButNeverWritten) {
  fill_and_close(10);
  struct Case {
    long type;
    const char* shown;  // nullptr: a local file system
  };
  const Case cases[] = {{0x6969, "NFS"}, {0xFF534D42, "SMB"}, {0xFE534D42, "SMB"},
                        {0x517B, "SMB"}, {0xEF53, nullptr},   {0x01021994, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    const Environment on_share{.file_system = [&](const std::string&) { return c.type; }};
    ResultFile writer{on_share};
    const Status w = writer.open();
    ResultFile fresh{on_share};
    fresh.set_name("Yeni.tps");
    const Status made = fresh.create();
    ResultFile reader{on_share};
    const Status r = reader.open_for_reading();
    EXPECT_TRUE(r) << r.text();
    if (c.shown) {
      EXPECT_TRUE(w.is(Code::Io));
      EXPECT_NE(w.text().find(std::string("ağ paylaşımında (") + c.shown + ")"), std::string::npos) << w.text();
      EXPECT_EQ(w.file(), "Sonuc.tps");
      EXPECT_FALSE(made);
      EXPECT_FALSE(fs::exists("Yeni.tps"));
    } else {
      EXPECT_TRUE(w) << w.text();
      EXPECT_TRUE(made) << made.text();
      fs::remove("Yeni.tps");
    }
  }
}

// A reader opens beside the writer, sees one state throughout, and the
// writer's adds and commits go on meanwhile; a second writer stays refused.
TEST_F(TempDirTest, AReaderReadsOneStateBesideTheWriterAndNeverHoldsItUp) {
  ResultFile writer;
  ASSERT_TRUE(writer.create());
  ASSERT_TRUE(writer.open());
  for (int i = 1; i <= 30; ++i) ASSERT_TRUE(writer.add(result(i, i)));
  ASSERT_TRUE(writer.commit());

  ResultFile reader;
  ASSERT_TRUE(reader.open_for_reading());
  SON r;
  ASSERT_TRUE(reader.set(NOKEY, r));
  ASSERT_TRUE(reader.next(r));
  EXPECT_EQ(r.OGRNO.number(), 1);

  for (int i = 31; i <= 2000; ++i) {
    ASSERT_TRUE(writer.add(result(i, i)));
    if (i % 20 == 0) {
      ASSERT_TRUE(writer.commit()) << i;
    }
  }
  ASSERT_TRUE(writer.commit());
  int seen = 1;
  Status s;
  while ((s = reader.next(r))) ++seen;
  EXPECT_TRUE(s.is(Code::NoRecord)) << s.text();
  EXPECT_EQ(seen, 30) << "the reader's state is the one it opened on";
  long long n = 0;
  ASSERT_TRUE(reader.count(n));
  EXPECT_EQ(n, 30);
  EXPECT_TRUE(reader.add(result(9999, 1)).is(Code::Io));

  ResultFile second;
  EXPECT_TRUE(second.open().is(Code::InUse));

  reader.close();
  ASSERT_TRUE(reader.open_for_reading());
  ASSERT_TRUE(reader.count(n));
  EXPECT_EQ(n, 2000);
}

}  // namespace
}  // namespace burs::store
