#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cli/cli_fixture.h"
#include "cli/commands.h"
#include "database/demo_data.h"
#include "support/result_file.h"

namespace burs::cli {
namespace {

using test::Outcome;
using test::read_file;

// The lines of a file that must end in CR LF, each with `width` characters
// before it; empty when any line breaks the rule.
std::vector<std::string> fixed_lines(const std::string& content, std::size_t width) {
  std::vector<std::string> lines;
  if (content.size() % (width + 2) != 0) return {};
  for (std::size_t at = 0; at < content.size(); at += width + 2) {
    if (content.compare(at + width, 2, "\r\n") != 0) return {};
    lines.push_back(content.substr(at, width));
  }
  return lines;
}

class OutputCommandsTest : public burs::test::ResultFileTest {
 protected:
  Outcome run(std::vector<std::string> words) { return test::run_batch_in(dir_, std::move(words)); }
};

TEST_F(OutputCommandsTest, TransferThenTwoTextRuns) {
  add(20, "Zeynep", "Işık", 95);
  add(10, "Ayşe", "Öztürk", 120);
  add(30, "Ali", "Çelik", 2001);
  p.SONUC.close();  // the tool opens the file itself

  Outcome r = run({"transfer"});
  ASSERT_EQ(r.rc, kExitOk) << r.err;
  EXPECT_EQ(r.out, "SSONUC.tps: 2 kayıt yazıldı\n");
  for (int i = 0; i < 2; ++i) {
    r = run({"text"});
    ASSERT_EQ(r.rc, kExitOk) << r.err;
    EXPECT_EQ(r.out, "SSONUCS.TXT: 2 satır yazıldı\n");
  }
  const auto lines = fixed_lines(read_file("SSONUCS.TXT"), 140);
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0].substr(0, 15), "SIR_OGR_NUM    ");
  EXPECT_EQ(lines[3], lines[0]);
  EXPECT_EQ(lines[1].substr(0, 35),
            "   100000000010Ay\xFE"
            "e" +
                std::string(16, ' '));
  EXPECT_EQ(lines[2].substr(55, 4), "95  ");
}

// The name listing never appends through a link to a file elsewhere (it
// would hold applicants' names with that file's permissions): refused,
// said, and the other file left as it was.
TEST_F(OutputCommandsTest, TextThroughALinkIsRefusedAndTheOtherFileKept) {
  add(20, "Zeynep", "Işık", 95);
  p.SONUC.close();
  ASSERT_EQ(run({"transfer"}).rc, kExitOk);
  const std::string other = dir_ + "/other.txt";
  {
    std::FILE* f = std::fopen(other.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
  }
  ::chmod(other.c_str(), 0644);
  std::filesystem::create_symlink(other, dir_ + "/SSONUCS.TXT");
  const Outcome linked = run({"text"});
  EXPECT_EQ(linked.rc, kExitStopped) << linked.out;
  EXPECT_EQ(linked.out.find("satır yazıldı"), std::string::npos) << linked.out;
  EXPECT_NE(linked.err.find("bağlantı"), std::string::npos) << linked.err;
  EXPECT_NE(linked.err.find("SSONUCS.TXT"), std::string::npos) << linked.err;
  EXPECT_EQ(std::filesystem::file_size(other), 0u);
  EXPECT_EQ(std::filesystem::status(other).permissions() & std::filesystem::perms::all,
            static_cast<std::filesystem::perms>(0644));
}

TEST_F(OutputCommandsTest, TextOfAMissingRankingFileFails) {
  const Outcome r = run({"text", "SSYOK.tps"});
  EXPECT_NE(r.rc, kExitOk);
  EXPECT_NE(r.err.find("SSYOK.tps"), std::string::npos) << r.err;
  EXPECT_FALSE(std::filesystem::exists("SSYOS.TXT"));
}

TEST_F(OutputCommandsTest, AsciiWithoutADatabaseWritesTheResultsAndSaysSo) {
  add(20, "Zeynep", "Işık", 87);
  add(10, "Ayşe", "Öztürk", 120);
  p.SONUC.close();
  std::ofstream("BILGI.TXT") << std::string(10000, 'x');
  for (int i = 0; i < 2; ++i) {
    const Outcome r = run({"ascii"});
    EXPECT_EQ(r.rc, kExitStopped);  // the applicant table could not be opened
    EXPECT_NE(r.err.find("BURS DOSYASI ACILAMADI"), std::string::npos) << r.err;
    const auto lines = fixed_lines(read_file("BILGI.TXT"), 3219);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].substr(0, 11), "OGR_NUMARAS");
    EXPECT_EQ(lines[1].substr(0, 11), "00000000010");
    EXPECT_EQ(lines[2].substr(3215), "87  ");
  }
}

// The whole chain on the demo database, as a user would run it.
TEST(OutputCommandsDemo, DemoEvaluateTransferTextAsciiGiveReadableFiles) {
  if (database::find_sqlite_odbc_driver().empty()) GTEST_SKIP() << "SQLite ODBC driver not installed";
  const test::TempDir tmp;
  const std::string& dir = tmp.path();
  for (const std::vector<std::string>& cmd : std::vector<std::vector<std::string>>{
           {"demo", "--applicants", "40"}, {"evaluate"}, {"transfer"}, {"text"}, {"ascii"}, {"text"}}) {
    const Outcome r = test::run_batch_in(dir, cmd);
    ASSERT_EQ(r.rc, kExitOk) << cmd[0] << ": " << r.err;
  }
  const auto text = fixed_lines(read_file(dir + "/SSONUCS.TXT"), 140);
  const auto ascii = fixed_lines(read_file(dir + "/BILGI.TXT"), 3219);
  ASSERT_GE(ascii.size(), 2u);
  const std::size_t results = ascii.size() - 1;
  // Two text runs: two blocks, each a header and one line per result.
  ASSERT_EQ(text.size(), 2 * (results + 1));
  EXPECT_EQ(text[results + 1], text[0]);
  for (std::size_t i = 1; i <= results; ++i) {
    // The same student in the same place in both files, best first.
    EXPECT_EQ(text[i].substr(4, 11), ascii[i].substr(0, 11));
    EXPECT_EQ(text[i].substr(55, 4), ascii[i].substr(3215, 4));
  }
}

}  // namespace
}  // namespace burs::cli
