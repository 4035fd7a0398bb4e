#pragma once

// An applicant table in memory for the evaluation's tests: open, select and
// read next over rows the test gives, with failures the test can arrange.

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "database/applicants.h"

namespace burs::testing {

class FakeApplicants : public database::Applicants {
 public:
  // Every select yields these rows, in this order.
  std::vector<BRS> rows;
  // When set, open fails with it.
  std::optional<Status> open_failure;
  // When set, the read of row number `fail_at` (0 = first) fails with
  // `read_failure` and so does every later read.
  std::optional<std::size_t> fail_at;
  Status read_failure = Status::error(Code::Io, "Sunucuyla bağlantı koptu");

  // What the table was asked.
  std::vector<std::string> connections;
  std::vector<std::string> selects;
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
    if (!open_) return Status::error(Code::NotOpen, "Tablo açık değil");
    pos_ = 0;
    return Status::ok();
  }
  Status select(std::string_view sql, std::string_view) override { return select(sql); }
  Status next(BRS& rec) override {
    ++reads;
    if (!open_) return Status::error(Code::NotOpen, "Tablo açık değil");
    if (fail_at && pos_ >= *fail_at) return read_failure;
    if (pos_ >= rows.size()) return Status::error(Code::NoRecord, "Kayıt yok");
    rec = rows[pos_++];
    return Status::ok();
  }

 private:
  bool open_ = false;
  std::size_t pos_ = 0;
};

}  // namespace burs::testing
