#pragma once

// The applicant table as the window logic uses it: open with a connection
// text, select, read the rows one by one into the applicant record, close.
// The statements that the program sends are here too (select_active, the
// look-up), so that another database touches this folder only.
// OdbcApplicantTable is the real one; tests may give their own.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "database/column_values.h"
#include "records/result_records.h"
#include "records/status.h"
#include "records/student_number.h"

namespace burs::database {

// The statement that selects the active applicants.
inline constexpr std::string_view kSelectActive = "SELECT * FROM OGR.BURS WHERE HDUR = 1";

// Student numbers one run of the look-up takes at most.
inline constexpr std::size_t kLookUpBatch = 100;

// The look-up's statement: for each of kLookUpBatch numbers a range on the
// key from the number to the number followed by "0", which the key's index
// serves on every server. The range holds the number alone or followed by
// blanks (and by other characters below "0", which the reading of the rows
// leaves out); plain comparisons with bound texts mean the same on every
// server, and give the server one statement to plan for all the numbers.
// The table is named with its owner, as the evaluation names it: a table
// BURS that the account's default schema leads to may be another one.
std::string look_up_sql();

// The look-up's parameters for up to kLookUpBatch numbers: each number and
// the same followed by "0"; the places of missing numbers repeat the first.
std::vector<std::string> look_up_params(const std::vector<std::string>& numbers);

// True when `as_read` (a row's student-number column as the database gave
// it) carries exactly `number`: the number alone or followed by blanks.
bool carries_number(std::string_view as_read, std::string_view number);

// The stop prompt's text that names the text columns a table holds in
// another type (non_text_columns), shown before any job reads a row.
std::string non_text_columns_warning(const std::vector<std::string>& columns);

// How many rows of a column had their value changed in one way.
struct ValueChangeCount {
  std::string column;  // the field's name
  ValueChange how = ValueChange::None;
  std::int64_t rows = 0;

  bool operator==(const ValueChangeCount&) const = default;
};

// The message that says, per column and way, how many rows' values were
// changed; empty when none was.
std::string value_changes_text(const std::vector<ValueChangeCount>& changes);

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
  // (Windows-1254, blanks kept), before it was fitted into BRS:OGRNO; empty
  // when the table keeps no such copy. A number too long for the field shows
  // here whole.
  virtual std::string_view number_as_read() const { return {}; }
  // The columns of the current statement that the record reads as texts but
  // the database holds in another type (a number drops the leading zeros of
  // a code: "02" arrives as "2"), each with the database's name of its type,
  // as "BABAEGT (numeric)"; in the order of the record's fields.
  virtual std::vector<std::string> non_text_columns() const { return {}; }
  // The values changed to fit the record in the rows read since the last
  // open, select or prepare (every run of a prepared statement adds to
  // them), by the record's field order and then by ValueChange; they stay
  // after a close, for the job's end to report.
  virtual std::vector<ValueChangeCount> value_changes() const { return {}; }

  // Sends kSelectActive.
  Status select_active() { return select(kSelectActive); }
  // Sends a select of OGR.BURS that yields no row: its columns (and
  // non_text_columns) are then known before any row is read.
  Status describe_table();
  // Prepares the export's look-up, once the table's columns have been found
  // fit for it: a student-number column that is not a text cannot be looked
  // up by the result's text, and is refused by name. `other_non_text`
  // receives the other text columns held in another type.
  Status prepare_look_up(std::vector<std::string>& other_non_text);
  // Runs the prepared look-up for up to kLookUpBatch numbers (results'
  // numbers without their trailing blanks); the rows are read with
  // next_found.
  Status look_up(const std::vector<std::string>& numbers);
  // Fills `rec` from the next row of the look-up that carries exactly one of
  // its numbers, and sets `which` to that number's place in the look-up's
  // list; rows of other numbers are passed over. NoRecord at the end.
  Status next_found(BRS& rec, std::size_t& which);

  // Where the connection texts given to open come from: `registry_file` as
  // the program holds it (empty for the usual places), which must outlive
  // the table. An open without a text then says that the setting is
  // missing and where it was looked for, and a failed one names the setting
  // file that gave the text.
  void take_setting_from(const std::string& registry_file) { setting_from_ = &registry_file; }

 protected:
  // The registry file given to take_setting_from; nothing when none was.
  const std::string* setting_from() const { return setting_from_; }

 private:
  std::vector<std::string> looked_up_;
  const std::string* setting_from_ = nullptr;
};

// The student number that a text holds: blanks before and after it skipped,
// 1 to 11 digits; nothing for any other text (empty, letters, a number of
// more digits, which cut to the field would be someone else's).
inline std::optional<std::int64_t> student_number(std::string_view text) { return student_number_in(text); }

}  // namespace burs::database
