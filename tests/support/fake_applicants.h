#pragma once

// An applicant table in memory: open, select and read next over rows the test
// gives, with failures the test can arrange, and a log of what it was asked.
// A select with a parameter answers as a database answers the export's
// look-up: the rows whose OGRNO begins with the parameter's prefix (the text
// before its final '%', '!' escaping); a select without one yields every row.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "database/applicants.h"

namespace burs::test {

class FakeApplicants : public database::Applicants {
 public:
  // The table's rows, in this order.
  std::vector<BRS> rows;
  // When set, open fails with it.
  std::optional<Status> open_failure;
  // When set, the read of row number `fail_at` (0 = first) of a select fails
  // with it, and so does every later read.
  std::optional<Status> read_failure;
  std::size_t fail_at = 0;

  // What the table was asked; a select without a parameter logs an empty one.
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
    return start(std::nullopt);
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
    return start(std::move(found));
  }
  Status next(BRS& rec) override {
    ++reads;
    if (!open_) return Status::error(Code::NotOpen, "Tablo açık değil");
    if (read_failure && pos_ >= fail_at) return *read_failure;
    const std::vector<BRS>& from = found_ ? *found_ : rows;
    if (pos_ >= from.size()) return Status::error(Code::NoRecord, "Kayıt yok");
    rec = from[pos_++];
    return Status::ok();
  }

 private:
  // Starts the reads over `found`, or over every row when it is unset.
  Status start(std::optional<std::vector<BRS>> found) {
    if (!open_) return Status::error(Code::NotOpen, "Tablo açık değil");
    found_ = std::move(found);
    pos_ = 0;
    return Status::ok();
  }

  bool open_ = false;
  std::optional<std::vector<BRS>> found_;
  std::size_t pos_ = 0;
};

}  // namespace burs::test
