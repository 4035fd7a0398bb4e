#pragma once

// The workbook's cell contents, held compactly: see below.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "sheets/values.h"
#include "sheets/workbook.h"

namespace burs::sheets::detail {

// Cell contents: a stream of entries in blocks that are never moved.
// An entry is a head (the column, as a step from the entry before it in the
// same row or, on a new row, in full; a new-row bit; the kind), the row when
// it is new, then the content: a text as its length, its bytes and a NUL; a
// text that ends in spaces as the length of the rest, the number of spaces,
// the rest's bytes and a NUL (fixed-width fields are mostly spaces); a whole
// number zigzagged; a real number's 8 bytes. Entries that come in ascending
// (row, column) order form one run; an entry at or before the one before it
// starts a new run, and a later run wins over an earlier one.

constexpr std::size_t kBlockSize = std::size_t(1) << 20;
constexpr std::size_t kMaxEntry = 3 + 5 + 3 + 3 + kMaxCellChars * 3 + 1;
static_assert(kMaxEntry <= kBlockSize);

enum Kind : std::uint8_t { kText = 0, kWhole = 1, kReal = 2, kSpacedText = 3 };

// Trailing spaces fewer than this are held as they are.
constexpr std::size_t kFewSpaces = 2;

inline std::size_t trailing_spaces(std::string_view t) {
  std::size_t n = t.size();
  while (n >= 8) {
    std::uint64_t w;
    std::memcpy(&w, t.data() + n - 8, 8);
    if (w != 0x2020202020202020ull) break;
    n -= 8;
  }
  while (n > 0 && t[n - 1] == ' ') --n;
  return t.size() - n;
}

// A stream of a single run (cells assigned in row order) that grows past
// this many blocks writes every block it has filled, and each it fills from
// then on, into a scratch file of its own (unlinked: it goes with the
// program) and frees it; the walk reads them back. Few, since every sheet
// holds its own: a listing spread over many sheets holds them many times. A
// stream of several runs, or one whose scratch file cannot be made or
// written, holds its blocks in memory.
constexpr std::size_t kHeldBlocks = 2;

// An unlinked file in the system's directory for temporary files; -1 when
// none can be made.
int open_scratch_file();

// The two blocks last read back from a scratch file by one reader: the
// entry handed on stays readable while the next one is read.
struct SpillBuffers {
  std::size_t block[2] = {SIZE_MAX, SIZE_MAX};
  std::unique_ptr<char[]> data[2];
  int next = 0;
};

struct Position {
  std::size_t block = 0, offset = 0;
  bool operator==(const Position&) const = default;
};

class CellStream {
 public:
  CellStream() = default;
  CellStream(const CellStream&) = delete;
  CellStream& operator=(const CellStream&) = delete;
  ~CellStream();

  void append(std::uint32_t row, std::uint32_t column, const Value& v) {
    if (const auto* t = std::get_if<std::string>(&v)) return append(row, column, kText, *t, 0, 0);
    if (const auto* i = std::get_if<std::int64_t>(&v)) return append(row, column, kWhole, {}, *i, 0);
    append(row, column, kReal, {}, 0, std::get<double>(v));
  }

  void append(std::uint32_t row, std::uint32_t column, Kind kind, std::string_view text, std::int64_t whole,
              double real) {
    const bool ascending = !runs_.empty() && (row > last_row_ || (row == last_row_ && column > last_column_));
    const bool new_row = !ascending || row != last_row_;
    char* p = reserve(3 + 5 + (kind == kText ? 3 + 3 + text.size() + 1 : 10));
    if (!ascending) runs_.push_back(Position{blocks_.size() - 1, blocks_.back().used});
    const std::uint32_t step = new_row ? column : column - last_column_;
    const std::size_t spaces = kind == kText ? trailing_spaces(text) : 0;
    if (spaces >= kFewSpaces) kind = kSpacedText;
    char* q = put_varint(p, (std::uint64_t(step) << 3) | (new_row ? 4u : 0u) | kind);
    if (new_row) q = put_varint(q, row);
    if (kind == kText || kind == kSpacedText) {
      text_bytes_ += text.size();
      if (kind == kSpacedText) {
        text.remove_suffix(spaces);
        q = put_varint(q, text.size());
        q = put_varint(q, spaces);
        spaces_ += spaces;
      } else {
        q = put_varint(q, text.size());
      }
      std::memcpy(q, text.data(), text.size());
      q += text.size();
      *q++ = '\0';
    } else if (kind == kWhole) {
      q = put_varint(q, (static_cast<std::uint64_t>(whole) << 1) ^ static_cast<std::uint64_t>(whole >> 63));
    } else {
      std::memcpy(q, &real, 8);
      q += 8;
    }
    blocks_.back().used += static_cast<std::size_t>(q - p);
    last_row_ = row;
    last_column_ = column;
  }

  std::size_t text_bytes() const { return text_bytes_; }
  // Trailing spaces held as counts.
  std::size_t spaces() const { return spaces_; }
  // The blocks' bytes, those in the scratch file among them: what the
  // contents come to.
  std::size_t bytes_held() const { return blocks_.size() * kBlockSize + runs_.capacity() * sizeof(Position); }
  // Blocks written to the scratch file.
  std::size_t spilled_blocks() const { return spilled_; }
  std::size_t runs() const { return runs_.size(); }
  Position run_begin(std::size_t i) const { return runs_[i]; }
  Position end() const { return blocks_.empty() ? Position{} : Position{blocks_.size() - 1, blocks_.back().used}; }
  Position run_end(std::size_t i) const { return i + 1 < runs_.size() ? runs_[i + 1] : end(); }

  // Steps over the gap at the end of a block.
  void normalise(Position& p) const {
    if (p.block + 1 < blocks_.size() && p.offset == blocks_[p.block].used) p = Position{p.block + 1, 0};
  }
  const char* at(const Position& p) const { return blocks_[p.block].data + p.offset; }
  // The block's bytes: held, or read back from the scratch file into one of
  // `buffers`.
  const char* block_data(std::size_t block, SpillBuffers* buffers) const;
  bool spilled(std::size_t block) const { return blocks_[block].data == nullptr; }

 private:
  struct Block {
    char* data;
    std::size_t used;
  };

  char* reserve(std::size_t need) {
    if (blocks_.empty() || kBlockSize - blocks_.back().used < need) {
      // Every entry so far is of the first run: the block filled is read by
      // that run's reader alone.
      // The first to outgrow the held blocks writes out those before it too:
      // a workbook of many large sheets holds no more than a block of each.
      if (runs_.size() == 1 && blocks_.size() == kHeldBlocks)
        for (std::size_t b = 0; b + 1 < kHeldBlocks; ++b) spill(b);
      if (runs_.size() == 1 && blocks_.size() >= kHeldBlocks) spill(blocks_.size() - 1);
      char* data = static_cast<char*>(std::malloc(kBlockSize));
      if (!data) throw std::bad_alloc();
      blocks_.push_back(Block{data, 0});
    }
    return blocks_.back().data + blocks_.back().used;
  }

  static char* put_varint(char* p, std::uint64_t v) {
    while (v >= 0x80) {
      *p++ = static_cast<char>(v | 0x80);
      v >>= 7;
    }
    *p++ = static_cast<char>(v);
    return p;
  }

  // Writes the block to the scratch file and frees it; kept when it fails.
  void spill(std::size_t block);

  std::vector<Block> blocks_;
  std::vector<Position> runs_;
  int fd_ = -1;
  bool spill_failed_ = false;
  std::size_t spilled_ = 0;
  std::uint32_t last_row_ = 0, last_column_ = 0;
  std::size_t text_bytes_ = 0;
  std::size_t spaces_ = 0;
};

inline std::uint64_t get_varint(const char*& p) {
  std::uint64_t v = 0;
  int shift = 0;
  for (;;) {
    const auto b = static_cast<unsigned char>(*p++);
    v |= std::uint64_t(b & 0x7F) << shift;
    if (b < 0x80) return v;
    shift += 7;
  }
}

// Reads one run.
class RunReader {
 public:
  RunReader(const CellStream& s, Position begin, Position end) : s_(&s), pos_(begin), end_(end) { next(); }

  bool valid() const { return valid_; }
  std::uint32_t row() const { return row_; }
  std::uint32_t column() const { return column_; }
  // A text's content is its bytes without the trailing spaces that spaces()
  // counts.
  const CellContent& content() const { return content_; }
  std::size_t spaces() const { return spaces_; }

  void next() {
    s_->normalise(pos_);
    if (pos_ == end_) {
      valid_ = false;
      return;
    }
    if (!buffers_ && s_->spilled(pos_.block)) buffers_ = std::make_shared<SpillBuffers>();
    const char* start = s_->block_data(pos_.block, buffers_.get()) + pos_.offset;
    const char* p = start;
    const std::uint64_t head = get_varint(p);
    const auto step = static_cast<std::uint32_t>(head >> 3);
    if (head & 4) {
      row_ = static_cast<std::uint32_t>(get_varint(p));
      column_ = step;
    } else {
      column_ += step;
    }
    content_.blank = false;
    spaces_ = 0;
    switch (head & 3) {
      case kText:
      case kSpacedText: {
        const std::size_t n = get_varint(p);
        if ((head & 3) == kSpacedText) spaces_ = get_varint(p);
        content_.kind = ValueKind::Text;
        content_.text = std::string_view(p, n);
        p += n + 1;
        break;
      }
      case kWhole: {
        const std::uint64_t z = get_varint(p);
        content_.kind = ValueKind::Whole;
        content_.whole = static_cast<std::int64_t>((z >> 1) ^ (~(z & 1) + 1));
        break;
      }
      default:
        content_.kind = ValueKind::Real;
        std::memcpy(&content_.real, p, 8);
        p += 8;
        break;
    }
    pos_.offset += static_cast<std::size_t>(p - start);
    valid_ = true;
  }

 private:
  const CellStream* s_;
  std::shared_ptr<SpillBuffers> buffers_;  // shared by the reader's copies
  Position pos_, end_;
  bool valid_ = false;
  std::uint32_t row_ = 0, column_ = 0;
  CellContent content_;
  std::size_t spaces_ = 0;
};

// Reads every run at once in (row, column) order; where runs hold the same
// cell, the latest run's content is the one read.
class CellReader {
 public:
  explicit CellReader(const CellStream& s) {
    for (std::size_t i = 0; i < s.runs(); ++i) {
      RunReader r(s, s.run_begin(i), s.run_end(i));
      if (r.valid()) runs_.push_back(r);
    }
    for (std::size_t i = 0; i < runs_.size(); ++i) heap_.push_back(i);
    std::make_heap(heap_.begin(), heap_.end(), later_);
    next();
  }

  bool valid() const { return valid_; }
  std::uint32_t row() const { return row_; }
  std::uint32_t column() const { return column_; }
  const CellContent& content() const { return content_; }

  void next() {
    if (runs_.size() == 1) {
      RunReader& r = runs_[0];
      valid_ = r.valid();
      if (!valid_) return;
      row_ = r.row(), column_ = r.column();
      take(r);
      r.next();
      return;
    }
    valid_ = !heap_.empty();
    if (!valid_) return;
    row_ = runs_[heap_.front()].row(), column_ = runs_[heap_.front()].column();
    while (!heap_.empty() && runs_[heap_.front()].row() == row_ && runs_[heap_.front()].column() == column_) {
      std::pop_heap(heap_.begin(), heap_.end(), later_);
      RunReader& r = runs_[heap_.back()];
      take(r);
      r.next();
      if (r.valid()) {
        std::push_heap(heap_.begin(), heap_.end(), later_);
      } else {
        heap_.pop_back();
      }
    }
  }

 private:
  struct Later {
    const std::vector<RunReader>* runs;
    bool operator()(std::size_t a, std::size_t b) const {
      const RunReader& x = (*runs)[a];
      const RunReader& y = (*runs)[b];
      if (x.row() != y.row()) return x.row() > y.row();
      if (x.column() != y.column()) return x.column() > y.column();
      return a > b;
    }
  };

  // The content of the run's entry, a text with its trailing spaces put
  // back (after a NUL, as held).
  void take(const RunReader& r) {
    content_ = r.content();
    if (r.spaces() == 0) return;
    text_.assign(content_.text);
    text_.append(r.spaces(), ' ');
    content_.text = text_;
  }

  std::vector<RunReader> runs_;
  std::vector<std::size_t> heap_;
  Later later_{&runs_};
  bool valid_ = false;
  std::uint32_t row_ = 0, column_ = 0;
  CellContent content_;
  std::string text_;
};

}  // namespace burs::sheets::detail
