#pragma once

// The files of a file written anew as a whole (IndexedFile::create_staged,
// publish, discard_staged): forcing it to disk before it takes its name, and
// the side files left beside a name.

#include <string>

#include "records/status.h"

namespace burs::store::file_internals {

// Forces a file to disk; a failure is said under `shown`.
Status sync_file(const std::string& path, const std::string& shown);
// SQLite's side files beside `path` ("-wal", "-shm") and an earlier
// version's seal ("-checked") removed.
void remove_side_files(const std::string& path);

}  // namespace burs::store::file_internals
