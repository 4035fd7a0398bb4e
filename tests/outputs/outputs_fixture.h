#pragma once

// A fresh working directory with an open result file, a Program over an
// applicant table in memory, and helpers to store results and read back the
// lines of a text file.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "state/program.h"
#include "store/indexed_file.h"
#include "support/fake_applicants.h"
#include "support/result_record.h"
#include "support/temp_dir.h"

namespace burs::test {

class OutputsTest : public test::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    auto table = std::make_unique<test::FakeApplicants>();
    applicants = table.get();
    p = std::make_unique<Program>(std::move(table));
    // A registry of the test's own, so that the machine's setting is never read.
    p->registry_file = dir_ + "/registry.reg";
    ASSERT_TRUE(p->local_results()->create());
    ASSERT_TRUE(p->local_results()->open());
  }
  void TearDown() override {
    p.reset();
    TempDirTest::TearDown();
  }

  // Stores a result; texts are UTF-8.
  SON& add(std::int64_t number, std::int32_t total, std::string_view first = "Ali", std::string_view surname = "Kaya",
           std::string_view unit = "FEN FAKÜLTESİ", std::string_view department = "MATEMATİK") {
    last_ = test::result_record(number, first, surname, total, unit, department);
    EXPECT_TRUE(p->SONUC.add(last_));
    return last_;
  }

 public:
  static std::string read_file(const std::string& name) { return test::read_file(name); }
  // The lines of a file split at CR LF (each without it); `rest` gets what
  // follows the last CR LF.
  static std::vector<std::string> lines_of(const std::string& content, std::string* rest = nullptr) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    for (std::size_t end; (end = content.find("\r\n", at)) != std::string::npos; at = end + 2)
      lines.push_back(content.substr(at, end - at));
    if (rest) *rest = content.substr(at);
    return lines;
  }

 protected:
  std::unique_ptr<Program> p;
  test::FakeApplicants* applicants = nullptr;
  SON last_;
};

}  // namespace burs::test
