#pragma once

// The text name listing's logic (window "İSİM DOKUM"): the file-name field
// with its drop-down list of the "SS*" files of the working directory, and
// the buttons " &OK " (writes the ranking file out as a text file: a header
// line, then one fixed-width line per record, at most 1000), " &IPTAL "
// (leaves) and " &YENI " (prepares a new run). Every line is 140 characters
// of Windows-1254 and CR LF; a run appends to an existing text file.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "records/export_records.h"
#include "state/program.h"
#include "store/text_writer.h"
#include "ui/window.h"

namespace burs::outputs {

// The name the batch tool lists by default: the ranked transfer's file.
inline constexpr std::string_view kDefaultRankingFile = "SSONUC.tps";
inline constexpr std::int64_t kListingLimit = 1000;

// The text file's name: the ranking file's name without trailing spaces,
// less its last four characters, then "S.TXT" ("SSONUC.tps" gives
// "SSONUCS.TXT", "SSONUC" gives "SSS.TXT"). Characters, not bytes, count.
std::string text_listing_name(std::string_view ranking_name);

// The header line and a data line (140 characters each, without line end).
std::string text_listing_header();
// Sequence number right-aligned in 4, number as 11 digits, first name,
// surname, total left-aligned in 4 (its first four characters), unit text.
void form_text_line(std::int64_t sequence, const RAP& rap, TXT& txt);

// The plain files of directory `dir` whose names begin with "SS" in either
// case, sorted by name, into the directory queue (emptied first). Returns
// the names as the file system gives them, in the queue's order.
std::vector<std::string> list_ranking_candidates(const std::string& dir, FileQueue& fil);

// What the logic asks of the window beyond zones.
class TextListingView {
 public:
  enum class Control { FileName, Ok, Iptal, Yeni };
  virtual ~TextListingView() = default;
  virtual void focus(Control control) = 0;
};

class TextListing {
 public:
  // `window`: zones 1 and 3. `view` may be null.
  TextListing(Program& p, ui::Window& window, ui::Prompts& prompts, TextListingView* view = nullptr);

  // The file-name field received an event: the directory queue is refilled
  // from the working directory. Returns the names to offer, in order.
  const std::vector<std::string>& refresh_list();
  const std::vector<std::string>& names() const { return names_; }

  // A name was accepted in the file-name field (UTF-8): shown in zone 1.
  void accept_name(std::string name);
  const std::string& name() const { return name_; }

  // " &OK ": the listing run. Returns at once when the user ends the program
  // at a stop prompt (Program::end_requested is then set).
  void ok();
  // " &YENI ": both files closed, GLO:I to 0, focus to the file-name field.
  void yeni();
  // " &IPTAL ": the window closes.
  void iptal();

  // Data lines written by the last run, failures it reported, and the text
  // file it wrote to.
  std::int64_t written() const { return written_; }
  int failures() const { return failures_; }
  const std::string& output_name() const { return output_name_; }

 private:
  void run();
  // The stop prompt with the error text and the file's name.
  void report(const Status& s);
  void focus(TextListingView::Control c);

  Program& p_;
  ui::Window& window_;
  ui::Prompts& prompts_;
  TextListingView* view_;
  std::string name_;
  std::string output_name_;
  std::vector<std::string> names_;
  store::TextWriter file_;
  TXT txt_;
  std::int64_t written_ = 0;
  int failures_ = 0;
};

}  // namespace burs::outputs
