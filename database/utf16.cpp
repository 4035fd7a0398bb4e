#include "database/utf16.h"

#include "records/cp1254.h"
#include "records/utf8.h"

namespace burs::database {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

}  // namespace

std::u16string utf8_to_utf16(std::string_view utf8) {
  std::u16string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const Utf8Char ch = decode_utf8(utf8.substr(i));
    i += ch.length;
    const char32_t c = ch.valid ? ch.code : kReplacement;
    if (c >= 0x10000) {
      out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
  }
  return out;
}

std::string utf16_to_utf8(std::u16string_view utf16) {
  std::string out;
  out.reserve(utf16.size());
  for (std::size_t i = 0; i < utf16.size(); ++i) {
    char32_t c = utf16[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 && utf16[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = kReplacement;
    }
    append_utf8(out, c);
  }
  return out;
}

void utf16_to_cp1254(std::u16string_view utf16, std::string& out) {
  out.resize(utf16.size());
  std::size_t n = 0;
  for (std::size_t i = 0; i < utf16.size(); ++i) {
    const char16_t c = utf16[i];
    if (c < 0x80) {
      out[n++] = static_cast<char>(c);
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      // A pair stands for a character beyond the page, a lone half for none.
      if (c <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 && utf16[i + 1] <= 0xDFFF) ++i;
      out[n++] = '?';
    } else {
      out[n++] = unicode_to_cp1254(c);
    }
  }
  out.resize(n);
}

}  // namespace burs::database
