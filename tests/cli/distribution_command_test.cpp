/*
 * Runs the `distribution` command over six stored results and checks both its tab-separated text
 * and the workbook it writes. SetUp stores the results and closes the file before run() starts the
 * tool on the same folder. The text test looks for lines with known numbers. The workbook test has
 * a Python script print what it reads, groups those lines by their first field, and compares the
 * chart with the bands printed in the same run and the units' sheet with units_of_results(),
 * counted from the `results` command.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "cli/cli_fixture.h"
#include "cli/commands.h"
#include "support/result_file.h"
#include "support/xlsx_read_back.h"

namespace burs::cli {
namespace {

using test::Outcome;

// What openpyxl reads of the workbook: the sheets, the chart's kind, the
// references of its series and the values they name, the page setup, and
// every row of the units' sheet below its heading; tab-separated.
constexpr const char* kReader = R"(
import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
print("sheets", *wb.sheetnames, sep="\t")
ws = wb["DAĞILIM"]
for c in ws._charts:
    s = c.series[0]
    cat = s.cat.strRef.f if s.cat.strRef is not None else s.cat.numRef.f
    print("chart", type(c).__name__, s.val.numRef.f, cat, sep="\t")
    sheet, cells = s.val.numRef.f.split("!")
    book = wb[sheet.strip("'")]
    print("values", *[row[0].value for row in book[cells.replace("$", "")]], sep="\t")
    sheet, cells = cat.split("!")
    print("categories", *[row[0].value for row in book[cells.replace("$", "")]], sep="\t")
for name in wb.sheetnames:
    p = wb[name].page_setup
    print("page", name, p.orientation, wb[name].sheet_properties.pageSetUpPr.fitToPage, sep="\t")
units = wb["BİRİMLER"]
for row in units.iter_rows(min_row=5, values_only=True):
    if row[0] is not None:
        print("unit", *row[:5], sep="\t")
)";

// Six results in three units, with the totals 861, 120, 95, 95, 95 and 7: a cut at 95 meets a tie,
// one at 120 does not.
class DistributionCommandTest : public burs::test::ResultFileTest {
 protected:
  void SetUp() override {
    ResultFileTest::SetUp();
    add(20, "Zeynep", "Işık", 95, "FEN FAKÜLTESİ", "TARİH");
    add(10, "Ali", "Öztürk", 120, "TIP FAKÜLTESİ", "TIP");
    add(30, "Ayşe", "Çelik", 7, "FEN FAKÜLTESİ", "FİZİK");
    add(5, "Ayşe", "Acar", 95, "FEN FAKÜLTESİ", "TARİH");
    add(6, "Can", "Acar", 95, "TIP FAKÜLTESİ", "TIP");
    add(7, "Ece", "Bal", 861, "FEN FAKÜLTESİ", "FİZİK");
    p.SONUC.close();  // the tool opens the file itself
  }

  Outcome run(std::vector<std::string> words) {
    words.insert(words.begin(), {"--dir", dir_});
    return test::run_batch(std::move(words));
  }
};

// The units as `results` gives them: results, at or above `cut`, highest,
// lowest, by unit text.
std::map<std::string, std::vector<std::string>> units_of_results(const std::string& out, int cut) {
  std::map<std::string, std::tuple<int, int, int, int>> by_unit;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    const auto f = test::fields(line);
    const int total = std::stoi(f.at(3));
    // A unit's first line starts highest and lowest at its own total, since a lowest started at 0
    // could never rise. With the cut at 95, FEN FAKÜLTESİ FİZİK (7 and 861) ends as 2, 1, 861, 7.
    auto [it, fresh] = by_unit.try_emplace(f.at(4), 0, 0, total, total);
    auto& [n, above, highest, lowest] = it->second;
    ++n;
    if (total >= cut) ++above;
    highest = std::max(highest, total);
    lowest = std::min(lowest, total);
  }
  std::map<std::string, std::vector<std::string>> out_rows;
  for (const auto& [unit, t] : by_unit)
    out_rows[unit] = {std::to_string(std::get<0>(t)), std::to_string(std::get<1>(t)), std::to_string(std::get<2>(t)),
                      std::to_string(std::get<3>(t))};
  return out_rows;
}

TEST_F(DistributionCommandTest, PrintsTheBandsCutsAndUnitsAsTabSeparatedLines) {
  const Outcome r = run({"distribution", "--awards", "2"});
  ASSERT_EQ(r.rc, kExitOk) << r.err;
  // The second best is one of three at 95: two scholarships take in four.
  EXPECT_NE(r.out.find("0-24\t0\t24\t1\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("75-99\t75\t99\t3\n"), std::string::npos);
  // Bands start at multiples of 25 and the last is cut short: it starts at 34 x 25 = 850 and ends
  // at 861, not 874.
  EXPECT_NE(r.out.find("850-861\t850\t861\t1\n"), std::string::npos);
  // After the caption come the places, the cut total, the results with exactly that total and
  // those with it or more. Two places put the cut at 120: one result there, two from 120 up.
  EXPECT_NE(r.out.find("Burs sayısı\t2\t120\t1\t2\n"), std::string::npos);
  // Six results cannot fill 600 places, so the cut falls to the lowest total, 7, and all six are
  // at or above it.
  EXPECT_NE(r.out.find("İSİM DÖKÜM\t600\t7\t1\t6\n"), std::string::npos);
  EXPECT_NE(r.out.find("FEN FAKÜLTESİ TARİH\t2\t0\t95\t95\n"), std::string::npos);
  EXPECT_NE(r.out.find("TIP FAKÜLTESİ TIP\t2\t1\t120\t95\n"), std::string::npos);

  // The third place falls on the tie at 95, which brings in five results. The option is also
  // accepted joined by an equals sign.
  const Outcome three = run({"distribution", "--awards=3"});
  EXPECT_NE(three.out.find("Burs sayısı\t3\t95\t3\t5\n"), std::string::npos) << three.out;

  // The number must be a whole one above zero; 3x is refused although it begins with a digit.
  for (const auto& bad : {"0", "-1", "iki", "3x", ""}) {
    SCOPED_TRACE(bad);
    const Outcome u = run({"distribution", "--awards", bad});
    EXPECT_EQ(u.rc, kExitUsage);
    EXPECT_TRUE(u.out.empty());
  }
}

TEST_F(DistributionCommandTest, WorkbookReadBackChartOnTheBandsCellsUnitsAsResultsHasThem) {
  const std::string python = test::python_with_openpyxl();
  if (python.empty()) GTEST_SKIP() << "python3 with openpyxl (Debian: python3-openpyxl) is not installed";
  const Outcome r = run({"distribution", "--awards", "3", "--out", "d.xlsx"});
  ASSERT_EQ(r.rc, kExitOk) << r.err;
  { std::ofstream(dir_ + "/read.py") << kReader; }
  const std::string read = test::output_of(python + " '" + dir_ + "/read.py' '" + dir_ + "/d.xlsx'");
  std::multimap<std::string, std::vector<std::string>> facts;
  std::istringstream in(read);
  for (std::string line; std::getline(in, line);) {
    auto f = test::fields(line);
    const std::string kind = f.at(0);
    f.erase(f.begin());
    facts.emplace(kind, f);
  }
  // The kind must occur exactly once. When it is absent, the empty list makes the caller's
  // comparison fail instead of end() being dereferenced.
  const auto one = [&](const std::string& kind) {
    EXPECT_EQ(facts.count(kind), 1u) << kind << "\n" << read;
    return facts.count(kind) ? facts.find(kind)->second : std::vector<std::string>{};
  };
  EXPECT_EQ(one("sheets"), (std::vector<std::string>{"DAĞILIM", "BİRİMLER"}));
  // A column chart whose series are the band cells: the values read there
  // are the bands the tool printed.
  EXPECT_EQ(one("chart"), (std::vector<std::string>{"BarChart", "'DAĞILIM'!$D$5:$D$39", "'DAĞILIM'!$A$5:$A$39"}));
  // The chart's rows 5 to 39 are 35 cells, one for each band from 0-24 to 850-861.
  std::vector<std::string> printed_counts, printed_labels;
  std::istringstream out(r.out);
  std::string line;
  std::getline(out, line);  // (the captions)
  // The bands end at the first empty line; what is printed after it must not be mixed in.
  while (std::getline(out, line) && !line.empty()) {
    const auto f = test::fields(line);
    printed_labels.push_back(f.at(0));
    printed_counts.push_back(f.at(3));
  }
  EXPECT_EQ(one("values"), printed_counts);
  EXPECT_EQ(one("categories"), printed_labels);
  // Each sheet prints on one landscape page.
  EXPECT_EQ(facts.count("page"), 2u);
  for (auto [it, end] = facts.equal_range("page"); it != end; ++it)
    EXPECT_EQ((std::vector<std::string>{it->second.at(1), it->second.at(2)}),
              (std::vector<std::string>{"landscape", "True"}))
        << it->second.at(0);

  // The units' sheet is what `results` lists, counted by unit text, the cut
  // the 3rd best's total (95).
  const Outcome results = run({"results"});
  ASSERT_EQ(results.rc, kExitOk);
  std::map<std::string, std::vector<std::string>> sheet;
  for (auto [it, end] = facts.equal_range("unit"); it != end; ++it)
    sheet[it->second.at(0)] = {it->second.begin() + 1, it->second.end()};
  EXPECT_EQ(sheet, units_of_results(results.out, 95));
  // Two empty maps would be equal too, so the number of units is checked as well.
  EXPECT_EQ(sheet.size(), 3u);
}

}  // namespace
}  // namespace burs::cli
