#pragma once

// Field kinds of the records: fixed-width text, NUL-terminated text, numeric
// pictures. Text inside records is Windows-1254 bytes.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace burs {

// Removes trailing spaces. Wide fields are mostly blank: eight bytes are
// looked at a time.
inline std::string_view rtrim(std::string_view s) {
  constexpr std::uint64_t kBlanks = 0x2020202020202020ULL;
  std::size_t n = s.size();
  while (n >= 8) {
    std::uint64_t w;
    std::memcpy(&w, s.data() + n - 8, 8);
    if (w != kBlanks) break;
    n -= 8;
  }
  while (n > 0 && s[n - 1] == ' ') --n;
  return s.substr(0, n);
}

// Removes leading and trailing spaces and tabs.
inline std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Fixed-width comparison: the shorter side counts as filled with spaces, so
// trailing spaces never matter, leading ones and case do. Byte order.
inline int compare_fixed(std::string_view a, std::string_view b) {
  a = rtrim(a);
  b = rtrim(b);
  const int c = a.compare(b);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}
inline bool equal_fixed(std::string_view a, std::string_view b) { return rtrim(a) == rtrim(b); }

// Text of N bytes, filled with spaces after the value, a longer value cut at N.
template <std::size_t N>
struct Text {
  char v[N];
  Text() { clear(); }
  Text(std::string_view s) { set(s); }  // NOLINT: assigning a text is the normal use
  void clear() { std::memset(v, ' ', N); }
  void set(std::string_view s) {
    const std::size_t n = std::min(N, s.size());
    if (n != 0) std::memcpy(v, s.data(), n);  // an empty view may have no bytes at all
    std::memset(v + n, ' ', N - n);
  }
  Text& operator=(std::string_view s) {
    set(s);
    return *this;
  }
  std::string_view view() const { return {v, N}; }          // all N bytes
  std::string_view value() const { return rtrim(view()); }  // without trailing spaces
  std::string str() const { return std::string(value()); }
  bool blank() const { return value().empty(); }
  static constexpr std::size_t width = N;
  friend bool operator==(const Text& a, std::string_view b) { return equal_fixed(a.view(), b); }
};

// NUL-terminated text of at most N characters in N + 1 bytes.
template <std::size_t N>
struct CStr {
  char v[N + 1];
  CStr() { clear(); }
  CStr(std::string_view s) { set(s); }  // NOLINT
  void clear() { std::memset(v, 0, N + 1); }
  void set(std::string_view s) {
    // Stops at an embedded NUL, as a NUL-terminated field can hold nothing after it.
    s = s.substr(0, std::min(s.find('\0'), s.size()));
    const std::size_t n = std::min(N, s.size());
    if (n != 0) std::memcpy(v, s.data(), n);
    std::memset(v + n, 0, N + 1 - n);
  }
  CStr& operator=(std::string_view s) {
    set(s);
    return *this;
  }
  std::string_view view() const { return {v, ::strnlen(v, N)}; }  // up to the NUL
  std::string_view value() const { return rtrim(view()); }
  std::string str() const { return std::string(view()); }
  bool blank() const { return value().empty(); }
  static constexpr std::size_t width = N;
  friend bool operator==(const CStr& a, std::string_view b) { return equal_fixed(a.view(), b); }
};

// Text of N bytes that holds a whole number as N digits with leading zeros
// (student numbers: 11 digits; queue scores: 4 digits).
template <std::size_t N>
struct Pic : Text<N> {
  using Text<N>::Text;
  using Text<N>::operator=;
  Pic() = default;
  // Writes the number in the picture's form; a negative number or one with
  // more than N digits keeps its last N digits (the field cannot hold more).
  void set_number(std::int64_t n) {
    char buf[32];
    std::uint64_t u = n < 0 ? static_cast<std::uint64_t>(-n) : static_cast<std::uint64_t>(n);
    for (std::size_t i = 0; i < N; ++i) {
      buf[N - 1 - i] = static_cast<char>('0' + u % 10);
      u /= 10;
    }
    this->set(std::string_view(buf, N));
  }
  // Reads the number back through the picture: leading blanks skipped, digits
  // up to the first other character; 0 when there are none.
  std::int64_t number() const {
    std::string_view s = this->view();
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    std::int64_t n = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) n = n * 10 + (s[i] - '0');
    return n;
  }
};

// Day number counted from 28 December 1800 (day 0); 0 means no date.
using DayNumber = std::int32_t;

}  // namespace burs
