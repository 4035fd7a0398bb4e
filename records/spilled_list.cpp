#include "records/spilled_list.h"
#include "records/scratch_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace burs {

namespace {}  // namespace

SpilledBlocks::SpilledBlocks(std::size_t entry_size) : entry_size_(entry_size) {}

SpilledBlocks::~SpilledBlocks() {
  if (fd_ >= 0) ::close(fd_);
}

void SpilledBlocks::clear() {
  count_ = 0;
  tail_.clear();
  held_.clear();
  in_file_ = 0;
  file_failed_ = false;
  cache_block_ = static_cast<std::size_t>(-1);
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

void SpilledBlocks::append(const void* entry) {
  const std::size_t block_bytes = kBlockEntries * entry_size_;
  if (tail_.size() == block_bytes) spill();
  if (tail_.capacity() < block_bytes) tail_.reserve(block_bytes);
  const auto* b = static_cast<const char*>(entry);
  tail_.insert(tail_.end(), b, b + entry_size_);
  ++count_;
}

void SpilledBlocks::spill() {
  if (!file_failed_ && held_.empty()) {
    if (fd_ < 0) fd_ = open_scratch_file("list");
    const auto at = static_cast<off_t>(in_file_ * tail_.size());
    std::size_t done = 0;
    while (fd_ >= 0 && done < tail_.size()) {
      const ssize_t w = ::pwrite(fd_, tail_.data() + done, tail_.size() - done, at + static_cast<off_t>(done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) break;
      done += static_cast<std::size_t>(w);
    }
    if (done == tail_.size()) {
      ++in_file_;
      tail_.clear();
      return;
    }
    file_failed_ = true;  // this block and every later one stay in memory
  }
  std::vector<char> full;
  full.reserve(tail_.size());
  held_.push_back(std::move(full));
  held_.back().swap(tail_);
}

bool SpilledBlocks::get(std::size_t i, void* out) const {
  if (i >= count_) return false;
  const std::size_t block = i / kBlockEntries;
  const std::size_t at = (i % kBlockEntries) * entry_size_;
  const char* from = nullptr;
  if (block < in_file_) {
    if (cache_block_ != block) {
      const std::size_t block_bytes = kBlockEntries * entry_size_;
      cache_.resize(block_bytes);
      std::size_t done = 0;
      while (done < block_bytes) {
        const ssize_t r =
            ::pread(fd_, cache_.data() + done, block_bytes - done, static_cast<off_t>(block * block_bytes + done));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        done += static_cast<std::size_t>(r);
      }
      if (done < block_bytes) {
        cache_block_ = static_cast<std::size_t>(-1);
        return false;
      }
      cache_block_ = block;
    }
    from = cache_.data() + at;
  } else if (block - in_file_ < held_.size()) {
    from = held_[block - in_file_].data() + at;
  } else {
    from = tail_.data() + at;
  }
  std::memcpy(out, from, entry_size_);
  return true;
}

}  // namespace burs
