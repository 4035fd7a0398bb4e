#include <gtest/gtest.h>

#include <filesystem>

#include "cli_fixture.h"

namespace burs::test {
namespace {

namespace fs = std::filesystem;

// A command refused for its arguments exits 2 and leaves the working
// directory as it was: no result file is created for it.
TEST(BatchOptions, UsageErrorsLeaveNoResultFile) {
  const std::vector<std::vector<std::string>> cases = {
      {"evaluate", "fazla"}, {"transfer", "fazla"}, {"ascii", "fazla"},    {"results", "--sort", "yok"},
      {"text", "A", "B"},    {"bilinmeyen"},        {"--yok", "evaluate"},
  };
  for (const auto& words : cases) {
    TempDir dir;
    const Outcome o = run_batch_in(dir.path(), words);
    EXPECT_EQ(o.rc, cli::kExitUsage) << words[0];
    EXPECT_NE(o.err.find("Kullanım: burs-batch"), std::string::npos) << words[0] << ": " << o.err;
    EXPECT_TRUE(o.out.empty()) << words[0];
    EXPECT_FALSE(fs::exists(dir.file("Sonuc.tps"))) << words[0];
  }
}

// A relative registry file is named from the directory the tool started in,
// not from the working directory it changes into.
TEST(BatchOptions, RelativeRegistryFileIsTakenFromTheStartingDirectory) {
  TempDir start;
  fs::create_directory(start.file("work"));
  CurrentDirGuard cwd;
  fs::current_path(start.path());
  const Outcome o = run_batch({"--dir", "work", "--registry", "ayar.reg", "demo", "--applicants", "3"});
  EXPECT_EQ(o.rc, cli::kExitOk) << o.err;
  EXPECT_TRUE(fs::exists(start.file("ayar.reg")));
  EXPECT_FALSE(fs::exists(start.file("work/ayar.reg")));
  EXPECT_TRUE(fs::exists(start.file("work/ogr_burs.db")));
}

// demo makes the folder it is told to write into (owner only); every other
// command refuses a missing folder and makes nothing.
TEST(BatchOptions, OnlyDemoMakesAMissingDirectory) {
  struct Case {
    std::vector<std::string> command;
    int rc;
    bool made;
  };
  const std::vector<Case> cases = {
      {{"demo", "--applicants", "3"}, cli::kExitOk, true},
      {{"evaluate"}, cli::kExitStopped, false},
      {{"results"}, cli::kExitStopped, false},
  };
  for (const Case& c : cases) {
    TempDir start;
    const std::string missing = start.file("yeni/burs");
    std::vector<std::string> words = {"--dir", missing, "--registry", start.file("ayar.reg")};
    words.insert(words.end(), c.command.begin(), c.command.end());
    const Outcome o = run_batch(words);
    EXPECT_EQ(o.rc, c.rc) << c.command[0] << ": " << o.err;
    EXPECT_EQ(fs::is_directory(missing), c.made) << c.command[0];
    if (c.made) {
      EXPECT_TRUE(fs::exists(missing + "/ogr_burs.db"));
      EXPECT_EQ(fs::status(missing).permissions() & fs::perms::all, fs::perms::owner_all);
    } else {
      EXPECT_NE(o.err.find("Dizine geçilemedi"), std::string::npos) << o.err;
      EXPECT_FALSE(fs::exists(start.file("yeni")));
    }
  }
}

// Every option takes its value either as the next word or after "=", the
// tool's own as each command's; a flag takes none.
TEST(BatchOptions, EveryOptionTakesBothForms) {
  TempDir dir;
  const std::string reg = dir.file("ayar.reg");
  const Outcome o = run_batch({"--dir=" + dir.path(), "--registry=" + reg, "--go-on", "demo", "--applicants=3"});
  EXPECT_EQ(o.rc, cli::kExitOk) << o.err;
  EXPECT_TRUE(fs::exists(dir.file("ogr_burs.db")));
  EXPECT_TRUE(fs::exists(reg));

  const std::initializer_list<cli::Option> known = {{"--out", "bir dosya adı"}, {"--go-on"}};
  struct Case {
    std::vector<std::string> words;
    std::string out, error;
    std::vector<std::string> rest;
  };
  const std::vector<Case> cases = {
      {{"--out", "a.xlsx", "general"}, "a.xlsx", "", {"general"}},
      {{"general", "--out=a=b.xlsx"}, "a=b.xlsx", "", {"general"}},
      {{"--out", "-x"}, "-x", "", {}},
      {{"--out=a", "--out", "b"}, "b", "", {}},
      {{"--out"}, "", "--out bir dosya adı ister", {}},
      {{"--out="}, "", "--out bir dosya adı ister", {}},
      {{"--out", ""}, "", "--out bir dosya adı ister", {}},
      {{"--go-on=evet"}, "", "--go-on bir değer almaz", {}},
      {{"--yok=1"}, "", "Bilinmeyen seçenek: --yok=1", {}},
      {{"-5"}, "", "Bilinmeyen seçenek: -5", {}},
      {{"general", "full"}, "", "Bilinmeyen argüman: full", {"general"}},
  };
  for (const Case& c : cases) {
    const cli::ReadWords r = cli::read_words(c.words, 0, known, 1);
    EXPECT_EQ(r.error, c.error) << c.words[0];
    EXPECT_EQ(r.value("--out"), c.out) << c.words[0];
    EXPECT_EQ(r.words, c.rest) << c.words[0];
  }
  // The tool's own options end at the command.
  const cli::ReadWords tool = cli::read_words({"--go-on", "results", "--out", "x"}, 0, known, 0, true);
  EXPECT_EQ(tool.error, "");
  EXPECT_TRUE(tool.has("--go-on"));
  EXPECT_EQ(tool.end, 1u);
}

}  // namespace
}  // namespace burs::test
