#pragma once

// The one way a file is written anew: under a hidden temporary name in the
// same directory (readable by its owner only, or by its group too in a
// folder set up for a group: files/modes.h), forced to disk and only then
// moved over the final name, with the directory's entry forced to disk too.
// A run killed, stopped or failing half-way leaves the earlier file as it
// was and never a half-written one under the final name. Failures are
// given as the system's error numbers; the callers say what failed. While
// a NewFile lives it holds a shared lock on its directory, so that the
// removal of leftovers (below) never takes a temporary file being written.
// After a stop signal no file is moved into place (EINTR).

#include <string>

namespace burs::files {

class NewFile {
 public:
  // Reserves a new, empty temporary file beside `final_name` (mode 0600, or
  // 0660 in a folder shared with a group);
  // error() is the error number when that failed.
  explicit NewFile(std::string final_name);
  // Removes the temporary file unless it was moved into place.
  ~NewFile();
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;

  int error() const { return error_; }
  const std::string& temp_name() const { return temp_; }
  const std::string& final_name() const { return final_; }

  // Forces the temporary file to disk (the writer must have closed it):
  // 0 or the error number; `opened` tells whether the failure came only once
  // the file was open.
  int sync(bool& opened) const;
  // Moves it over the final name (after sync()): 0 or the error number; on
  // failure the final name is untouched.
  int replace();
  // The same when no file may be replaced: EEXIST when a file of the final
  // name has appeared meanwhile, which then stays.
  int replace_nothing();
  // Removes the temporary file now (also done by the destructor).
  void discard();

 private:
  std::string final_;
  std::string temp_;
  int error_ = 0;
  bool moved_ = false;
  int dir_lock_ = -1;
};

// Removes from `dir` the temporary files that a run killed or crashed left
// behind: regular files of this user, mode 0600 or 0660, named exactly as
// temp_pattern() names them (".NAME.XXXXXX", six letters or digits), one
// link only (and their side files "-journal", "-wal", "-shm" of a store
// written there); and empty scratch folders of that name (mode 0700). Nothing is removed while any writer of this
// program has a NewFile open in that folder (its lock is taken without waiting). Returns how many were removed.
int remove_leftover_temporaries(const std::string& dir);

// The hidden name beside `final_name` for a temporary file or directory
// (mkstemp's or mkdtemp's pattern): a dot, the final name, a dot and six
// random letters; cut so that it fits wherever the final name does.
std::string temp_pattern(const std::string& final_name);

// Forces a file's directory entry to disk (after a rename or a create).
void sync_directory_of(const std::string& name);

// The reason of a failed system call in Turkish, the system's own text after
// it in brackets: "izin yok (Permission denied)".
std::string system_reason(int err);

}  // namespace burs::files
