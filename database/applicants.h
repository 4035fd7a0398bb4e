#pragma once

// The applicant table as the window logic uses it: open with a connection
// text, select, read the rows one by one into the applicant record, close.
// OdbcApplicantTable is the real one; tests may give their own.

#include <string>
#include <string_view>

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
  // Sends a statement with one text parameter (record text, Windows-1254)
  // bound to its single "?": the value never changes what the statement does.
  virtual Status select(std::string_view sql, std::string_view text_param) = 0;
  // Fills `rec` from the next row; NoRecord when no row is left, any other
  // code for a real failure.
  virtual Status next(BRS& rec) = 0;
  // The student-number column of the row last read, as the database gave it
  // (Windows-1254), before it was fitted into BRS:OGRNO; empty when the table
  // keeps no such copy. A number too long for the field shows here whole.
  virtual std::string_view number_as_read() const { return {}; }
};

}  // namespace burs::database
