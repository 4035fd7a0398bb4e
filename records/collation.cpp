#include "records/collation.h"

#include <array>
#include <cstdint>

#include "records/fields.h"

namespace burs {
namespace {

// Primary weight of every byte; never 0, so that the terminator 0 sorts a
// prefix before its longer texts.
std::array<std::uint8_t, 256> make_weights() {
  std::array<std::uint8_t, 256> w{};
  // Everything not placed below sorts after the letters, by byte.
  for (int b = 0; b < 256; ++b) w[b] = 0;
  std::uint8_t next = 1;
  w[' '] = next++;
  // Punctuation and other ASCII signs after the blank, before the digits.
  for (int b = 0x21; b < 0x80; ++b) {
    const bool alnum = (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
    if (!alnum) w[b] = next++;
  }
  for (int d = '0'; d <= '9'; ++d) w[d] = next++;
  // Letters: upper case, lower case and their variants share one weight.
  const char* order[] = {"Aa\xC2\xE2",  // a â
                         "Bb",
                         "Cc",
                         "\xC7\xE7",  // ç
                         "Dd",
                         "Ee",
                         "Ff",
                         "Gg",
                         "\xD0\xF0",  // ğ
                         "Hh",
                         "I\xFD",          // ı (dotless) pairs with I
                         "\xDDi\xCE\xEE",  // İ i î
                         "Jj",
                         "Kk",
                         "Ll",
                         "Mm",
                         "Nn",
                         "Oo",
                         "\xD6\xF6",  // ö
                         "Pp",
                         "Qq",
                         "Rr",
                         "Ss",
                         "\xDE\xFE",  // ş
                         "Tt",
                         "Uu\xDB\xFB",  // u û
                         "\xDC\xFC",    // ü
                         "Vv",
                         "Ww",
                         "Xx",
                         "Yy",
                         "Zz"};
  for (const char* group : order) {
    for (const char* p = group; *p; ++p) w[static_cast<unsigned char>(*p)] = next;
    ++next;
  }
  for (int b = 0; b < 256; ++b) {
    if (w[b] == 0) w[b] = next++;  // about 225 weights in all: they fit a byte
  }
  return w;
}

const std::array<std::uint8_t, 256>& weights() {
  static const auto w = make_weights();
  return w;
}

}  // namespace

void append_collation_key(std::string& out, std::string_view s) {
  s = rtrim(s);
  const auto& w = weights();
  for (unsigned char b : s) out += static_cast<char>(w[b]);
}

void append_collation_key_with_ties(std::string& out, std::string_view s) {
  s = rtrim(s);
  append_collation_key(out, s);
  out += '\0';
  // Tie-break by the bytes themselves; both sides have the same length here.
  out.append(s.data(), s.size());
}

std::string collation_key(std::string_view s) {
  std::string k;
  k.reserve(s.size());
  append_collation_key(k, s);
  return k;
}

int collate(std::string_view a, std::string_view b) {
  a = rtrim(a);
  b = rtrim(b);
  const auto& w = weights();
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const auto wa = w[static_cast<unsigned char>(a[i])];
    const auto wb = w[static_cast<unsigned char>(b[i])];
    if (wa != wb) return wa < wb ? -1 : 1;
  }
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return 0;
}

int collate_ties(std::string_view a, std::string_view b) {
  const int c = rtrim(a).compare(rtrim(b));
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

int collate_exact(std::string_view a, std::string_view b) {
  const int c = collate(a, b);
  return c != 0 ? c : collate_ties(a, b);
}

}  // namespace burs
