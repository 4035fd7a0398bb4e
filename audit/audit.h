#pragma once

// The check before the committee meets: one read-only pass over the
// applicant table and one over the results, naming what the committee
// should look at before it trusts a total. Nothing is written anywhere.

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "database/applicants.h"
#include "evaluation/scoring_rules.h"
#include "records/result_records.h"
#include "records/status.h"
#include "state/program.h"
#include "store/results.h"

namespace burs::audit {

// The kinds of findings, in the order they are listed.
enum class Kind : std::uint8_t {
  Number,      // an active row whose student number is not stored, or one number on two active rows
  Identity,    // an identity number that is not valid, or one under two numbers
  Unreadable,  // an answer the scoring reads only once blanks or case change
  Changed,     // the applicant table differs from the stored result
  Total,       // a stored total that is not its stored answers' total
};
inline constexpr std::size_t kKindCount = 5;

// The kind's Turkish name, as every front end shows it.
std::string_view kind_name(Kind k);

// Every text is UTF-8.
struct Finding {
  Kind kind{};
  std::string number;   // the student number, 11 digits; as read where it is not one
  std::string name;     // first name and surname
  std::string what;     // what was found, in words
  std::string stored;   // the value in the result file (empty where none)
  std::string current;  // the value now, in the table or recomputed

  bool operator==(const Finding&) const = default;
};

// Per criterion, the answers that are none of its recognised values (blank
// ones left out): for the office to judge, no finding.
// What every front end calls them.
inline constexpr std::string_view kUnrecognisedCaption = "Tanınan değerlerden hiçbiri olmayan yanıtlar (bulgu değil)";

struct Unrecognised {
  std::size_t criterion = 0;  // 0 to 36, the place in criteria()
  std::int64_t count = 0;
};

struct Report {
  std::vector<Finding> findings;           // by kind, then by student number
  std::vector<Unrecognised> unrecognised;  // criteria with a count above 0, in order
  std::int64_t applicants = 0;             // rows of the applicant table read
  std::int64_t results = 0;                // stored results read

  std::array<std::int64_t, kKindCount> counts() const;
};

// The statement that reads every applicant, active or not.
inline constexpr std::string_view kSelectAll = "SELECT * FROM OGR.BURS";

// The journal's last entry that set the stored total of `number` (a
// DÜZELT of TOPLAM, or an EKLE), in words; empty where the journal has none
// (a file of an earlier version, or a change made by another program).
std::string journal_entry(store::Results& results, long long number);

// What the check has read so far, kept up to date by its threads, for a
// window to show while it runs.
struct Progress {
  std::atomic<std::int64_t> applicants{0};  // rows of the table
  std::atomic<std::int64_t> results{0};     // stored results
  // Asked at each row and result, on the check's threads: true ends the
  // check there (a stop signal), with NotOpen.
  std::function<bool()> stopped;
};

// Runs the check. `table` must be open; it is read once (kSelectAll), the
// results once in the order of their numbers, on a thread of their own
// meanwhile. A failure of either ends the check with its status; `out` then
// holds nothing useful. `open_results`, when given, opens the result file
// on that thread first (its whole-file check then overlaps the table's
// rows); false from it ends the check with NotOpen, and the table's pass
// stops early. `progress`, when given, counts what has been read.
Status run_check(database::Applicants& table, store::Results& results, Report& out,
                 const std::function<bool()>& open_results = {}, Progress* progress = nullptr);

// The check on the program's own applicant table and result file: the
// table opened with `connection` unless it is open (the text wiped once it
// has served: it may hold a password), the check run, the table closed. A
// table that does not open gives "BURS DOSYASI ACILAMADI...: " and the
// database's text, a check that fails "Denetim yapılamadı: " and its text
// and file, each as the status's text for a message; NotOpen from
// `open_results` comes back with no text (the opener has said why).
Status check_program(Program& p, std::string& connection, Report& out, const std::function<bool()>& open_results = {},
                     Progress* progress = nullptr);

// Opens the program's applicant table (Program::BURS()) for check_program,
// as it would, and
// before any row is read hands `go_on` the stop prompt's text that names
// the text columns the table holds in another type; false from it closes
// the table and gives NotOpen with no text. A table whose columns cannot be
// read is left to the check to report.
Status open_table_for_check(database::Applicants& table, std::string& connection,
                            const std::function<bool(std::string_view)>& go_on);

}  // namespace burs::audit
