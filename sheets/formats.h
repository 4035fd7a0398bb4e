#pragma once

// The workbook's formats as operations on ranges: see below.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "sheets/workbook.h"

namespace burs::sheets::detail {

// Formats: each assignment of a format attribute to a range is kept as
// one operation; its place in the list is its order. Resolving a cell takes,
// attribute by attribute, the latest operation that covers it.

enum Attr : std::uint8_t { kFontName, kFontSize, kHorizontal, kVertical, kWrap, kBorder, kAttrs };

struct FormatOp {
  std::uint32_t top, bottom, left, right;
  Attr attr;
  std::uint32_t value;  // font name id, size in hundredths of a point, enum, truth

  bool covers_columns(std::uint32_t l, std::uint32_t r) const { return left <= l && r <= right; }
};

struct HeightOp {
  std::uint32_t top, bottom;
  float height;
};

// Attribute values by the latest operation that set each.
struct Resolution {
  std::uint32_t order[kAttrs] = {};  // operation index + 1; 0: unset
  std::uint32_t value[kAttrs] = {};

  void take(const FormatOp& op, std::uint32_t index) {
    if (index + 1 > order[op.attr]) {
      order[op.attr] = index + 1;
      value[op.attr] = op.value;
    }
  }
  // The format's key: every attribute packed; 0 is the default format.
  std::uint64_t key() const {
    return std::uint64_t(value[kFontName]) | std::uint64_t(value[kFontSize]) << 16 |
           std::uint64_t(value[kHorizontal]) << 32 | std::uint64_t(value[kVertical]) << 40 |
           std::uint64_t(value[kWrap]) << 48 | std::uint64_t(value[kBorder]) << 56;
  }
};

// The distinct formats met while walking, each once; id 0 is the default.
class FormatTable {
 public:
  explicit FormatTable(const std::vector<std::string>& fonts) : fonts_(fonts) {
    formats_.emplace_back();
    ids_.emplace(0, 0);
  }

  std::uint32_t intern(std::uint64_t key) {
    const auto [it, added] = ids_.try_emplace(key, static_cast<std::uint32_t>(formats_.size()));
    if (added) {
      CellFormat f;
      f.font_name = fonts_[key & 0xFFFF];
      f.font_size = static_cast<double>((key >> 16) & 0xFFFF) / 100.0;
      f.horizontal = static_cast<HAlign>((key >> 32) & 0xFF);
      f.vertical = static_cast<VAlign>((key >> 40) & 0xFF);
      f.wrap = ((key >> 48) & 0xFF) != 0;
      f.border = static_cast<LineStyle>((key >> 56) & 0xFF);
      formats_.push_back(std::move(f));
    }
    return it->second;
  }
  const CellFormat& operator[](std::uint32_t id) const { return formats_[id]; }

 private:
  const std::vector<std::string>& fonts_;
  std::vector<CellFormat> formats_;
  std::unordered_map<std::uint64_t, std::uint32_t> ids_;
};

struct Merge {
  std::uint32_t top, bottom, left, right;
  bool overlaps(const Merge& o) const {
    return top <= o.bottom && o.top <= bottom && left <= o.right && o.left <= right;
  }
};

}  // namespace burs::sheets::detail
