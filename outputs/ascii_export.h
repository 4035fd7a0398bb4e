#pragma once

// The full ASCII export's logic (report window "ASCII DOSYASI", progress bar
// only): after a pass over the results as the result queue's load makes
// (the queue itself is not filled: no more than a batch of results is held
// at a time), every result down the score
// key from a total of 2000 becomes one fixed-width line of "BILGI.TXT"
// (3219 characters and CR LF), filled from the result record and then from
// the applicant's current row in the applicant table; a header line of
// column titles comes first. The file is created anew by every export and
// replaces the earlier one only when complete.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "database/applicants.h"
#include "records/export_records.h"
#include "reports/report_window.h"
#include "state/program.h"
#include "store/text_writer.h"
#include "ui/window.h"

namespace burs::outputs {

inline constexpr std::string_view kAsciiFileName = "BILGI.TXT";
// The header line: the column titles, each cut to its field, blanks in the
// others.
std::string ascii_header_line();

class AsciiExport : public reports::ReportWindow {
 public:
  // `window`: the report window's progress bar and zones 1 and 3; `frontend`
  // gives the prompts and opens the loader's window.
  AsciiExport(Program& p, ui::Window& window, ui::Frontend& frontend);

  // Data lines written, how many of them took an applicant's row, and the
  // failures reported (stop prompts and message boxes).
  std::int64_t written() const { return written_; }
  std::int64_t found() const { return found_; }
  int failures() const { return failures_; }
  // The new file took the place of the earlier one.
  bool replaced() const { return replaced_; }
  // The values of the rows read that were changed to fit the record.
  const std::vector<database::ValueChangeCount>& value_changes() const { return value_changes_; }

 protected:
  // Reads the results as the result queue's load does (its window, its
  // message of a damaged file), holding none of them, then exports; posts
  // the close event at the end.
  void load() override;
  // Closes the file.
  void clean_up() override;

 private:
  // A result read whose line is not written yet.
  struct Pending {
    ASC line;
    std::int32_t total = 0;
    std::string number;             // the number to look up, without trailing blanks; empty when it is none
    bool copied = false;            // the line holds an applicant's row
    std::size_t copied_length = 0;  // the length of that row's number as read
  };

  void export_all();
  // The header and one line per result into the open file; true when every
  // result was written.
  bool write_lines();
  // Looks the pending results up in one run of the look-up and writes their
  // lines in their order; false when the file refused a line.
  bool write_pending();
  // Opens the applicant table when it is not open yet, as the evaluation
  // does (a failure is shown once in a message box), and prepares the
  // look-up.
  void open_applicants();
  // Closes the applicant table if the export opened it, so that an
  // evaluation later in this run opens it afresh.
  void close_applicants();
  // Fills each pending line from the applicant's rows that carry exactly the
  // result's number; false when the look-up failed (reported).
  bool fill_from_applicants();
  // Reports a table lost part-way; false.
  bool lost_database(const Status& s);
  // Reports a table that cannot serve the export, once per export.
  void report_database(const Status& s);
  void stop(std::string_view text);

  ui::Frontend& frontend_;
  store::TextWriter file_;
  std::vector<Pending> pending_;
  std::vector<std::string> numbers_;  // the numbers of one look-up
  BRS brs_;                           // the applicant row last found
  bool applicants_ready_ = false;
  bool opened_applicants_ = false;  // the table was opened by this export
  bool database_reported_ = false;
  bool looked_up_ = false;  // the look-up was prepared: value_changes are this export's
  std::vector<database::ValueChangeCount> value_changes_;
  std::int64_t written_ = 0;
  std::int64_t found_ = 0;
  int failures_ = 0;
  bool replaced_ = false;
};

}  // namespace burs::outputs
