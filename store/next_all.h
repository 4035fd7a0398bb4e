#pragma once

// The gathered read of an indexed file: the rest of the file read at once,
// in the file's own order, and put in key order in memory.

#include <functional>

#include "records/status.h"
#include "store/file_kind.h"

namespace burs::store {

class IndexedFile;

// Reads on from the position of `file` to the last record as
// next(rec, only) would, handing each record read to `each`, which returns
// false to stop there; the position is then after the record last handed
// on. The records are those the file held when the reading began: `each`
// must not write to the file. Ends in NoRecord after the last record, or in
// the failure that ended it (every record before the failure handed on, in
// key order). Faster than next() one by one when most of the file is read.
// A file whose keys an earlier version wrote in another order is read in
// today's order (IndexedFile::in_current_order).
Status next_all(IndexedFile& file, void* rec, const FieldSet& only, const std::function<bool()>& each);

}  // namespace burs::store
