#pragma once

// The evaluation window's logic: when the window has opened it opens the
// applicant table, reads every applicant whose application is active, scores
// each one, stores answers and total in the result file and appends a row to
// KONQUE. The run cannot be interrupted; the window then shows the list until
// the user closes it.

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "evaluation/scoring_rules.h"
#include "records/number_set.h"
#include "state/program.h"
#include "ui/progress_step.h"
#include "ui/window.h"

namespace burs::evaluation {

// Applicants stored between two commits of the result file, and the
// longest a batch of them stays open.
inline constexpr int kCommitEvery = 500;
inline constexpr std::chrono::seconds kCommitAfter{1};
// A batch's commit keeps it whole against a crash of the program; a sync to
// disk, which a power loss cannot undo, is forced for the first batch begun
// this long after the last sync, and by the run's own entry at its end.
inline constexpr std::chrono::seconds kSyncAfter{3};

// An active applicant whose answers the run did not score into the result
// file: a student number it will not store, or a number that an earlier
// row of the same run has read (its stored result stays).
struct PassedOver {
  enum class Why : std::uint8_t { InvalidNumber, SecondRow };
  Why why{};
  std::string number;        // UTF-8; as read (blanks around it left out) for InvalidNumber, 11 digits otherwise
  std::string name;          // first name and surname, UTF-8
  std::string stored_total;  // SecondRow: the total stored for the number (empty when it could not be read)
};

// What happened to the applicant, in words, without the number and name.
std::string passed_over_text(const PassedOver& p);
// The number, the name and what happened, on one line.
std::string passed_over_line(const PassedOver& p);

class EvaluationRun {
 public:
  // `connection`: the decoded connection text of the applicant table. The
  // window's zones 1 to 3, its progress bar (0 to 100) and the field "count"
  // are written.
  EvaluationRun(Program& p, ui::Window& window, ui::Prompts& prompts, std::string connection);

  // The window has opened: empties KONQUE and runs the whole evaluation.
  // Returns at once when the user ends the program at a stop prompt
  // (Program::end_requested is then set).
  void opened();

  // Applicants read in this run, stored, already stored (they kept their
  // earlier total), not stored for any other reason (a number that is not
  // valid, a failed add, an add whose batch did not reach the disk), and
  // commits of the result file.
  std::int64_t count() const { return count_; }
  std::int64_t stored() const { return stored_; }
  std::int64_t already_stored() const { return already_stored_; }
  std::int64_t not_stored() const { return not_stored_; }
  std::int64_t commits() const { return commits_; }
  // The batches whose commit was synced to disk.
  std::int64_t synced_batches() const { return synced_batches_; }
  // The active applicants left out for their number and the rows whose
  // number an earlier row of this run had read, in the order read.
  const std::vector<PassedOver>& passed_over() const { return passed_over_; }
  // True when the run ended on a failed select or read rather than at the
  // end of the rows.
  bool read_failed() const { return read_failed_; }

  // Called after each commit of the result file (tests watch the cadence).
  std::function<void()> after_commit;
  // Applicants between two commits (kCommitEvery unless a test watches
  // smaller batches).
  int commit_every = kCommitEvery;
  // The longest time between two syncs of the result file during the run.
  std::chrono::steady_clock::duration sync_after = kSyncAfter;

 private:
  void evaluate();
  void evaluate_all();
  // The stop prompt that names the columns the record reads as texts but
  // the table holds in another type, before anything is scored.
  void warn_non_text_columns();
  // An active row whose student number `as_read` is not stored.
  void report_invalid_number(std::string_view as_read);
  void store_result(const RunningTotal& total);
  void report_duplicate();
  // The row being stored, of a valid number, added no result.
  void not_added();
  // One of the warnings about an applicant already stored, unless the user
  // has silenced them for this run.
  void warn_duplicate(const std::string& text);
  // One of the messages about an add that failed, unless the user has
  // silenced them for this run; a run that silenced them ends with their count.
  void warn_failure(const std::string& text);
  void count_for_commit();
  // Ends the open batch of adds with its entry; the adds it could not keep
  // move from the stored count to the not stored one.
  void close_batch();
  void append_list_row(const RunningTotal& total);

  Program& p_;
  BRS brs_;  // the applicant row last read
  ui::Window& window_;
  ui::Prompts& prompts_;
  std::string connection_;
  std::int64_t count_ = 0;
  std::int64_t stored_ = 0;
  std::int64_t already_stored_ = 0;
  std::int64_t not_stored_ = 0;
  bool duplicates_silenced_ = false;
  bool invalid_silenced_ = false;
  std::vector<PassedOver> passed_over_;
  // The valid numbers read in this run whose rows did not add a result (a
  // result stored before the run, a failed add). A number whose result this
  // run added has been read before too: the result file says so, and a run
  // over a new file keeps nothing here.
  NumberSet read_not_added_;
  std::int64_t failed_adds_ = 0;
  bool failures_silenced_ = false;
  std::int64_t commits_ = 0;
  std::int64_t synced_batches_ = 0;
  std::chrono::steady_clock::time_point last_sync_;
  int commit_counter_ = 0;
  std::chrono::steady_clock::time_point batch_started_;
  ui::ProgressStep progress_{window_, ui::ProgressStep::kEvaluationCycle};
  bool read_failed_ = false;
};

}  // namespace burs::evaluation
