#pragma once

// An append-only list of fixed-layout entries that keeps only its newest
// block in memory: the blocks before it wait in an unlinked scratch file and
// are read back one block at a time, so that the list of a run over a
// million applicants costs a few hundred kilobytes of memory. Where the
// scratch file cannot be made or written, the blocks stay in memory.

#include <cstddef>
#include <cstring>
#include <type_traits>
#include <vector>

namespace burs {

// The bytes of the entries, `entry_size` each.
class SpilledBlocks {
 public:
  explicit SpilledBlocks(std::size_t entry_size);
  ~SpilledBlocks();
  SpilledBlocks(const SpilledBlocks&) = delete;
  SpilledBlocks& operator=(const SpilledBlocks&) = delete;

  void clear();
  // std::bad_alloc when a block that cannot be written out finds no memory.
  void append(const void* entry);
  std::size_t count() const { return count_; }
  // Copies entry i (0-based, below count()) into `out`; an entry that cannot
  // be read back is left as `out` held it, and false is returned.
  bool get(std::size_t i, void* out) const;

  // Entries per block.
  static constexpr std::size_t kBlockEntries = 2048;

 private:
  void spill();

  std::size_t entry_size_;
  std::size_t count_ = 0;
  std::vector<char> tail_;               // the newest block, being filled
  std::size_t in_file_ = 0;              // blocks written to the scratch file
  std::vector<std::vector<char>> held_;  // blocks after those, kept in memory
  int fd_ = -1;
  bool file_failed_ = false;         // every later block is held
  mutable std::vector<char> cache_;  // a block read back from the file
  mutable std::size_t cache_block_ = static_cast<std::size_t>(-1);
};

template <class Entry>
class SpilledList {
  static_assert(std::is_trivially_copyable_v<Entry>);

 public:
  Entry buf;  // the list's buffer: the entry that append() adds

  SpilledList() : blocks_(sizeof(Entry)) {}
  void clear() { blocks_.clear(); }
  void append() { blocks_.append(&buf); }
  void append(const Entry& e) { blocks_.append(&e); }
  std::size_t count() const { return blocks_.count(); }
  // Entry i (0-based, below count()); a blank entry when it cannot be read
  // back.
  Entry operator[](std::size_t i) const {
    Entry e{};
    blocks_.get(i, &e);
    return e;
  }

 private:
  SpilledBlocks blocks_;
};

}  // namespace burs
