#pragma once

// The layout version of the result and ranking files, kept in the file's
// header (SQLite's user_version) beside the signature of its fields and keys
// in burs_meta. Version 0 wrote its keys with the case of each collated
// text right after it, versions 1 and 2 with every case after all parts,
// version 3 in the current form (key_codec.h); version 4 added each
// record's checksum, which every read checks with its keys. A file of an earlier
// version is read as it is (or, where its layout cannot be read so, a reader says that a writer
// must open it once), and the first writer that opens it brings it up to
// date in one transaction; a file of a later version is refused with a
// message that names both versions. Version 2 added the result file's
// journal (journal.h), which starts with the upgrade's entry. A file given
// an earlier version to write (Environment::layout_version) makes its files
// as an earlier program did.

#include "store/key_codec.h"

namespace burs::store {

inline constexpr int kLayoutVersion = 4;

// The form of a version's keys.
KeyForm key_form_of(int version);

}  // namespace burs::store
