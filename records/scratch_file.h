#pragma once

// Unlinked scratch files: what a job holds outside memory while it runs
// (rows, entries, cell blocks). Nothing is left behind when the program
// ends, however it ends.

#include <sys/types.h>

#include <cstddef>
#include <string_view>

namespace burs {

// A new unlinked file, readable and writable by its owner only, in the
// system's directory for temporary files (TMPDIR, else /tmp); `kind` names
// it for the moment a system without O_TMPFILE needs a name ("rows"). -1
// when none can be made.
int open_scratch_file(std::string_view kind);

// All `n` bytes at offset `at`, through short writes and reads and
// interruptions; false on a failure or the end of the file.
bool write_all_at(int fd, const char* p, std::size_t n, off_t at);
bool read_all_at(int fd, char* p, std::size_t n, off_t at);

}  // namespace burs
