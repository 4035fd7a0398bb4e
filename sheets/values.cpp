#include "sheets/values.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace burs::sheets {

ValueKind kind_of(const Value& v) {
  if (std::holds_alternative<std::int64_t>(v)) return ValueKind::Whole;
  if (std::holds_alternative<double>(v)) return ValueKind::Real;
  return ValueKind::Text;
}

std::string value_text(const Value& v) {
  if (const auto* s = std::get_if<std::string>(&v)) return *s;
  char buf[32];
  std::to_chars_result r;
  if (const auto* i = std::get_if<std::int64_t>(&v)) {
    r = std::to_chars(buf, buf + sizeof buf, *i);
  } else {
    r = std::to_chars(buf, buf + sizeof buf, std::get<double>(v));
  }
  return std::string(buf, r.ptr);
}

namespace detail {

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto l = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (l(a[i]) != l(b[i])) return false;
  }
  return true;
}

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

std::optional<double> as_number(const Value& v) {
  if (const auto* i = std::get_if<std::int64_t>(&v)) return static_cast<double>(*i);
  if (const auto* d = std::get_if<double>(&v)) {
    if (!std::isfinite(*d)) return std::nullopt;
    return *d;
  }
  std::string_view t = trimmed(std::get<std::string>(v));
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  double d = 0;
  const auto r = std::from_chars(t.data(), t.data() + t.size(), d);
  if (t.empty() || r.ec != std::errc() || r.ptr != t.data() + t.size() || !std::isfinite(d)) return std::nullopt;
  return d;
}

// Whole numbers for the properties that take a constant; a real number is
// rounded to the nearest, as the application converts it.
std::optional<std::int64_t> as_whole(const Value& v) {
  if (const auto* i = std::get_if<std::int64_t>(&v)) return *i;
  const auto d = as_number(v);
  if (!d || std::fabs(*d) > 1e15) return std::nullopt;
  return static_cast<std::int64_t>(std::nearbyint(*d));
}

std::optional<bool> as_bool(const Value& v) {
  if (const auto* s = std::get_if<std::string>(&v)) {
    const std::string_view t = trimmed(*s);
    if (equal_ignoring_case(t, "true")) return true;
    if (equal_ignoring_case(t, "false")) return false;
  }
  const auto d = as_number(v);
  if (!d) return std::nullopt;
  return *d != 0;
}

namespace {

// Any byte below 0x20 or above 0x7F among the eight of `w`.
bool has_special_byte(std::uint64_t w) {
  constexpr std::uint64_t kHigh = 0x8080808080808080ull, kLow = 0x2020202020202020ull;
  return ((w | ((w - kLow) & ~w)) & kHigh) != 0;
}

bool allowed_control(unsigned char c) { return c == '\t' || c == '\n' || c == '\r'; }

// One character of UTF-8 at p[0..n): its code point and length, or length 0
// for a byte that starts no well-formed character (then p[0] alone is
// taken), or a code point of 0xFFFFFFFF with the length of a well-formed
// sequence that encodes no character (an overlong form, a surrogate, a
// value past U+10FFFF).
struct Decoded {
  std::uint32_t cp;
  std::size_t len;
};
constexpr std::uint32_t kNotACharacter = 0xFFFFFFFF;

Decoded decode(const unsigned char* p, std::size_t n) {
  const unsigned char c = p[0];
  std::size_t len;
  std::uint32_t cp;
  if (c < 0x80) return {c, 1};
  if ((c & 0xE0) == 0xC0) {
    len = 2, cp = c & 0x1F;
  } else if ((c & 0xF0) == 0xE0) {
    len = 3, cp = c & 0x0F;
  } else if ((c & 0xF8) == 0xF0) {
    len = 4, cp = c & 0x07;
  } else {
    return {0, 0};
  }
  if (len > n) return {0, 0};
  for (std::size_t k = 1; k < len; ++k) {
    if ((p[k] & 0xC0) != 0x80) return {0, 0};
    cp = (cp << 6) | (p[k] & 0x3F);
  }
  if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
      (cp >= 0xD800 && cp <= 0xDFFF))
    return {kNotACharacter, len};
  return {cp, len};
}

bool xml_allows(std::uint32_t cp) {
  if (cp < 0x20) return allowed_control(static_cast<unsigned char>(cp));
  return cp != 0xFFFE && cp != 0xFFFF && cp != kNotACharacter;
}

}  // namespace

bool fits_a_cell(std::string_view s) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const std::size_t n = s.size();
  std::size_t i = 0, units = 0;
  while (i < n) {
    if (i + 8 <= n) {
      std::uint64_t w;
      std::memcpy(&w, p + i, 8);
      if (!has_special_byte(w)) {
        i += 8;
        units += 8;
        continue;
      }
    }
    const Decoded d = decode(p + i, n - i);
    if (d.len == 0 || !xml_allows(d.cp)) return false;
    i += d.len;
    units += d.cp >= 0x10000 ? 2 : 1;
  }
  return units <= kMaxCellChars;
}

std::string cell_text(std::string_view s, std::size_t max_units) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const std::size_t n = s.size();
  std::string out;
  out.reserve(std::min(n, max_units * 3));
  std::size_t units = 0;
  std::size_t cut_at = 0;  // out's size while it leaves room for the mark
  for (std::size_t i = 0; i < n;) {
    const Decoded d = decode(p + i, n - i);
    const bool keep = d.len > 0 && xml_allows(d.cp);
    const std::size_t w = keep && d.cp >= 0x10000 ? 2 : 1;
    if (units + w > max_units) {
      out.resize(cut_at);
      if (max_units >= 1) out += kCutMark;
      return out;
    }
    if (keep) {
      out.append(s.data() + i, d.len);
    } else {
      out += kReplacement;
    }
    i += d.len > 0 ? d.len : 1;
    units += w;
    if (units + 1 <= max_units) cut_at = out.size();
  }
  return out;
}

std::optional<HAlign> horizontal_of(std::int64_t v) {
  switch (v) {
    case 1:
      return HAlign::General;
    case 2:
    case -4131:
      return HAlign::Left;
    case 3:
    case -4108:
      return HAlign::Centre;
    case 4:
    case -4152:
      return HAlign::Right;
    case 5:
      return HAlign::Fill;
    case 6:
    case -4130:
      return HAlign::Justify;
    case 7:
      return HAlign::CentreAcross;
    case -4117:
      return HAlign::Distributed;
    default:
      return std::nullopt;
  }
}

std::optional<VAlign> vertical_of(std::int64_t v) {
  switch (v) {
    case 1:
    case -4160:
      return VAlign::Top;
    case 2:
    case -4108:
      return VAlign::Centre;
    case 3:
    case -4107:
      return VAlign::Bottom;
    case 4:
    case -4130:
      return VAlign::Justify;
    case -4117:
      return VAlign::Distributed;
    default:
      return std::nullopt;
  }
}

std::optional<LineStyle> line_style_of(std::int64_t v) {
  switch (v) {
    case 1:
      return LineStyle::Continuous;
    case -4115:
      return LineStyle::Dash;
    case -4118:
      return LineStyle::Dot;
    case -4119:
      return LineStyle::Double;
    case 4:
      return LineStyle::DashDot;
    case 5:
      return LineStyle::DashDotDot;
    case 13:
      return LineStyle::SlantDashDot;
    case -4142:
      return LineStyle::None;
    default:
      return std::nullopt;
  }
}

}  // namespace detail
}  // namespace burs::sheets
