#include "database/applicants.h"

#include <algorithm>

namespace burs::database {

namespace {

// Reads only the table's columns: no row is ever true for 1 = 0.
constexpr std::string_view kDescribeTable = "SELECT * FROM BURS WHERE 1 = 0";

}  // namespace

std::string look_up_sql() {
  std::string sql = "SELECT * FROM BURS WHERE ";
  for (std::size_t i = 0; i < kLookUpBatch; ++i) {
    if (i > 0) sql += " OR ";
    sql += "(OGRNO >= ? AND OGRNO < ?)";
  }
  return sql;
}

std::vector<std::string> look_up_params(const std::vector<std::string>& numbers) {
  std::vector<std::string> params;
  params.reserve(2 * kLookUpBatch);
  for (std::size_t i = 0; i < kLookUpBatch; ++i) {
    const std::string& n = numbers.empty() ? std::string() : numbers[i < numbers.size() ? i : 0];
    params.push_back(n);
    params.push_back(n + "0");
  }
  return params;
}

bool carries_number(std::string_view as_read, std::string_view number) {
  if (as_read.substr(0, number.size()) != number) return false;
  as_read.remove_prefix(number.size());
  return std::all_of(as_read.begin(), as_read.end(), [](char c) { return c == ' '; });
}

Status Applicants::prepare_look_up() {
  looked_up_.clear();
  Status s = select(kDescribeTable);
  if (!s) return s;
  for (const std::string& column : non_text_columns()) {
    if (column.rfind("OGRNO ", 0) == 0 || column == "OGRNO") {
      return Status::error(Code::Io, "Öğrenci numarası sütunu metin değil: " + column +
                                         "; numaralar CHAR(11) ya da VARCHAR(11) türünde bir sütunda olmalı.");
    }
  }
  return prepare(look_up_sql());
}

Status Applicants::look_up(const std::vector<std::string>& numbers) {
  looked_up_ = numbers;
  const Status s = execute(look_up_params(numbers));
  if (!s) looked_up_.clear();
  return s;
}

Status Applicants::next_found(BRS& rec, std::size_t& which) {
  for (;;) {
    const Status s = next(rec);
    if (!s) return s;
    std::string_view as_read = number_as_read();
    if (as_read.empty()) as_read = rec.OGRNO.view();
    for (std::size_t i = 0; i < looked_up_.size(); ++i) {
      if (!looked_up_[i].empty() && carries_number(as_read, looked_up_[i])) {
        which = i;
        return Status::ok();
      }
    }
  }
}

}  // namespace burs::database
