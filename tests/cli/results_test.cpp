#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cli/cli_fixture.h"
#include "cli/commands.h"
#include "support/result_file.h"

namespace burs::cli {
namespace {

using test::Outcome;

class ResultsCommandTest : public burs::test::ResultFileTest {
 protected:
  void SetUp() override {
    ResultFileTest::SetUp();
    add(20, "Zeynep", "Işık", 95, "", "TARİH");
    add(10, "Abdurrahmanşerefet", "Öztürk", 120, "TIP FAKÜLTESİ", "TIP");
    add(30, "Ayşe", "Çelik", 7, "FEN FAKÜLTESİ", "FİZİK");
    add(5, "Ayşe", "Acar", 95, "FEN FAKÜLTESİ", "KİMYA");
    p.SONUC.close();  // the tool opens the file itself
  }

  Outcome run(std::vector<std::string> words) {
    words.insert(words.begin(), {"--dir", dir_, "results"});
    return test::run_batch(std::move(words));
  }
};

TEST_F(ResultsCommandTest, PrintsOneLinePerResultInTheOrderAsked) {
  const std::string l5 = "00000000005\tAyşe\tAcar\t0095\tFEN FAKÜLTESİ KİMYA\n";
  const std::string l10 = "00000000010\tAbdurrahmanşere\tÖztürk\t0120\tTIP FAKÜLTESİ TIP\n";
  const std::string l20 = "00000000020\tZeynep\tIşık\t0095\t TARİH\n";
  const std::string l30 = "00000000030\tAyşe\tÇelik\t0007\tFEN FAKÜLTESİ FİZİK\n";
  struct Case {
    std::vector<std::string> args;
    std::string out;
  };
  const std::vector<Case> cases = {
      {{}, l5 + l10 + l20 + l30},
      {{"--sort", "number"}, l5 + l10 + l20 + l30},
      {{"--sort", "name"}, l10 + l5 + l30 + l20},
      {{"--sort", "surname"}, l5 + l30 + l20 + l10},
      {{"--sort", "score"}, l10 + l5 + l20 + l30},
      {{"--sort=unit"}, l20 + l30 + l5 + l10},
  };
  for (const Case& c : cases) {
    const Outcome r = run(c.args);
    SCOPED_TRACE(c.args.empty() ? "default" : c.args.back());
    EXPECT_EQ(r.rc, kExitOk) << r.err;
    EXPECT_EQ(r.out, c.out);
  }
}

TEST_F(ResultsCommandTest, UsageErrors) {
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"--sort"}, {"--sort", "age"}, {"--sort", "Score"}, {"extra"}}) {
    const Outcome r = run(args);
    EXPECT_EQ(r.rc, kExitUsage);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("Kullanım"), std::string::npos);
  }
}

// Another program holding the file for writing does not keep the list from
// being read; a file that cannot be read at all is reported.
TEST_F(ResultsCommandTest, ListsBesideAWriterAndReportsAnUnreadableFile) {
  ASSERT_TRUE(p.local_results()->open());  // held by another program
  const Outcome beside = run({});
  EXPECT_EQ(beside.rc, kExitOk) << beside.err;
  EXPECT_EQ(std::count(beside.out.begin(), beside.out.end(), '\n'), 4) << beside.out;
  EXPECT_EQ(beside.err, "");
  p.SONUC.close();

  test::write_file(dir_ + "/Sonuc.tps", "bir tablo dosyası değil\n");
  const Outcome foreign = run({});
  EXPECT_NE(foreign.rc, kExitOk);
  EXPECT_EQ(foreign.out, "");
  EXPECT_NE(foreign.err.find("Sonuc.tps"), std::string::npos) << foreign.err;
}

// A file damaged in its middle lists what could be read, says so, and is
// not a success.
TEST_F(ResultsCommandTest, ADamagedFileIsReportedAndNotASuccess) {
  ASSERT_TRUE(p.local_results()->open());
  for (int i = 100; i < 2100; ++i) add(i, "Ali", "Veli", i % 500, "FEN FAKÜLTESİ", "FİZİK");
  p.SONUC.close();
  const std::string file = dir_ + "/Sonuc.tps";
  const auto size = std::filesystem::file_size(file);
  {
    // Garbage over a run of pages in the second half of the file.
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(static_cast<std::streamoff>(size / 4096 * 4096 / 2 + 4096 * 4));
    const std::string junk(4096 * 8, '\x5A');
    f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
  }
  const Outcome o = run({});
  EXPECT_EQ(o.rc, kExitStopped) << o.err;
  // The records read before the damage are listed, each checked as it was
  // read; the damage is said with the file's name.
  EXPECT_NE(o.err.find("bozuk"), std::string::npos) << o.err;
  EXPECT_NE(o.err.find("Sonuc.tps"), std::string::npos) << o.err;
  EXPECT_NE(o.err.find("yalnız okunabilen"), std::string::npos) << o.err;
  EXPECT_EQ(o.out.find("00000002099"), std::string::npos) << "nothing from beyond the damage";
}

}  // namespace
}  // namespace burs::cli
