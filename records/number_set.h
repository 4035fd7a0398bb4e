#pragma once

// A set of student numbers kept in one flat table: 8 bytes a slot, at most
// half of them filled, so about 16 bytes a number where a node-based set
// takes some 40. Numbers are 0 to 99,999,999,999; no other value is kept.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace burs {

class NumberSet {
 public:
  // Adds `number`; false when it was there already (or is below 0).
  bool insert(std::int64_t number) {
    if (number < 0) return false;
    if ((size_ + 1) * 2 > slots_.size()) grow();
    std::uint64_t& slot = slots_[slot_of(slots_, number)];
    if (slot != kEmpty) return false;
    slot = static_cast<std::uint64_t>(number);
    ++size_;
    return true;
  }
  bool contains(std::int64_t number) const {
    if (number < 0 || slots_.empty()) return false;
    return slots_[slot_of(slots_, number)] != kEmpty;
  }
  std::size_t size() const { return size_; }
  void clear() {
    slots_.clear();
    slots_.shrink_to_fit();
    size_ = 0;
  }

 private:
  static constexpr std::uint64_t kEmpty = ~std::uint64_t{0};

  // The slot that holds `number`, or the empty one where it would go
  // (linear probing over a power-of-two table that is never full).
  static std::size_t slot_of(const std::vector<std::uint64_t>& table, std::int64_t number) {
    const std::uint64_t key = static_cast<std::uint64_t>(number);
    const std::size_t mask = table.size() - 1;
    // A multiplicative hash spreads numbers that differ in their last
    // digits only, as a faculty's numbers do.
    std::size_t at = static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 17) & mask;
    while (table[at] != kEmpty && table[at] != key) at = (at + 1) & mask;
    return at;
  }
  void grow() {
    std::vector<std::uint64_t> bigger(slots_.empty() ? 64 : slots_.size() * 2, kEmpty);
    for (const std::uint64_t key : slots_)
      if (key != kEmpty) bigger[slot_of(bigger, static_cast<std::int64_t>(key))] = key;
    slots_.swap(bigger);
  }

  std::vector<std::uint64_t> slots_;
  std::size_t size_ = 0;
};

}  // namespace burs
