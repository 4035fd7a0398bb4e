#pragma once

// A fresh working directory with an open result file, a Program over an
// applicant table in memory, and helpers to store results and read back the
// lines of a text file.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "database/applicants.h"
#include "records/cp1254.h"
#include "state/program.h"
#include "store/indexed_file.h"
#include "support/temp_dir.h"

namespace burs::testing {

// The applicant table as a database would answer the export's look-up: a
// select with a parameter yields the rows whose OGRNO begins with the
// parameter's prefix (the text before its final '%', '!' escaping).
class PrefixApplicants : public database::Applicants {
 public:
  std::vector<BRS> rows;
  std::optional<Status> open_failure;
  // When set, every read fails with it.
  std::optional<Status> read_failure;

  std::vector<std::string> connections;
  std::vector<std::string> selects;
  std::vector<std::string> params;
  int reads = 0;

  Status open(std::string_view connection) override {
    connections.emplace_back(connection);
    if (open_) return Status::error(Code::AlreadyOpen, "Tablo zaten açık");
    if (open_failure) return *open_failure;
    open_ = true;
    return Status::ok();
  }
  void close() override { open_ = false; }
  bool is_open() const override { return open_; }
  Status select(std::string_view sql) override {
    selects.emplace_back(sql);
    params.emplace_back();
    return start(rows);
  }
  Status select(std::string_view sql, std::string_view param) override {
    selects.emplace_back(sql);
    params.emplace_back(param);
    std::string prefix;
    for (std::size_t i = 0; i < param.size(); ++i) {
      if (param[i] == '!' && i + 1 < param.size()) {
        prefix += param[++i];
      } else if (param[i] == '%' && i + 1 == param.size()) {
        break;
      } else {
        prefix += param[i];
      }
    }
    std::vector<BRS> found;
    for (const BRS& r : rows) {
      if (r.OGRNO.view().substr(0, prefix.size()) == prefix) found.push_back(r);
    }
    return start(found);
  }
  Status next(BRS& rec) override {
    ++reads;
    if (!open_) return Status::error(Code::NotOpen, "Tablo açık değil");
    if (read_failure) return *read_failure;
    if (pos_ >= current_.size()) return Status::error(Code::NoRecord, "Kayıt yok");
    rec = current_[pos_++];
    return Status::ok();
  }

 private:
  Status start(std::vector<BRS> rows_found) {
    if (!open_) return Status::error(Code::NotOpen, "Tablo açık değil");
    current_ = std::move(rows_found);
    pos_ = 0;
    return Status::ok();
  }
  bool open_ = false;
  std::vector<BRS> current_;
  std::size_t pos_ = 0;
};

class OutputsTest : public test::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    auto table = std::make_unique<PrefixApplicants>();
    applicants = table.get();
    p = std::make_unique<Program>(std::move(table));
    // A registry of the test's own, so that the machine's setting is never read.
    p->registry_file = dir_ + "/registry.reg";
    ASSERT_TRUE(p->SONUC.create());
    ASSERT_TRUE(p->SONUC.open());
  }
  void TearDown() override {
    p.reset();
    TempDirTest::TearDown();
  }

  // Stores a result; texts are UTF-8.
  SON& add(std::int64_t number, std::int32_t total, std::string_view first = "Ali", std::string_view surname = "Kaya",
           std::string_view unit = "FEN FAKÜLTESİ", std::string_view department = "MATEMATİK") {
    last_ = SON{};
    last_.OGRNO.set_number(number);
    last_.OGRADI = from_utf8(first);
    last_.OGRSOY = from_utf8(surname);
    last_.TOPLAM = total;
    last_.BIRADI = from_utf8(unit);
    last_.BOLADI = from_utf8(department);
    last_.BABAEGT = "03";
    EXPECT_TRUE(p->SONUC.add(last_));
    return last_;
  }

 public:
  static std::string read_file(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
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
  PrefixApplicants* applicants = nullptr;
  SON last_;
};

}  // namespace burs::testing
