#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_fixture.h"
#include "cli/commands.h"

namespace burs::cli {
namespace {

using test::Outcome;
using test::run_batch;

std::vector<std::vector<std::string>> lines_of(const std::string& text) {
  std::vector<std::vector<std::string>> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> cols;
    std::size_t from = 0;
    for (std::size_t tab; (tab = line.find('\t', from)) != std::string::npos; from = tab + 1)
      cols.push_back(line.substr(from, tab - from));
    cols.push_back(line.substr(from));
    lines.push_back(std::move(cols));
  }
  return lines;
}

// Right after an evaluation of the demo, the check finds the demo's planted
// identity numbers and look-alike answers, and nothing changed since.
TEST(CheckCommand, TheDemoAfterItsEvaluationAndTheFileLeftAsItWas) {
  test::TempDir dir;
  const std::string reg = dir.file("registry.reg");
  ASSERT_EQ(run_batch({"--dir", dir.path(), "--registry", reg, "demo", "--applicants", "300"}).rc, kExitOk);
  ASSERT_EQ(run_batch({"--dir", dir.path(), "--registry", reg, "evaluate"}).rc, kExitOk);
  const std::string before = test::read_file(dir.file("Sonuc.tps"));

  const Outcome r = run_batch({"--dir", dir.path(), "--registry", reg, "check"});
  EXPECT_EQ(r.rc, kExitStopped) << r.err;
  int invalid = 0, shared = 0, unreadable = 0, other = 0;
  for (const auto& cols : lines_of(r.out)) {
    ASSERT_EQ(cols.size(), 5u);
    EXPECT_EQ(cols[1].size(), 11u) << cols[1];
    if (cols[0] == "KİMLİK" && cols[2] == "Kimlik numarası geçerli değil") {
      ++invalid;
    } else if (cols[0] == "KİMLİK" && cols[2].rfind("Kimlik numarası başka öğrenci numarasında da var: ", 0) == 0) {
      ++shared;
    } else if (cols[0] == "OKUNMAYAN YANIT") {
      ++unreadable;
    } else {
      ++other;
    }
  }
  EXPECT_GT(invalid, 0);
  EXPECT_GT(shared, 0);
  EXPECT_EQ(shared % 2, 0) << "each number shared is listed under both";
  EXPECT_GT(unreadable, 0);
  EXPECT_LE(unreadable, 300 / 50) << "look-alikes are planted now and then, no ordinary answer";
  EXPECT_EQ(other, 0) << r.out;
  EXPECT_NE(r.err.find("Tanınan değerlerden hiçbiri olmayan yanıtlar (bulgu değil):\n"), std::string::npos);
  EXPECT_EQ(test::read_file(dir.file("Sonuc.tps")), before);
}

// The number after `label` in the text ("  Silinen başvuru: 3"), -1 when
// it is not there.
int count_after(const std::string& text, const std::string& label) {
  const auto at = text.find(label);
  return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + label.size());
}

// After the evaluation the demo's applicants change things and a few totals
// are corrected by hand: the check names each change of each sort, as many
// as the demo says it made.
TEST(CheckCommand, TheDemoChangedSinceItsEvaluationShowsEveryKind) {
  test::TempDir dir;
  const std::string reg = dir.file("registry.reg");
  const int applicants = 600;
  ASSERT_EQ(run_batch({"--dir", dir.path(), "--registry", reg, "demo", "--applicants", std::to_string(applicants)}).rc,
            kExitOk);
  ASSERT_EQ(run_batch({"--dir", dir.path(), "--registry", reg, "evaluate"}).rc, kExitOk);
  const std::string setting = test::read_file(reg);
  const Outcome changes = run_batch({"--dir", dir.path(), "--registry", reg, "demo", "--changes"});
  ASSERT_EQ(changes.rc, kExitOk) << changes.err;
  EXPECT_EQ(test::read_file(reg), setting);

  const Outcome r = run_batch({"--dir", dir.path(), "--registry", reg, "check"});
  EXPECT_EQ(r.rc, kExitStopped) << r.err;
  std::map<std::string, int> found;
  for (const auto& cols : lines_of(r.out)) {
    ASSERT_EQ(cols.size(), 5u);
    std::string sort = cols[0];
    if (cols[0] == "DEĞİŞEN BAŞVURU") sort += ": " + cols[2].substr(0, cols[2].find(':'));
    if (cols[0] == "ELLE TOPLAM") {
      EXPECT_NE(cols[2].find("Gerekçe: Örnek düzeltme"), std::string::npos) << cols[2];
    }
    ++found[sort];
  }
  const struct {
    const char* sort;
    const char* said;
  } cases[] = {
      {"DEĞİŞEN BAŞVURU: Yanıtlar değişmiş", "Yanıtları değişen başvuru: "},
      {"DEĞİŞEN BAŞVURU: Başvuru artık etkin değil", "Geri çekilen başvuru (HDUR 0): "},
      {"DEĞİŞEN BAŞVURU: Etkin başvuru değerlendirilmemiş", "Eklenen etkin başvuru: "},
      {"ELLE TOPLAM", "Elle düzeltilen toplam: "},
  };
  for (const auto& c : cases) {
    EXPECT_GT(found[c.sort], 0) << c.sort << "\n" << r.out;
    EXPECT_EQ(found[c.sort], count_after(changes.out, c.said)) << c.sort << "\n" << changes.out;
  }
  // A row deleted was stored only where it was active.
  EXPECT_GT(found["DEĞİŞEN BAŞVURU: Başvuru tabloda yok"], 0) << r.out;
  EXPECT_LE(found["DEĞİŞEN BAŞVURU: Başvuru tabloda yok"], count_after(changes.out, "Silinen başvuru: "));
  EXPECT_GT(found["KİMLİK"], 0);
  EXPECT_GT(found["OKUNMAYAN YANIT"], 0);
  EXPECT_LE(found["OKUNMAYAN YANIT"], applicants / 50);
}

TEST(CheckCommand, UsageErrorAndATableThatDoesNotOpen) {
  test::TempDir dir;
  const std::string reg = dir.file("empty.reg");
  test::write_file(reg, "REGEDIT4\r\n");
  EXPECT_EQ(run_batch({"--dir", dir.path(), "--registry", reg, "check", "fazla"}).rc, kExitUsage);
  const Outcome failed = run_batch({"--dir", dir.path(), "--registry", reg, "check"});
  EXPECT_EQ(failed.rc, 3);
  EXPECT_EQ(failed.out, "");
  EXPECT_EQ(failed.err.rfind("BURS DOSYASI ACILAMADI...: ", 0), 0u) << failed.err;
}

}  // namespace
}  // namespace burs::cli
