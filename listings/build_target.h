#pragma once

// Where a spreadsheet listing's builds go. Each press of the Excel button
// asks the target for a new, empty automation object, runs the listing's
// assignments into it, then hands it back to be finished: saved as a file
// (and, in the desktop program, opened). Tests record the assignments; the
// programs write workbooks.

#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "records/clock.h"
#include "records/status.h"
#include "sheets/automation.h"
#include "sheets/xlsx_file.h"

namespace burs::listings {

// What became of one build.
struct BuildResult {
  // Assignments the automation object could not carry out, and the path of
  // the first of them; the build went on past them.
  std::int64_t errors = 0;
  std::string first_error;
  // Why no file was written (its name in the status), or ok.
  Status saved;
  // The file written; empty when none was.
  std::string file;
};

class BuildTarget {
 public:
  virtual ~BuildTarget() = default;
  // A new, empty automation object for one build. It replaces the object of
  // the previous build and stays valid until the next begin().
  virtual sheets::Automation& begin() = 0;
  // The build into the object of the last begin() has ended: its errors, and
  // the file it was saved as. `file_stem` names the listing in file names
  // ("GENEL DOKUM").
  virtual BuildResult finish(std::string_view file_stem) = 0;
};

// "GENEL DOKUM 2026-12-18 14-30-05.xlsx".
std::string listing_file_name(std::string_view file_stem, const LocalTime& t);

// The text of the stand-in's failure.
inline constexpr std::string_view kNoWriterText = "Tablo yazıcısı yok";

// A target for a program built without a spreadsheet writer: the builds run,
// and every finish fails with kNoWriterText.
class NoWriterTarget : public BuildTarget {
 public:
  NoWriterTarget();
  ~NoWriterTarget() override;
  sheets::Automation& begin() override;
  BuildResult finish(std::string_view file_stem) override;

 private:
  std::unique_ptr<sheets::Automation> sink_;
};

// What a workbook needs to be a build target: an automation object that
// starts empty, saves itself as one file and counts the assignments it could
// not carry out.
template <class Book>
concept SavableWorkbook = std::derived_from<Book, sheets::Automation> && std::default_initializable<Book> &&
    requires(Book& b, const Book& cb, const std::string& path) {
  // Writes the whole file at `path`; nothing is left under that
  // name when it fails.
  { b.save(path) } -> std::same_as<Status>;
  // The same, only where no file has that name (DuplicateKey otherwise).
  { cb.save_new(path) } -> std::same_as<Status>;
  { cb.error_count() } -> std::convertible_to<std::int64_t>;
  // The path of the first assignment it could not carry out.
  { cb.first_error() } -> std::convertible_to<std::string>;
};

// Workbooks saved under a new name in a directory for every build, or under
// one name given by the user; `opened` (the desktop program's) is handed
// every file written.
template <SavableWorkbook Book>
class WorkbookTarget : public BuildTarget {
 public:
  struct Options {
    std::string dir;         // "" for the current directory
    std::string fixed_file;  // used instead of a new name when not empty
    Clock clock;             // local_now when empty
    std::function<void(const std::string&)> opened;
  };

  explicit WorkbookTarget(Options o) : o_(std::move(o)) {
    if (!o_.clock) o_.clock = local_now;
  }

  sheets::Automation& begin() override {
    book_.reset();  // the previous workbook's memory goes before the new one grows
    book_ = std::make_unique<Book>();
    return *book_;
  }

  BuildResult finish(std::string_view file_stem) override {
    BuildResult r;
    if (!book_) return r;
    r.errors = book_->error_count();
    if (r.errors > 0) r.first_error = book_->first_error();
    if (!o_.fixed_file.empty()) {
      r.saved = book_->save(o_.fixed_file);
      if (r.saved) r.file = o_.fixed_file;
    } else {
      // A new name for every build, in the same second a numbered one; a
      // file there, even one made while this one was written, stays.
      r.saved = sheets::save_under_new_name(file_stem, o_.clock(), o_.dir, r.file,
                                            [&](const std::string& name) { return book_->save_new(name); });
    }
    if (r.saved && o_.opened) o_.opened(r.file);
    return r;
  }

  // The workbook of the last build (null before the first).
  const Book* book() const { return book_.get(); }

 private:
  Options o_;
  std::unique_ptr<Book> book_;
};

}  // namespace burs::listings
