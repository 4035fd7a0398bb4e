#pragma once

// What an indexed file holds: its kind (layout, keys, the identity written
// into it, whether it keeps a journal), and sets of a layout's fields for
// reads that need only some of them.

#include <initializer_list>
#include <span>
#include <string_view>
#include <vector>

#include "records/layout.h"
#include "records/list_records.h"
#include "records/result_records.h"

namespace burs::store {

// What a file holds: its layout (with the keys the record declares) and the
// identity written into it, so that a file of another kind or layout is
// recognised and left alone.
struct FileKind {
  const Layout* layout;
  const char* kind_name;   // "SONUC", "RAPOR": stored in the file
  bool journaled = false;  // keeps a journal of its changes (from version 2; journal.h)
};

// The result file's kind (record SON, keys NOKEY, NOTKEY, KODKEY) and the
// ranking file's (record RAP, key ADKEY). The keys are numbered as the
// records declare them: store::NOKEY is SON::NOKEY.
const FileKind& result_file_kind();
const FileKind& ranking_file_kind();
using enum SON::Key;
using enum RAP::Key;
// Position "in record order" (order of addition) instead of on a key.
constexpr int kRecordOrder = -1;

// Some fields of a layout, named once, for a read that needs only those: the
// others are not converted, and keep in the record what they held.
class FieldSet {
 public:
  // Every name must be a field of the layout.
  FieldSet(const Layout& layout, std::initializer_list<std::string_view> names);
  FieldSet(const Layout& layout, std::span<const std::string_view> names);
  const Layout& layout() const { return *layout_; }
  const std::vector<int>& indexes() const { return indexes_; }  // in field order

 private:
  const Layout* layout_;
  std::vector<int> indexes_;
};

}  // namespace burs::store
