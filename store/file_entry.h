#pragma once

// A directory-queue entry from what the file system says of an item.

#include <sys/stat.h>

#include <string_view>

#include "records/list_records.h"

namespace burs::store {

// Clears `e` and fills NAME (Windows-1254), DATE and TIME of the last change
// (local time), SIZE (at most 2^31 - 1) and ATTRIB: 16 for a directory; a
// plain file carries the archive bit 32, as files usually do where these
// attributes come from (so directories sort first), plus 1 when its owner
// may not write it.
void fill_file_entry(FIL& e, std::string_view utf8_name, const struct stat& st);

}  // namespace burs::store
