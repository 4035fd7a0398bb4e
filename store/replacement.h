#pragma once

// A file that a run writes anew is written under a temporary name in the same
// directory and moved into place only when complete, so that a run killed,
// stopped or failing half-way leaves the earlier file as it was and never a
// half-written one under the final name.

#include <string>

#include "records/status.h"

namespace burs::store {

class Replacement {
 public:
  // Reserves a new, empty temporary file beside `final_name` (readable by its
  // owner only); status() tells whether that worked. A final name held by a
  // directory or another thing that is not a file fails here.
  explicit Replacement(std::string final_name);
  // Removes the temporary file unless it was moved into place.
  ~Replacement();
  Replacement(const Replacement&) = delete;
  Replacement& operator=(const Replacement&) = delete;

  const Status& status() const { return status_; }
  const std::string& temp_name() const { return temp_; }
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
  std::string temp_;
  Status status_;
  bool committed_ = false;
};

// Opens `name` for writing as a new file readable and writable by its owner
// only, failing when it exists; returns the descriptor or -1 (errno set).
int create_private_file(const std::string& name);

// Forces a file's directory entry to disk (after a rename or a create).
void sync_directory_of(const std::string& name);

}  // namespace burs::store
