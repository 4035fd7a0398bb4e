// `backup` beside the desktop program holding the result file: the copy
// holds what the program has committed, only in its log so far, and
// `journal --verify` finds its chain sound once it is put back.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "cli/cli_fixture.h"
#include "cli/commands.h"
#include "support/result_file.h"

namespace burs::cli {
namespace {

namespace fs = std::filesystem;
using test::Outcome;

class BackupCommandTest : public burs::test::ResultFileTest {
 protected:
  void SetUp() override {
    ResultFileTest::SetUp();
    // Left open, as the desktop program holds it: its adds are in its log.
    for (int no = 1; no <= 12; ++no) add(no, "Ayşe", "Çelik", 100 + no);
    ASSERT_TRUE(p.local_results()->commit());
  }
  Outcome run(const std::string& dir, std::vector<std::string> words) {
    words.insert(words.begin(), {"--dir", dir});
    return test::run_batch(std::move(words));
  }
};

TEST_F(BackupCommandTest, ABackupBesideTheWriterIsWholeAndItsJournalVerifies) {
  // The name is taken from where the tool was started, not from --dir.
  fs::create_directory("yedekler");
  fs::current_path("yedekler");
  const Outcome b = run(dir_, {"backup", "Yedek.tps"});
  fs::current_path(dir_);
  ASSERT_EQ(b.rc, kExitOk) << b.err;
  EXPECT_EQ(b.out, "Yedek: " + dir_ + "/yedekler/Yedek.tps\nSonuç: 12\nDeğişiklik günlüğü kaydı: 12\n");
  EXPECT_NE(b.err.find("sağlam (12 kayıt)"), std::string::npos) << b.err;

  // Put back in a folder of its own, with no program at work.
  fs::create_directory("geri");
  fs::copy_file("yedekler/Yedek.tps", "geri/Sonuc.tps");
  const Outcome v = run(dir_ + "/geri", {"journal", "--verify"});
  EXPECT_EQ(v.rc, kExitOk) << v.err;
  EXPECT_NE(v.err.find("sağlam (12 kayıt)"), std::string::npos) << v.err;
  const Outcome r = run(dir_ + "/geri", {"results"});
  ASSERT_EQ(r.rc, kExitOk) << r.err;
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 12) << r.out;
}

TEST_F(BackupCommandTest, ABackupThatWouldReplaceTheResultFileIsRefused) {
  struct Case {
    std::vector<std::string> words;
    int rc;
    const char* said;
  };
  const Case cases[] = {
      {{"backup", "Sonuc.tps"}, kExitStopped, "kendi yerine"},
      {{"backup", "Sonuc.tps-wal"}, kExitStopped, "yan dosyası"},
      {{"backup"}, kExitUsage, "Yedeğin adını verin"},
      {{"backup", "a.tps", "b.tps"}, kExitUsage, "backup DOSYA"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words.size() > 1 ? c.words[1] : c.words[0]);
    const Outcome o = run(dir_, c.words);
    EXPECT_EQ(o.rc, c.rc) << o.err;
    EXPECT_NE(o.err.find(c.said), std::string::npos) << o.err;
  }
  EXPECT_EQ(stored_count(), 12);
}

}  // namespace
}  // namespace burs::cli
