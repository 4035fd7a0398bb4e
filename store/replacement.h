#pragma once

// A file that a run writes anew is written as a files::NewFile (a hidden
// temporary name in the same directory, moved into place only when complete
// and on disk), and never over a file that no output may replace.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "files/new_file.h"
#include "records/clock.h"
#include "records/status.h"

namespace burs::store {

class Replacement {
 public:
  // Reserves a new, empty temporary file beside `final_name` (readable by its
  // owner only); status() tells whether that worked. A final name held by a
  // directory or another thing that is not a file fails here, and so does
  // one that may not take an output (output_may_go_to) unless `store_file`:
  // the store checks for itself what its own files may replace.
  explicit Replacement(std::string final_name, bool store_file = false);
  // Removes the temporary file unless it was moved into place.
  ~Replacement();
  Replacement(const Replacement&) = delete;
  Replacement& operator=(const Replacement&) = delete;

  const Status& status() const { return status_; }
  const std::string& temp_name() const;
  const std::string& final_name() const { return final_; }

  // Forces the temporary file to disk and moves it over the final name (the
  // writer must have closed it). On failure the final name is untouched.
  [[nodiscard]] Status commit();
  // The same when no file may be replaced: when a file of the final name
  // has appeared meanwhile, it stays and the status is DuplicateKey.
  [[nodiscard]] Status commit_new();
  // Removes the temporary file now (also done by the destructor).
  void discard();

 private:
  Status sync_temp();

  std::string final_;
  std::unique_ptr<files::NewFile> file_;
  Status status_;
  bool store_file_ = false;
};

// Whether an output (a workbook, a page, a text file) may be written as
// `name`: never over, nor in the place of, a result or ranking file or one
// of their side files ("-wal", "-shm", "-checked", "-journal"), whether that
// file is found by its contents or by being one the program holds open
// (same device and inode, under any name). Nothing is changed either way.
Status output_may_go_to(const std::string& name);

// While it lives, the file `path` counts as held open by the program, so
// that no output is written over it (output_may_go_to).
class HeldFile {
 public:
  explicit HeldFile(const std::string& path);
  ~HeldFile();
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;

 private:
  unsigned long long dev_ = 0, ino_ = 0;
  bool held_ = false;
};

using files::system_reason;

// A hidden directory beside `final_name` for the scratch files of a library
// that writes the file (made with the owner's permissions only), removed
// with what it holds when it goes: a run killed while the library holds
// scratch files leaves nothing visible in the user's directory. path() is
// empty when the directory could not be made.
class ScratchDir {
 public:
  explicit ScratchDir(const std::string& final_name);
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Opens `name` for writing as a new file readable and writable by its owner
// only, failing when it exists; returns the descriptor or -1 (errno set).
int create_private_file(const std::string& name);

// The name of a file that each run writes anew beside the earlier ones:
// `stem`, the time " 2026-12-18 14-30-05", from the second copy on " (2)"
// and so on, then `ext`.
std::string stamped_file_name(std::string_view stem, const LocalTime& t, int copy, std::string_view ext);

// `name` in `dir`, or as it is when `dir` is empty.
std::string in_dir(const std::string& dir, const std::string& name);

// Saves a new file by `save_new` (which gives DuplicateKey when a file of
// that name has appeared meanwhile) under the first free name in `dir` of
// `name_of(copy)`, copies 1 to 9999; a name seen taken is passed over before
// anything is written. `written` receives the name (with `dir`).
Status save_under_first_free_name(const std::string& dir, const std::function<std::string(int copy)>& name_of,
                                  std::string& written, const std::function<Status(const std::string&)>& save_new);

// Writes `bytes` into the existing file `path` from its start, failing
// with `what`, the disk's own reason and `shown` as the file.
Status write_whole_file(const std::string& path, std::string_view bytes, const char* what, const std::string& shown);

using files::sync_directory_of;

}  // namespace burs::store
