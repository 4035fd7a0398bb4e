#pragma once

// What is checked of an indexed file: at every open, that it is a file of
// this program that may be opened (its header, its side files, the
// permission to read it), and, as no open does, the whole file.

#include <functional>
#include <string>

#include "records/status.h"
#include "store/indexed_file.h"
#include "store/journal.h"

namespace burs::store {

// What check_whole found.
struct WholeCheck {
  Status structure;       // the pages and indexes, as SQLite's check finds them
  long long records = 0;  // records read
  long long damaged = 0;  // of those, refused as damaged
  ChainState chain;       // the journal's whole chain (a journaled file)
};
// The whole open file checked, as no open does (an open checks nothing that
// grows with the file, and a read checks the records it reads): the
// structure of every page and every index against the records, every
// record against its checksum and keys, and the journal's whole chain.
// Each damaged record's refusal is handed to `damaged`, and the check goes
// on. Ok when the structure and every record are sound (the chain's
// state is in the result, to be judged by the caller); otherwise the
// first failure.
Status check_whole(IndexedFile& file, WholeCheck& out, const std::function<void(const Status&)>& damaged);

namespace file_internals {

// Whether the file begins as SQLite's files do; when it cannot be read,
// false with the reason in `open_errno` (where given).
bool has_sqlite_header(const std::string& path, int* open_errno = nullptr);
// The same as a status: NotOurs for a file of another program, the reason
// when it cannot be read.
Status sqlite_header(const std::string& path, const std::string& shown);
// The refusal of a file this user may not read (or a folder it may not
// enter): it names the folder, as the permission is set there or on the file.
Status no_permission(const std::string& path, const std::string& shown);
// A side file of SQLite's beside `path` ("-wal", "-shm") that is not a plain
// file (a symbolic link, a directory...) is never opened through: refused
// with its name.
Status side_files_plain(const std::string& path, const std::string& shown);
// The seal that earlier versions left beside a result file ("-checked"),
// by which they skipped the whole-file check: no longer trusted, and taken
// away when the file is next written.
void remove_old_seal(const std::string& path);

}  // namespace file_internals

}  // namespace burs::store
