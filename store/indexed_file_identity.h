#pragma once

// Which file is open: a file open for writing notes the device and inode of
// the file and of its journal's side files at the open, and before each
// change looks whether its name still leads to it (IndexedFile::open). A
// file whose name no longer does is kept under a name of its own beside it.

#include <sys/types.h>

#include <ctime>
#include <string>

namespace burs::store::file_internals {

// A file as the file system knows it, whatever its name.
struct FileIdentity {
  bool known = false;
  dev_t dev = 0;
  ino_t ino = 0;
};
// What stands at `path` now (a link itself, not what it leads to); not
// known when nothing does.
FileIdentity identity_of(const std::string& path);
// What a rescued copy adds to the file's name at the moment `t`:
// ".kurtarilan-" and the local date and time.
std::string rescue_suffix(std::time_t t);

}  // namespace burs::store::file_internals
