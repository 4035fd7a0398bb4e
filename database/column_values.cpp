#include "database/column_values.h"

#include <algorithm>

#include "records/calendar.h"
#include "records/fields.h"

namespace burs::database {

std::optional<long long> parse_number(std::string_view s) {
  s = trim(s);
  bool neg = false;
  if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
    neg = s.front() == '-';
    s.remove_prefix(1);
  }
  long long v = 0;
  std::size_t i = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    if (v > 1'000'000'000'000LL) return std::nullopt;
    v = v * 10 + (s[i] - '0');
  }
  if (i == 0) return std::nullopt;
  if (i < s.size() && s[i] == '.') {
    for (++i; i < s.size(); ++i) {
      if (s[i] != '0') return std::nullopt;
    }
  }
  if (i != s.size()) return std::nullopt;
  return neg ? -v : v;
}

namespace {

// The text the SQLite driver makes of a binary value: X'...' of hex digits.
bool is_hex_literal(std::string_view s) {
  if (s.size() < 3 || (s[0] != 'X' && s[0] != 'x') || s[1] != '\'' || s.back() != '\'') return false;
  s = s.substr(2, s.size() - 3);
  return s.size() % 2 == 0 && std::all_of(s.begin(), s.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
         });
}

}  // namespace

ValueChange text_change(std::u16string_view units, std::string_view cp1254) {
  if (units.find(u'\0') != std::u16string_view::npos) return ValueChange::CutAtNul;
  if (std::count(cp1254.begin(), cp1254.end(), '?') > std::count(units.begin(), units.end(), u'?')) {
    return ValueChange::Unencodable;
  }
  if (is_hex_literal(cp1254)) return ValueChange::Binary;
  return ValueChange::None;
}

ValueChange set_field_from_text(const Field& f, const std::string& text, BRS& rec, std::string& number_as_read) {
  switch (f.kind) {
    case Kind::Date: {
      const std::string_view t = trim(text);
      const DayNumber day = parse_iso_date(t.substr(0, 10));
      set_field_int(&rec, f, day);
      return day == 0 && !t.empty() ? ValueChange::NotADate : ValueChange::None;
    }
    case Kind::U8:
    case Kind::I16:
    case Kind::I32: {
      const auto n = parse_number(text);
      const long long lo = f.kind == Kind::U8 ? 0 : (f.kind == Kind::I16 ? -32768 : -2147483648LL);
      const long long hi = f.kind == Kind::U8 ? 255 : (f.kind == Kind::I16 ? 32767 : 2147483647LL);
      const bool fits = n && *n >= lo && *n <= hi;
      set_field_int(&rec, f, fits ? *n : 0);
      return fits || trim(text).empty() ? ValueChange::None : ValueChange::NotANumber;
    }
    case Kind::Pic: {
      // A number, written in the picture's form; anything else as read.
      const std::string_view t = trim(text);
      number_as_read = text;
      const bool digits = !t.empty() && t.size() <= static_cast<std::size_t>(f.width) &&
                          std::all_of(t.begin(), t.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
      if (digits) {
        set_field_int(&rec, f, *parse_number(t));
      } else {
        set_field_text(&rec, f, text);
      }
      break;
    }
    default:
      set_field_text(&rec, f, text);
      break;
  }
  return ValueChange::None;
}

ValueChange set_date_field(const Field& f, bool null, int year, int month, int day, BRS& rec) {
  set_field_int(&rec, f, (null || year == 0) ? 0 : day_number(year, month, day));
  return !null && year == 0 ? ValueChange::NotADate : ValueChange::None;
}

}  // namespace burs::database
