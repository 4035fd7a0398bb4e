#include "records/layout.h"

#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace burs {

int Layout::index_of(std::string_view name) const {
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (name == fields[i].name) return static_cast<int>(i);
  }
  return -1;
}

const Field& Layout::field(std::string_view name) const {
  const int i = index_of(name);
  if (i < 0) throw std::logic_error(std::string(prefix) + " has no field " + std::string(name));
  return fields[static_cast<std::size_t>(i)];
}

namespace {
char* at(void* rec, const Field& f) { return static_cast<char*>(rec) + f.offset; }
const char* at(const void* rec, const Field& f) { return static_cast<const char*>(rec) + f.offset; }
}  // namespace

std::string_view field_text(const void* rec, const Field& f) {
  const char* p = at(rec, f);
  switch (f.kind) {
    case Kind::Text:
    case Kind::Pic:
      return rtrim(std::string_view(p, f.size));
    case Kind::CStr:
      return rtrim(std::string_view(p, ::strnlen(p, f.size - 1)));
    default:
      return {};
  }
}

void set_field_text(void* rec, const Field& f, std::string_view s) {
  char* p = at(rec, f);
  switch (f.kind) {
    case Kind::Text:
    case Kind::Pic: {
      const std::size_t n = std::min(f.size, s.size());
      if (n != 0) std::memcpy(p, s.data(), n);  // an empty view may have no bytes at all
      std::memset(p + n, ' ', f.size - n);
      break;
    }
    case Kind::CStr: {
      s = s.substr(0, std::min(s.find('\0'), s.size()));
      const std::size_t n = std::min(f.size - 1, s.size());
      if (n != 0) std::memcpy(p, s.data(), n);
      std::memset(p + n, 0, f.size - n);
      break;
    }
    default:
      break;
  }
}

std::int64_t field_int(const void* rec, const Field& f) {
  const char* p = at(rec, f);
  switch (f.kind) {
    case Kind::U8: {
      std::uint8_t v;
      std::memcpy(&v, p, 1);
      return v;
    }
    case Kind::I16: {
      std::int16_t v;
      std::memcpy(&v, p, 2);
      return v;
    }
    case Kind::I32:
    case Kind::Date: {
      std::int32_t v;
      std::memcpy(&v, p, 4);
      return v;
    }
    default:
      return 0;
  }
}

void set_field_int(void* rec, const Field& f, std::int64_t value) {
  char* p = at(rec, f);
  switch (f.kind) {
    case Kind::U8: {
      const auto v = static_cast<std::uint8_t>(value);
      std::memcpy(p, &v, 1);
      break;
    }
    case Kind::I16: {
      const auto v = static_cast<std::int16_t>(value);
      std::memcpy(p, &v, 2);
      break;
    }
    case Kind::I32:
    case Kind::Date: {
      const auto v = static_cast<std::int32_t>(value);
      std::memcpy(p, &v, 4);
      break;
    }
    case Kind::Pic: {
      char buf[32];
      std::snprintf(buf, sizeof buf, "%0*lld", f.width, static_cast<long long>(value < 0 ? -value : value));
      std::string_view s(buf);
      if (s.size() > static_cast<std::size_t>(f.width)) s = s.substr(s.size() - static_cast<std::size_t>(f.width));
      set_field_text(rec, f, s);
      break;
    }
    default:
      set_field_text(rec, f, std::to_string(value));
      break;
  }
}

void clear_field(void* rec, const Field& f) {
  if (is_text(f.kind)) {
    set_field_text(rec, f, {});
  } else {
    set_field_int(rec, f, 0);
  }
}

std::string field_as_text(const void* rec, const Field& f) {
  if (is_text(f.kind)) return std::string(field_text(rec, f));
  return std::to_string(field_int(rec, f));
}

void set_field_from_text(void* rec, const Field& f, std::string_view s) {
  if (is_text(f.kind)) {
    set_field_text(rec, f, s);
    return;
  }
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  bool neg = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) neg = s[i++] == '-';
  std::int64_t v = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) v = v * 10 + (s[i] - '0');
  set_field_int(rec, f, neg ? -v : v);
}

CopyMap::CopyMap(const Layout& from, const Layout& to) {
  for (const Field& t : to.fields) {
    const int i = from.index_of(t.name);
    if (i >= 0) pairs_.push_back({&from.fields[static_cast<std::size_t>(i)], &t});
  }
}

void CopyMap::copy(const void* from, void* to) const {
  for (const Pair& p : pairs_) {
    const bool ft = is_text(p.from->kind);
    const bool tt = is_text(p.to->kind);
    if (ft && tt) {
      if (p.to->kind == Kind::Pic && p.from->kind != Kind::Pic) {
        set_field_from_text(to, *p.to, field_text(from, *p.from));
      } else {
        set_field_text(to, *p.to, field_text(from, *p.from));
      }
    } else if (!ft && !tt) {
      set_field_int(to, *p.to, field_int(from, *p.from));
    } else if (ft) {
      set_field_from_text(to, *p.to, field_text(from, *p.from));
    } else {
      set_field_int(to, *p.to, field_int(from, *p.from));
    }
  }
}

}  // namespace burs
