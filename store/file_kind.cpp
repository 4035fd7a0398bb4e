/*
 * Gives the two kinds as objects built on first call and kept, and reduces field names to
 * positions in a layout.
 */
#include "store/file_kind.h"

#include <algorithm>

namespace burs::store {

const FileKind& result_file_kind() {
  static const FileKind kind{&SON::layout(), "SONUC", true};
  return kind;
}

const FileKind& ranking_file_kind() {
  static const FileKind kind{&RAP::layout(), "RAPOR"};
  return kind;
}

FieldSet::FieldSet(const Layout& layout, std::initializer_list<std::string_view> names)
    : FieldSet(layout, std::span<const std::string_view>(names.begin(), names.size())) {}

FieldSet::FieldSet(const Layout& layout, std::span<const std::string_view> names) : layout_(&layout) {
  for (std::string_view name : names) {
    const Field& f = layout.field(name);
    indexes_.push_back(static_cast<int>(&f - layout.fields.data()));
  }
  // unique drops only neighbouring repeats, so the sort comes first: 4, 1, 4 becomes 1, 4, 4 and
  // then 1, 4.
  std::sort(indexes_.begin(), indexes_.end());
  indexes_.erase(std::unique(indexes_.begin(), indexes_.end()), indexes_.end());
}

}  // namespace burs::store
