#pragma once

// Which file is open: a file open for writing notes the device and inode of
// the file and of its journal's side files at the open, and before each
// change looks whether its name still leads to it. A file replaced under the
// program (a copy renamed over it), deleted, or whose folder was removed is
// written no more: SQLite would go on writing into the file that has no name
// any more, and its journal would stay beside the file now at the name, to
// be applied to it at its next open as if it were its own.
// A file whose name no longer leads to it is kept under a name of its own
// beside it (IndexedFile::open).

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
