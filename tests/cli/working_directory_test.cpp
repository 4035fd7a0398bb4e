#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "cli/cli_fixture.h"
#include "cli/commands.h"

namespace burs::cli {
namespace {

namespace fs = std::filesystem;
using test::Outcome;
using test::run_batch;

// The files of `dir` ("GENEL DOKUM" for any of the general listings).
std::set<std::string> files_in(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    names.insert(name.starts_with("GENEL DOKUM ") ? "GENEL DOKUM" : name);
  }
  return names;
}

// Every job works in the folder given with --dir, whatever the process's
// current directory is, and leaves that directory as it was.
TEST(WorkingDirectory, EveryJobReadsAndWritesInTheFolderGivenNotTheCurrentDirectory) {
  test::TempDir work, elsewhere;
  test::CurrentDirGuard back;
  fs::current_path(elsewhere.path());
  const std::string reg = work.file("registry.reg");
  const std::vector<std::vector<std::string>> jobs = {
      {"demo", "--applicants", "30"},
      {"evaluate"},
      {"transfer"},
      {"text"},
      {"ascii"},
      {"listing", "general"},
      {"correct", "20220000001", "TOPLAM=500", "--reason", "itiraz"},
      {"journal", "--verify"},
      {"verify"},
  };
  for (std::vector<std::string> words : jobs) {
    SCOPED_TRACE(words[0]);
    words.insert(words.begin(), {"--dir", work.path(), "--registry", reg});
    const Outcome r = run_batch(words);
    EXPECT_EQ(r.rc, kExitOk) << r.out << r.err;
    EXPECT_EQ(fs::current_path(), elsewhere.path());
  }
  const std::set<std::string> made = files_in(work.path());
  for (const char* name : {"Sonuc.tps", "SSONUC.tps", "SSONUCS.TXT", "BILGI.TXT", "GENEL DOKUM"})
    EXPECT_TRUE(made.contains(name)) << name;
  EXPECT_TRUE(fs::is_empty(elsewhere.path()));
}

}  // namespace
}  // namespace burs::cli
