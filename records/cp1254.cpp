#include "records/cp1254.h"

#include <array>
#include <cstdio>

#include "records/utf8.h"

namespace burs {
namespace {

// 0x80..0x9F and 0xD0..0xFF are where Windows-1254 differs from Latin-1
// (and from Windows-1252 in 0xD0, 0xDD, 0xDE, 0xF0, 0xFD, 0xFE).
constexpr std::array<char32_t, 32> kHigh80 = {0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  //
                                              0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0xFFFD, 0xFFFD,  //
                                              0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  //
                                              0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0xFFFD, 0x0178};

}  // namespace

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

Utf8Char decode_utf8(std::string_view s) {
  const auto b0 = static_cast<unsigned char>(s[0]);
  if (b0 < 0x80) return {b0, true, 1};
  std::size_t len = 0;
  char32_t c = 0;
  char32_t min = 0;
  if ((b0 & 0xE0) == 0xC0) {
    len = 2, c = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3, c = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4, c = b0 & 0x07, min = 0x10000;
  } else {
    return {0, false, 1};
  }
  for (std::size_t k = 1; k < len; ++k) {
    if (k >= s.size() || (static_cast<unsigned char>(s[k]) & 0xC0) != 0x80) return {0, false, k};
    c = (c << 6) | (static_cast<unsigned char>(s[k]) & 0x3F);
  }
  // Overlong forms and surrogates are not valid UTF-8.
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return {0, false, len};
  return {c, true, len};
}

char32_t cp1254_to_unicode(unsigned char b) {
  if (b < 0x80) return b;
  if (b < 0xA0) return kHigh80[b - 0x80];
  switch (b) {
    case 0xD0:
      return 0x011E;  // Ğ
    case 0xDD:
      return 0x0130;  // İ
    case 0xDE:
      return 0x015E;  // Ş
    case 0xF0:
      return 0x011F;  // ğ
    case 0xFD:
      return 0x0131;  // ı
    case 0xFE:
      return 0x015F;  // ş
    default:
      return b;
  }
}

char unicode_to_cp1254(char32_t c) {
  if (c < 0x80) return static_cast<char>(c);
  // Latin-1 letters stand for themselves, except the six places where the
  // code page has the Turkish letters instead.
  if (c >= 0xA0 && c <= 0xFF) {
    switch (c) {
      case 0xD0:
      case 0xDD:
      case 0xDE:
      case 0xF0:
      case 0xFD:
      case 0xFE:
        return '?';
      default:
        return static_cast<char>(c);
    }
  }
  switch (c) {
    case 0x011E:
      return '\xD0';  // Ğ
    case 0x0130:
      return '\xDD';  // İ
    case 0x015E:
      return '\xDE';  // Ş
    case 0x011F:
      return '\xF0';  // ğ
    case 0x0131:
      return '\xFD';  // ı
    case 0x015F:
      return '\xFE';  // ş
    default:
      break;
  }
  for (std::size_t i = 0; i < kHigh80.size(); ++i) {
    if (kHigh80[i] == c && c != 0xFFFD) return static_cast<char>(0x80 + i);
  }
  return '?';
}

namespace {

bool ascii(std::string_view s) {
  for (unsigned char b : s) {
    if (b >= 0x80) return false;
  }
  return true;
}

}  // namespace

void to_utf8(std::string_view in, std::string& out) {
  if (ascii(in)) {
    out.assign(in);
    return;
  }
  // At most three bytes a character (U+20AC and the others above U+07FF).
  out.resize(3 * in.size());
  std::size_t n = 0;
  for (unsigned char b : in) {
    const char32_t c = cp1254_to_unicode(b);
    if (c < 0x80) {
      out[n++] = static_cast<char>(c);
    } else if (c < 0x800) {
      out[n++] = static_cast<char>(0xC0 | (c >> 6));
      out[n++] = static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out[n++] = static_cast<char>(0xE0 | (c >> 12));
      out[n++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out[n++] = static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  out.resize(n);
}

void from_utf8(std::string_view in, std::string& out) {
  if (ascii(in)) {
    out.assign(in);
    return;
  }
  // Never more bytes than the UTF-8 text has.
  out.resize(in.size());
  std::size_t n = 0;
  for (std::size_t i = 0; i < in.size();) {
    const auto b = static_cast<unsigned char>(in[i]);
    if (b < 0x80) {
      out[n++] = static_cast<char>(b);
      ++i;
      continue;
    }
    const Utf8Char ch = decode_utf8(in.substr(i));
    if (!ch.valid) {
      // Each byte of a broken form counts as one unknown character.
      out[n++] = '?';
      ++i;
      continue;
    }
    out[n++] = unicode_to_cp1254(ch.code);
    i += ch.length;
  }
  out.resize(n);
}

std::string first_outside_cp1254(std::string_view in) {
  for (std::size_t i = 0; i < in.size();) {
    const Utf8Char ch = decode_utf8(in.substr(i));
    if (!ch.valid) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(in[i]));
      return hex;
    }
    if (ch.code != '?' && unicode_to_cp1254(ch.code) == '?') return std::string(in.substr(i, ch.length));
    i += ch.length;
  }
  return {};
}

std::string to_utf8(std::string_view in) {
  std::string out;
  to_utf8(in, out);
  return out;
}

std::string from_utf8(std::string_view in) {
  std::string out;
  from_utf8(in, out);
  return out;
}

}  // namespace burs
