#pragma once

// The checksum each record of a result or ranking file carries (from
// layout version 4): a 64-bit FNV-1a hash over the record's stored column
// values, field by field, then its key blobs. Every value is preceded by
// its length, so that bytes moved from one value to the next change the
// hash too; a change of any one byte always changes it. It guards against
// damage, not against someone who means to change a record.

#include <cstdint>
#include <string_view>

namespace burs::store {

class RecordHash {
 public:
  void text(std::string_view bytes) {
    number(static_cast<std::int64_t>(bytes.size()));
    for (unsigned char b : bytes) byte(b);
  }
  void number(std::int64_t v) {
    const auto u = static_cast<std::uint64_t>(v);
    for (int i = 0; i < 8; ++i) byte(static_cast<unsigned char>(u >> (8 * i)));
  }
  // The value as an SQLite INTEGER holds it.
  std::int64_t value() const { return static_cast<std::int64_t>(h_); }

 private:
  void byte(unsigned char b) {
    h_ ^= b;
    h_ *= 0x100000001b3ULL;
  }
  std::uint64_t h_ = 0xcbf29ce484222325ULL;
};

}  // namespace burs::store
