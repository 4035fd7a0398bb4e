// "check --out": the findings also as a workbook, read back by an
// independent reader (openpyxl), and never over a store.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_fixture.h"
#include "cli/commands.h"
#include "support/xlsx_read_back.h"

namespace burs::cli {
namespace {

using test::Outcome;
using test::run_batch;

class CheckOutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(run({"demo", "--applicants", "300"}).rc, kExitOk);
    ASSERT_EQ(run({"evaluate"}).rc, kExitOk);
  }
  Outcome run(std::vector<std::string> words) {
    words.insert(words.begin(), {"--dir", dir.path(), "--registry", dir.file("registry.reg")});
    return run_batch(std::move(words));
  }
  test::TempDir dir;
};

TEST_F(CheckOutTest, TheWorkbookHoldsWhatTheLinesSay) {
  const std::string python = test::python_with_openpyxl();
  if (python.empty()) GTEST_SKIP() << "python3 with openpyxl (Debian: python3-openpyxl) is not installed";
  const Outcome plain = run({"check"});
  const std::string file = dir.file("DENETİM.xlsx");
  const Outcome with = run({"check", "--out", file});
  EXPECT_EQ(with.rc, kExitStopped) << with.err;
  EXPECT_EQ(with.out, plain.out);
  EXPECT_NE(with.err.find("Yazıldı: " + file + "\n"), std::string::npos) << with.err;

  // Every KİMLİK line is a row of its sheet, in the same order.
  std::vector<std::string> numbers;
  std::istringstream lines(plain.out);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("KİMLİK\t", 0) == 0) numbers.push_back(line.substr(line.find('\t') + 1, 11));
  }
  ASSERT_FALSE(numbers.empty());
  const int rows = static_cast<int>(numbers.size()) + 5;
  const test::ReadBack sheet = test::read_back(python, file, rows, 6, "KİMLİK");
  EXPECT_EQ(sheet.all("sheet"), (std::vector<std::string>{"ÖZET", "ÖĞRENCİ NUMARASI", "KİMLİK", "OKUNMAYAN YANIT",
                                                          "DEĞİŞEN BAŞVURU", "ELLE TOPLAM"}));
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    const std::string row = std::to_string(i + 5);
    EXPECT_EQ(sheet.cells.at("A" + row).at(1), std::to_string(i + 1)) << row;
    EXPECT_EQ(sheet.cells.at("B" + row).at(1), numbers[i]) << row;
  }
  EXPECT_EQ(sheet.cells.at('A' + std::to_string(rows)).at(0), "blank");
}

TEST_F(CheckOutTest, OverAStoreOrWithoutANameNothingIsWritten) {
  const std::string before = test::read_file(dir.file("Sonuc.tps"));
  const Outcome store = run({"check", "--out", dir.file("Sonuc.tps")});
  EXPECT_EQ(store.rc, 3);
  EXPECT_NE(store.err.find("Dosya yazılmadı"), std::string::npos) << store.err;
  EXPECT_EQ(test::read_file(dir.file("Sonuc.tps")), before);
  const Outcome empty = run({"check", "--out", ""});
  EXPECT_EQ(empty.rc, kExitUsage);
  EXPECT_EQ(empty.out, "");
}

}  // namespace
}  // namespace burs::cli
