// The batch tool's output names: never over a store, one line each, and
// the registry file it is told to read.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "cli/cli_fixture.h"
#include "cli/commands.h"
#include "support/result_file.h"

namespace burs::cli {
namespace {

namespace fs = std::filesystem;
using test::Outcome;

std::map<std::string, std::string> contents(const std::string& dir) {
  std::map<std::string, std::string> all;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    if (e.is_regular_file()) all[e.path().string()] = test::read_file(e.path().string());
  }
  return all;
}

class OutputNamesTest : public burs::test::ResultFileTest {
 protected:
  void SetUp() override {
    ResultFileTest::SetUp();
    add(12, "Ayşe", "Çelik", 95);
    add(13, "Ali", "Kaya", 90);
    p.SONUC.close();
    ASSERT_EQ(run({"transfer"}).rc, kExitOk);
    fs::create_directory(dir_ + "/other");
    ASSERT_EQ(run_in(dir_ + "/other", {"results"}).rc, kExitOk);  // creates other/Sonuc.tps
  }
  Outcome run(std::vector<std::string> words) { return test::run_batch_in(dir_, std::move(words)); }
  Outcome run_in(const std::string& dir, std::vector<std::string> words) {
    return test::run_batch_in(dir, std::move(words));
  }
};

// A listing or a receipt page named like a store or one of its side files
// is refused with exit status 1 and a message naming the file; every file
// stays as it was, byte for byte, and the results read as before.
TEST_F(OutputNamesTest, AnOutputNamedLikeAStoreIsRefused) {
  const std::string names[] = {"Sonuc.tps",     "SSONUC.tps",    "other/Sonuc.tps",   "other/../SSONUC.tps",
                               "Sonuc.tps-wal", "Sonuc.tps-shm", "Sonuc.tps-checked", "SSONUC.tps-journal"};
  const Outcome first = run({"results"});
  ASSERT_EQ(first.rc, kExitOk) << first.err;
  const auto before = contents(dir_);
  for (const std::string& name : names) {
    for (const bool pdf : {false, true}) {
      SCOPED_TRACE(name + (pdf ? " (pdf)" : " (listing)"));
      const std::string file = dir_ + "/" + name;
      const Outcome r = pdf ? run({"explain", "12", "--pdf", file}) : run({"listing", "general", "--out", file});
      EXPECT_EQ(r.rc, kExitStopped) << r.out;
      EXPECT_NE(r.err.find("Dosya yazılmadı"), std::string::npos) << r.err;
      EXPECT_NE(r.err.find(name.substr(name.rfind('/') + 1)), std::string::npos) << r.err;
    }
  }
  // (Reading the result file leaves its journal's side files as they were.)
  EXPECT_EQ(contents(dir_), before);
  const Outcome after = run({"results"});
  EXPECT_EQ(after.rc, kExitOk) << after.err;
  EXPECT_EQ(after.out, first.out);
}

// A name with a line break is refused before anything is written; a name
// printed is always one line.
TEST_F(OutputNamesTest, ANameWithALineBreakIsAUsageError) {
  for (const std::vector<std::string>& words :
       {std::vector<std::string>{"listing", "general", "--out", "iki\nsatır.xlsx"},
        std::vector<std::string>{"listing", "general", "--out=a\tb.xlsx"},
        std::vector<std::string>{"explain", "12", "--pdf", "fiş\r.pdf"}}) {
    const auto before = contents(dir_);
    const Outcome r = run(words);
    EXPECT_EQ(r.rc, kExitUsage) << r.out;
    EXPECT_NE(r.err.find("denetim karakteri"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(contents(dir_), before);
  }
  EXPECT_EQ(printable_name("a\nb\tc\x01.xlsx"), "a\\nb\\tc\\x01.xlsx");
}

// A registry file that never ends, or is not a plain file, or is too large,
// is refused at once with a message, whatever the command; memory stays
// small (the run is held to 64 MB of addresses).
TEST_F(OutputNamesTest, ARegistryFileThatIsNoPlainFileOfASaneSizeIsRefused) {
  const std::string big = dir_ + "/big.reg";
  {
    std::FILE* f = std::fopen(big.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
  }
  fs::resize_file(big, 200u * 1024 * 1024);
  for (const std::string& file : {std::string("/dev/zero"), std::string("/dev/urandom"), big, dir_}) {
    SCOPED_TRACE(file);
    const auto started = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
#if !defined(__SANITIZE_ADDRESS__)  // (whose shadow memory needs terabytes of addresses)
      const rlimit cap{64u << 20, 64u << 20};
      ::setrlimit(RLIMIT_AS, &cap);
#endif
      const Outcome r = test::run_batch({"--dir", dir_, "--registry", file, "evaluate"});
      const bool said = r.err.find("Kayıt dosyası okunmadı") != std::string::npos;
      ::_exit(r.rc == kExitStopped && said ? 0 : 3);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
  }
}

}  // namespace
}  // namespace burs::cli
