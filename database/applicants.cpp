#include "database/applicants.h"

#include <algorithm>

namespace burs::database {

namespace {

// Reads only the table's columns: no row is ever true for 1 = 0.
constexpr std::string_view kDescribeTable = "SELECT * FROM OGR.BURS WHERE 1 = 0";

bool is_number_column(const std::string& column) { return column.rfind("OGRNO ", 0) == 0 || column == "OGRNO"; }

}  // namespace

std::string look_up_sql() {
  std::string sql = "SELECT * FROM OGR.BURS WHERE ";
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

std::string non_text_columns_warning(const std::vector<std::string>& columns) {
  std::string names;
  for (const std::string& c : columns) names += (names.empty() ? "" : ", ") + c;
  return std::string(columns.size() == 1 ? "Başvuru tablosunun şu sütunu metin değil: "
                                         : "Başvuru tablosunun şu sütunları metin değil: ") +
         names +
         ". Sayı olarak tutulan kodlar baştaki sıfırlarını yitirir (\"02\" yerine \"2\" gelir) ve puanlar "
         "değişir; bu sütunlar CHAR ya da VARCHAR olmalı.";
}

namespace {

std::string_view change_words(ValueChange how) {
  switch (how) {
    case ValueChange::CutAtNul:
      return "NUL karakterinden sonrası atıldı";
    case ValueChange::Unencodable:
      return "Windows-1254'te olmayan ya da bozuk karakterler \"?\" oldu";
    case ValueChange::Binary:
      return "ikili değer (BLOB) onaltılık yazısıyla alındı";
    case ValueChange::NotADate:
      return "tarih olmayan değer 0 alındı";
    case ValueChange::NotANumber:
      return "sayı olmayan ya da sınır dışındaki değer 0 alındı";
    case ValueChange::None:
      break;
  }
  return "değiştirildi";
}

}  // namespace

std::string value_changes_text(const std::vector<ValueChangeCount>& changes) {
  if (changes.empty()) return {};
  std::string text = "Başvuru tablosundan okunan bazı değerler kayda sığmadığı için değiştirildi:";
  for (const ValueChangeCount& c : changes) {
    text += "\n  " + c.column + ": " + std::to_string(c.rows) + " satırda " + std::string(change_words(c.how));
  }
  return text;
}

Status Applicants::describe_table() { return select(kDescribeTable); }

Status Applicants::prepare_look_up(std::vector<std::string>& other_non_text) {
  looked_up_.clear();
  other_non_text.clear();
  Status s = describe_table();
  if (!s) return s;
  for (const std::string& column : non_text_columns()) {
    if (is_number_column(column)) {
      other_non_text.clear();
      return Status::error(Code::Io, "Öğrenci numarası sütunu metin değil: " + column +
                                         "; numaralar CHAR(11) ya da VARCHAR(11) türünde bir sütunda olmalı.");
    }
    other_non_text.push_back(column);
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
