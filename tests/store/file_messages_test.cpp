// What the store says when the system refuses it: the reason in Turkish and
// the thing it concerns, not SQLite's words that read as damage ("disk I/O
// error", "unable to open database file", "file is not a database").

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "records/result_records.h"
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

struct ResultFile : File<SON> {
  ResultFile() : File<SON>(result_file_kind()) { set_name("Sonuc.tps"); }
};

// A closed result file with a few results, no side file beside it.
void make_result_file() {
  ResultFile f;
  ASSERT_TRUE(f.create());
  ASSERT_TRUE(f.open());
  for (int i = 1; i <= 20; ++i) ASSERT_TRUE(f.add(result(i, i)));
  f.close();
  ASSERT_FALSE(fs::exists("Sonuc.tps-wal"));
}

bool has(const Status& s, const std::string& part) { return s.text().find(part) != std::string::npos; }

// Neither of SQLite's own texts nor the system's English one alone.
void expect_no_english(const Status& s) {
  for (const char* english : {"disk I/O error", "unable to open database file", "Too many open files:"})
    EXPECT_FALSE(has(s, english)) << s.text();
}

// A file this user may not read, or in a folder it may not enter, is a
// matter of permission, named as such with the folder; not a file of
// another program, nor one that is not there.
TEST_F(TempDirTest, AFileThatMayNotBeReadIsSaidToBeAPermissionWithItsFolder) {
  make_result_file();
  const std::string folder = fs::current_path().string();
  struct Case {
    const char* what;
    mode_t file, dir;
  };
  for (const Case c : {Case{"the file", 0, 0755}, Case{"the folder", 0600, 0}}) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(::chmod("Sonuc.tps", c.file), 0);
    ASSERT_EQ(::chmod(folder.c_str(), c.dir), 0);
    // Root reads whatever the permissions say: the opens are tried by a
    // user the permission concerns.
    int pipe_fds[2];
    ASSERT_EQ(::pipe(pipe_fds), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
      if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
      std::string out;
      ResultFile writer;
      const Status w = writer.open();
      ResultFile reader;
      const Status r = reader.open_for_reading();
      for (const Status& s : {w, r}) out += (s ? std::string("opened") : s.text()) + "\n";
      (void)!::write(pipe_fds[1], out.data(), out.size());
      ::_exit(0);
    }
    ::close(pipe_fds[1]);
    std::string got;
    char buf[4096];
    for (ssize_t n; (n = ::read(pipe_fds[0], buf, sizeof buf)) > 0;) got.append(buf, static_cast<std::size_t>(n));
    ::close(pipe_fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::chmod(folder.c_str(), 0700);
    ::chmod("Sonuc.tps", 0600);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0) << "no user to try as";
    const std::size_t line = got.find('\n');
    ASSERT_NE(line, std::string::npos) << got;
    for (const std::string& text : {got.substr(0, line), got.substr(line + 1)}) {
      EXPECT_NE(text.find("okuma izni yok"), std::string::npos) << text;
      EXPECT_NE(text.find(folder), std::string::npos) << text;
      EXPECT_EQ(text.find("programın dosyası değil"), std::string::npos) << text;
      EXPECT_EQ(text.find("bulunamadı"), std::string::npos) << text;
    }
  }
}

// A link or a directory standing at a side file's name is named and the
// file refused, by both opens; what the link points at is left alone.
TEST_F(TempDirTest, ALinkAtASideFileIsNamedAndTheFileRefused) {
  make_result_file();
  fs::create_directory("elsewhere");
  struct Case {
    const char* side;
    bool link;
    const char* said;
  };
  for (const Case c : {Case{"Sonuc.tps-wal", true, "sembolik bağlantı"},
                       Case{"Sonuc.tps-shm", true, "sembolik bağlantı"}, Case{"Sonuc.tps-wal", false, "dizin"}}) {
    SCOPED_TRACE(c.side);
    if (c.link) {
      fs::create_symlink("elsewhere/target", c.side);
    } else {
      fs::create_directory(c.side);
    }
    ResultFile writer;
    ResultFile reader;
    for (const Status& s : {writer.open(), reader.open_for_reading()}) {
      ASSERT_FALSE(s);
      EXPECT_TRUE(s.is(Code::Io));
      EXPECT_TRUE(has(s, std::string("\"") + c.side + "\" bir " + c.said)) << s.text();
      expect_no_english(s);
    }
    EXPECT_FALSE(fs::exists("elsewhere/target"));
    fs::remove(c.side);
    // Once the name is free the file opens as ever.
    EXPECT_TRUE(writer.open());
  }
}

// Keeps every file this process writes below `bytes` while it lives, as a
// full disk would: writes past it fail (the signal that would stop the
// process is ignored meanwhile).
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    old_handler_ = ::signal(SIGXFSZ, SIG_IGN);
    rlimit l = saved_;
    l.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &l);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    ::signal(SIGXFSZ, old_handler_);
  }

 private:
  rlimit saved_{};
  sighandler_t old_handler_;
};

// A reader that cannot write the side files through which it reads (the
// disk full) says so, and that the file is sound; afterwards it reads.
TEST_F(TempDirTest, AReaderOnAFullDiskSaysItCannotWriteTheSideFilesNotThatTheFileIsDamaged) {
  make_result_file();
  Status s;
  {
    FileSizeLimit full(0);
    ResultFile reader;
    s = reader.open_for_reading();
  }
  ASSERT_FALSE(s);
  EXPECT_TRUE(has(s, "yan dosyalar")) << s.text();
  EXPECT_TRUE(has(s, "bozuk değil")) << s.text();
  EXPECT_FALSE(s.is(Code::NotOurs));
  expect_no_english(s);
  ResultFile reader;
  ASSERT_TRUE(reader.open_for_reading());
  long long n = 0;
  ASSERT_TRUE(reader.count(n));
  EXPECT_EQ(n, 20);
}

// With the process's descriptors all but used up, every open and write
// either works or says in Turkish that the limit of open files is reached.
TEST_F(TempDirTest, TheLimitOfOpenFilesIsSaidInTurkish) {
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizers' runtime opens files of its own to check a call, and
  // reports a false fault when none is left to it.
  GTEST_SKIP() << "not under the sanitizers";
#endif
  make_result_file();
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
  rlimit low = saved;
  low.rlim_cur = 64;
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
  int refused = 0;
  for (int free_fds = 0; free_fds <= 6; ++free_fds) {
    SCOPED_TRACE(free_fds);
    ResultFile writer;
    ResultFile reader;
    std::vector<int> taken;
    for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) taken.push_back(fd);
    for (int i = 0; i < free_fds && !taken.empty(); ++i) {
      ::close(taken.back());
      taken.pop_back();
    }
    std::vector<Status> got{writer.open(), reader.open_for_reading()};
    if (writer.is_open()) got.push_back(writer.add(result(100 + free_fds, 1)));
    if (writer.is_open()) got.push_back(writer.commit());
    writer.close();
    reader.close();
    for (const int fd : taken) ::close(fd);
    for (const Status& s : got) {
      if (s) continue;
      ++refused;
      EXPECT_TRUE(has(s, "açık dosya sınırına ulaşıldı")) << s.text();
      expect_no_english(s);
    }
  }
  ::setrlimit(RLIMIT_NOFILE, &saved);
  EXPECT_GT(refused, 0) << "the limit was never reached";
}

}  // namespace
}  // namespace burs::store
