#pragma once

// The journal's table inside an open file, as the file itself uses it when
// it is made, brought up to date and opened (Journal, journal.h, is how the
// store above reads and writes it). Only the store's own files include this.

#include <string>
#include <string_view>

#include "store/indexed_file_impl.h"
#include "store/journal.h"

namespace burs::store::file_internals {

// The journal's table made in the file.
Status create_journal_table(IndexedFile::Impl& file);
// An entry appended with its seq and hash; where this open proved the chain,
// the file's proven point moves on to it.
Status append_entry(IndexedFile::Impl& file, JournalEntry e);
// The chain checked from its first entry, or (`from_proven`) on from the
// last entry that an earlier check proved (kept in burs_meta), whose hash
// must still be the entry's.
Status check_chain(IndexedFile::Impl& file, ChainState& state, bool from_proven = false);
// The check of an open for writing: a file whose journal table is gone
// gets a new chain (reported as found: missing).
Status check_chain_at_open(IndexedFile::Impl& file, ChainState& state);

}  // namespace burs::store::file_internals
