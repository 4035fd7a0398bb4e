#include "records/export_records.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "records/cp1254.h"

namespace burs {

BURS_DEFINE_LAYOUT(ASC, "ASC", BURS_ASC_FIELDS)
BURS_DEFINE_LAYOUT(TXT, "TXT", BURS_TXT_FIELDS)

namespace {

std::vector<const char*> titles_of(const Layout& layout) {
  std::vector<const char*> titles;
  for (const Field& f : layout.fields) titles.push_back(f.title);
  return titles;
}

}  // namespace

std::span<const char* const> asc_titles() {
  static const std::vector<const char*> titles = titles_of(ASC::layout());
  return titles;
}

std::span<const char* const> txt_titles() {
  static const std::vector<const char*> titles = titles_of(TXT::layout());
  return titles;
}

void set_titles(void* rec, const Layout& layout, std::span<const char* const> titles) {
  const std::size_t n = std::min(layout.fields.size(), titles.size());
  for (std::size_t i = 0; i < n; ++i) set_field_text(rec, layout.fields[i], from_utf8(titles[i]));
}

std::string fixed_width_line(const void* rec, const Layout& layout) {
  std::string line;
  line.reserve(layout.record_size);
  const char* base = static_cast<const char*>(rec);
  for (const Field& f : layout.fields) {
    switch (f.kind) {
      case Kind::Text:
      case Kind::Pic:
        line.append(base + f.offset, f.size);
        break;
      case Kind::CStr: {
        const std::string_view v = field_text(rec, f);
        line += v;
        line.append(static_cast<std::size_t>(f.width) - v.size(), ' ');
        break;
      }
      default: {
        const std::string v = field_as_text(rec, f);
        line += v;
        if (v.size() < static_cast<std::size_t>(f.width))
          line.append(static_cast<std::size_t>(f.width) - v.size(), ' ');
        break;
      }
    }
  }
  return line;
}

}  // namespace burs
