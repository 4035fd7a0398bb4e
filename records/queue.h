#pragma once

// In-memory ordered list of fixed-layout entries with a buffer: append the
// buffer, fetch an entry into it, rewrite or remove the entry last fetched.

#include <algorithm>
#include <cstddef>
#include <vector>

namespace burs {

template <class Entry>
class Queue {
 public:
  Entry buf;  // the queue's buffer: the current entry's fields

  void clear() {
    items_.clear();
    fetched_ = 0;
  }
  void append() { items_.push_back(buf); }
  void append(const Entry& e) { items_.push_back(e); }

  // Fetches the entry at position n (1 = first) into the buffer; false when
  // there is none.
  bool fetch(std::size_t n) {
    if (n < 1 || n > items_.size()) return false;
    buf = items_[n - 1];
    fetched_ = n;
    return true;
  }
  // Rewrites or removes the entry last fetched; false when none was fetched.
  bool rewrite() {
    if (fetched_ < 1 || fetched_ > items_.size()) return false;
    items_[fetched_ - 1] = buf;
    return true;
  }
  bool remove() {
    if (fetched_ < 1 || fetched_ > items_.size()) return false;
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(fetched_ - 1));
    fetched_ = 0;
    return true;
  }
  std::size_t count() const { return items_.size(); }
  // Makes room for n entries at once (std::bad_alloc when there is none).
  void reserve(std::size_t n) { items_.reserve(n); }
  std::size_t fetched() const { return fetched_; }

  // Stable sort: entries equal under `less` (a bool(const Entry&, const
  // Entry&)) keep their order.
  template <class Less>
  void sort(Less less) {
    std::stable_sort(items_.begin(), items_.end(), less);
    fetched_ = 0;
  }

  const Entry& operator[](std::size_t i) const { return items_[i]; }  // 0-based
  Entry& operator[](std::size_t i) { return items_[i]; }
  const std::vector<Entry>& items() const { return items_; }

 private:
  std::vector<Entry> items_;
  std::size_t fetched_ = 0;
};

}  // namespace burs
