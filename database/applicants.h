#pragma once

// The applicant table as the window logic uses it: open with a connection
// text, select, read the rows one by one into the applicant record, close.
// OdbcApplicantTable is the real one; tests may give their own.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/result_records.h"
#include "records/status.h"

namespace burs::database {

class Applicants {
 public:
  virtual ~Applicants() = default;
  // AlreadyOpen when open; otherwise the database's error text on failure.
  // The connection text never appears in an error text.
  virtual Status open(std::string_view connection) = 0;
  // Closing a table that is not open does nothing.
  virtual void close() = 0;
  virtual bool is_open() const = 0;
  // Sends a statement that yields rows of the table.
  virtual Status select(std::string_view sql) = 0;
  // Prepares a statement that yields rows of the table, with a text
  // parameter for each "?", to be run by execute as often as needed. It
  // stays prepared until the next select or prepare, or the close.
  virtual Status prepare(std::string_view sql) = 0;
  // Runs the prepared statement with `params` (record texts, Windows-1254)
  // bound to its "?" in their order; the rows are then read with next. The
  // values never change what the statement does.
  virtual Status execute(const std::vector<std::string>& params) = 0;
  // Fills `rec` from the next row; NoRecord when no row is left, any other
  // code for a real failure.
  virtual Status next(BRS& rec) = 0;
  // The student-number column of the row last read, as the database gave it
  // (Windows-1254), before it was fitted into BRS:OGRNO; empty when the table
  // keeps no such copy. A number too long for the field shows here whole.
  virtual std::string_view number_as_read() const { return {}; }
};

// The student number that a text holds: blanks before and after it skipped,
// 1 to 11 digits; nothing for any other text (empty, letters, a number of
// more digits, which cut to the field would be someone else's).
inline std::optional<std::int64_t> student_number(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  if (text.empty() || text.size() > 11) return std::nullopt;
  std::int64_t n = 0;
  for (const char ch : text) {
    if (ch < '0' || ch > '9') return std::nullopt;
    n = n * 10 + (ch - '0');
  }
  return n;
}

}  // namespace burs::database
