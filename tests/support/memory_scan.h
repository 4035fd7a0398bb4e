#pragma once

// Looking for a secret in the whole writable memory of the test's process,
// for the tests that a connection text leaves no copy of itself behind.

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

namespace burs::test {

// How many times `needle` appears in the process's writable memory, outside
// the pages [skip, skip + skip_size) and the scan's own buffer.
inline int copies_in_memory(const char* needle, std::size_t size, const void* skip, std::size_t skip_size) {
  const std::size_t chunk = 1 << 20;
  void* buf = ::mmap(nullptr, chunk + size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (buf == MAP_FAILED) return -1;
  auto* bytes = static_cast<char*>(buf);
  const auto in = [](unsigned long a, const void* from, std::size_t n) {
    const auto f = reinterpret_cast<unsigned long>(from);
    return a >= f && a < f + n;
  };
  int found = 0;
  std::ifstream maps("/proc/self/maps");
  const int mem = ::open("/proc/self/mem", O_RDONLY | O_CLOEXEC);
  std::string line;
  while (std::getline(maps, line)) {
    unsigned long from = 0, to = 0;
    char perms[8] = {};
    if (std::sscanf(line.c_str(), "%lx-%lx %7s", &from, &to, perms) != 3 || perms[0] != 'r' || perms[1] != 'w')
      continue;
    if (in(from, skip, skip_size) || in(from, buf, chunk + size)) continue;
    for (unsigned long at = from; at < to; at += chunk) {
      const std::size_t want = std::min<unsigned long>(chunk + size, to - at);
      const ssize_t n = ::pread(mem, bytes, want, static_cast<off_t>(at));
      if (n <= 0) break;
      for (ssize_t i = 0; i + static_cast<ssize_t>(size) <= n && i < static_cast<ssize_t>(chunk); ++i) {
        if (std::memcmp(bytes + i, needle, size) == 0) ++found;
      }
    }
  }
  ::close(mem);
  ::munmap(buf, chunk + size);
  return found;
}

}  // namespace burs::test
