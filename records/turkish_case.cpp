#include "records/turkish_case.h"

namespace burs {

char turkish_lower(char cp1254) {
  const auto b = static_cast<unsigned char>(cp1254);
  if (b == 'I') return static_cast<char>(0xFD);  // ı
  if (b == 0xDD) return 'i';                     // İ
  if (b >= 'A' && b <= 'Z') return static_cast<char>(b + 32);
  // À to Þ, but for × (0xD7); in Windows-1254 0xDD and 0xDE are İ and Ş.
  if (b >= 0xC0 && b <= 0xDE && b != 0xD7) return static_cast<char>(b + 32);
  return cp1254;
}

std::string turkish_lower(std::string_view cp1254) {
  std::string out(cp1254);
  for (char& c : out) c = turkish_lower(c);
  return out;
}

bool turkish_starts_with_folded(std::string_view text, std::string_view prefix) {
  if (prefix.size() > text.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (turkish_lower(text[i]) != turkish_lower(prefix[i])) return false;
  }
  return true;
}

}  // namespace burs
