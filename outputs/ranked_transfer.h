#pragma once

// The ranked transfer's logic (window "DEGERLENDIRME"): the best results, at
// most 1000, down the score key from a total of 2000, into a new ranking file
// "SSONUC" in the short five-field form. The transfer runs as soon as the
// window has opened and closes the window when it ends.

#include <cstdint>
#include <string_view>

#include "state/program.h"
#include "ui/progress_step.h"
#include "ui/window.h"

namespace burs::outputs {

inline constexpr std::string_view kRankingFileName = "SSONUC";
// Zone 3 while a new output file is being opened.
inline constexpr std::string_view kNewFileText = "YENI DOSYA ACILIYOR";
// At most this many records are written, and only results whose total is at
// most kHighestTotal are taken.
inline constexpr std::int64_t kRankingLimit = 1000;
inline constexpr std::int32_t kHighestTotal = 2000;

// Builds the ranking record from a result: number as 11 digits, first name,
// surname, total, unit text.
void form_ranking_record(const SON& son, RAP& rap);

// The pass the transfer takes its records from: the results down the score
// key from a total of kHighestTotal, the fields of a ranking record read,
// each handed to `each` until it returns false (Results::for_each's ends).
Status for_each_ranked(store::Results& results, const store::Results::Each& each);

class RankedTransfer {
 public:
  // `window`: its progress bar (0 to 100) and status zones 1 and 3.
  RankedTransfer(Program& p, ui::Window& window, ui::Prompts& prompts);

  // The window has opened: GLO:I and the progress bar to 0, the transfer,
  // then the close event. Returns at once when the user ends the program at
  // a stop prompt (Program::end_requested is then set).
  void opened();
  // Close event: GLO:I to 0, the ranking file closed, the window closed.
  void close_event();

  // Records written by the last transfer, and failures it reported.
  std::int64_t written() const { return written_; }
  int failures() const { return failures_; }

 private:
  // False when the user ended the program.
  bool transfer();
  // The stop prompt with the error text; false when the user ended.
  bool report(const Status& s);

  Program& p_;
  ui::Window& window_;
  ui::Prompts& prompts_;
  ui::ProgressStep progress_{window_};
  std::int64_t written_ = 0;
  int failures_ = 0;
  bool closed_ = false;
};

}  // namespace burs::outputs
