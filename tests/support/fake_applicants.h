#pragma once

// An applicant table in memory: open, select, prepare, execute and read next
// over rows the test gives, with failures the test can arrange, and a log of
// what it was asked. A select yields every row. An execute answers as a
// database with a byte-order collation answers the export's look-up: with
// the parameters (from, below) pair after pair, the rows whose number is at
// least `from` and below `below` of any pair, in the table's order.

#include <cstddef>
#include <functional>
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
  // The number column of each row as the table holds it, where it is not the
  // row's OGRNO (a number too long for the field); rows past its end, and
  // empty entries, hold their OGRNO.
  std::vector<std::string> numbers;
  // When set, open fails with it.
  std::optional<Status> open_failure;
  // When set, the read of row number `fail_at` (0 = first) of a select fails
  // with it, and so does every later read.
  std::optional<Status> read_failure;
  std::size_t fail_at = 0;
  // What non_text_columns answers.
  std::vector<std::string> non_text;
  // When set, runs before every read with the number of reads so far.
  std::function<void(int)> before_read;

  // What the table was asked.
  std::vector<std::string> connections;
  std::vector<std::string> selects;
  std::vector<std::string> prepares;
  std::vector<std::vector<std::string>> executes;
  int reads = 0;

  Status open(std::string_view connection) override {
    connections.emplace_back(connection);
    if (open_) return Status::error(Code::AlreadyOpen, "Tablo zaten açık");
    if (open_failure) return *open_failure;
    open_ = true;
    return Status::ok();
  }
  void close() override {
    open_ = false;
    prepared_ = false;
  }
  bool is_open() const override { return open_; }
  Status select(std::string_view sql) override {
    selects.emplace_back(sql);
    prepared_ = false;
    std::vector<std::size_t> all;
    for (std::size_t i = 0; i < rows.size(); ++i) all.push_back(i);
    return start(std::move(all));
  }
  Status prepare(std::string_view sql) override {
    prepares.emplace_back(sql);
    if (!open_) return Status::error(Code::NotOpen, "Tablo açık değil");
    prepared_ = true;
    return Status::ok();
  }
  Status execute(const std::vector<std::string>& params) override {
    executes.push_back(params);
    if (!prepared_) return Status::error(Code::Io, "Hazır komut yok");
    if (params.size() % 2 != 0) return Status::error(Code::Io, "Değer sayısı yanlış");
    std::vector<std::size_t> found;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const std::string_view n = number_of(i);
      for (std::size_t k = 0; k < params.size(); k += 2) {
        if (n >= params[k] && n < params[k + 1]) {
          found.push_back(i);
          break;
        }
      }
    }
    return start(std::move(found));
  }
  std::vector<std::string> non_text_columns() const override { return non_text; }
  Status next(BRS& rec) override {
    if (before_read) before_read(reads);
    ++reads;
    if (!open_) return Status::error(Code::NotOpen, "Tablo açık değil");
    if (read_failure && pos_ >= fail_at) return *read_failure;
    if (pos_ >= found_.size()) return Status::error(Code::NoRecord, "Kayıt yok");
    last_ = found_[pos_++];
    rec = rows[last_];
    return Status::ok();
  }
  std::string_view number_as_read() const override {
    return last_ < numbers.size() && !numbers[last_].empty() ? std::string_view(numbers[last_]) : std::string_view();
  }

 private:
  std::string_view number_of(std::size_t row) const {
    return row < numbers.size() && !numbers[row].empty() ? std::string_view(numbers[row]) : rows[row].OGRNO.view();
  }
  // Starts the reads over the rows of these indexes.
  Status start(std::vector<std::size_t> found) {
    if (!open_) return Status::error(Code::NotOpen, "Tablo açık değil");
    found_ = std::move(found);
    pos_ = 0;
    last_ = rows.size();
    return Status::ok();
  }

  bool open_ = false;
  bool prepared_ = false;
  std::vector<std::size_t> found_;
  std::size_t pos_ = 0;
  std::size_t last_ = 0;
};

}  // namespace burs::test
