// The property paths: any text is parsed safely; a parsed range has its
// corners in order and within the sheet's columns; the parse ignores case;
// a range written back as A1 text parses to the same path.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "sheets/property_path.h"

using namespace burs::sheets;

namespace {

std::string lower(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

bool same(const std::optional<PropertyPath>& a, const std::optional<PropertyPath>& b) {
  if (a.has_value() != b.has_value()) return false;
  if (!a) return true;
  if (a->property != b->property) return false;
  return !is_range_property(a->property) || a->range == b->range;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path(reinterpret_cast<const char*>(data), size);
  const std::optional<PropertyPath> p = parse_path(path);
  if (!same(p, parse_path(lower(path)))) std::abort();
  if (!p || !is_range_property(p->property)) return 0;
  const CellRange& r = p->range;
  if (r.top < 1 || r.top > r.bottom || r.left < 1 || r.left > r.right || r.right > kMaxColumns) std::abort();
  const std::string again = "Application.Worksheets(1).Range(\"" + range_text(r) + "\")." + property_name(p->property);
  if (!same(p, parse_path(again))) std::abort();
  return 0;
}
