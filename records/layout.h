#pragma once

// Every record and queue layout is declared once, as a list of
// (name, kind, width). From that list derive the struct (members with the
// upper-case field names), a run-time description (for storage, the column
// binding and the fixed-width lines) and the copy by field name.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "records/fields.h"

namespace burs {

enum class Kind : std::uint8_t {
  Text,  // fixed-width text of `width` bytes
  CStr,  // NUL-terminated text of at most `width` characters
  Pic,   // text of `width` digits with leading zeros
  U8,
  I16,
  I32,
  Date,  // 32-bit day number
};

inline bool is_text(Kind k) { return k == Kind::Text || k == Kind::CStr || k == Kind::Pic; }

struct Field {
  const char* name;
  Kind kind;
  int width;  // characters for texts, 0 for numbers
  std::size_t offset;
  std::size_t size;
};

struct Layout {
  const char* prefix;  // "BRS", "SON", ...
  std::span<const Field> fields;
  std::size_t record_size;

  // Index of the field of that name (exact, upper case), or -1.
  int index_of(std::string_view name) const;
  const Field& field(std::string_view name) const;  // the field must exist
};

// Generic access to one field of a record through its description.
// Texts are the field's bytes without trailing spaces (up to the NUL for
// NUL-terminated texts); numbers as 64-bit values.
std::string_view field_text(const void* rec, const Field& f);
void set_field_text(void* rec, const Field& f, std::string_view value);
std::int64_t field_int(const void* rec, const Field& f);
void set_field_int(void* rec, const Field& f, std::int64_t value);
// Clears a field: spaces for fixed-width texts, empty for NUL-terminated ones, 0.
void clear_field(void* rec, const Field& f);
// The field as text, whatever its kind (numbers in decimal).
std::string field_as_text(const void* rec, const Field& f);
// Sets the field from a text, whatever its kind (numbers parsed as decimal; 0
// when the text is not a number).
void set_field_from_text(void* rec, const Field& f, std::string_view value);

// Copy by field name from one layout to another: every field of `to` that has
// a field of the same name in `from`. Computed once per pair of layouts; the
// copy itself compares no names.
class CopyMap {
 public:
  CopyMap(const Layout& from, const Layout& to);
  void copy(const void* from, void* to) const;
  std::size_t size() const { return pairs_.size(); }

 private:
  struct Pair {
    const Field* from;
    const Field* to;
  };
  std::vector<Pair> pairs_;
};

}  // namespace burs

// Helpers to declare a layout from its field list. A field list is a macro
// taking X and calling X(NAME, KIND, WIDTH) once per field.
#define BURS_MEMBER_TYPE_Text(w) ::burs::Text<w>
#define BURS_MEMBER_TYPE_CStr(w) ::burs::CStr<w>
#define BURS_MEMBER_TYPE_Pic(w) ::burs::Pic<w>
#define BURS_MEMBER_TYPE_U8(w) std::uint8_t
#define BURS_MEMBER_TYPE_I16(w) std::int16_t
#define BURS_MEMBER_TYPE_I32(w) std::int32_t
#define BURS_MEMBER_TYPE_Date(w) ::burs::DayNumber
#define BURS_MEMBER_INIT_Text
#define BURS_MEMBER_INIT_CStr
#define BURS_MEMBER_INIT_Pic
#define BURS_MEMBER_INIT_U8 = 0
#define BURS_MEMBER_INIT_I16 = 0
#define BURS_MEMBER_INIT_I32 = 0
#define BURS_MEMBER_INIT_Date = 0
#define BURS_DECLARE_MEMBER(name, kind, width) BURS_MEMBER_TYPE_##kind(width) name BURS_MEMBER_INIT_##kind;

// Declares `struct TYPE` with the fields of LIST and a static layout().
#define BURS_DECLARE_RECORD(TYPE, LIST)            \
  struct TYPE {                                    \
    LIST(BURS_DECLARE_MEMBER)                      \
    static const ::burs::Layout& layout();         \
    void clear() { *this = TYPE{}; }               \
  }

// Defines TYPE::layout() in one .cpp file.
#define BURS_DESCRIBE_FIELD(name, kind, width) \
  ::burs::Field{#name, ::burs::Kind::kind, width, offsetof(BURS_CURRENT_RECORD, name), sizeof(BURS_CURRENT_RECORD::name)},
#define BURS_DEFINE_LAYOUT(TYPE, PREFIX, LIST)                                             \
  const ::burs::Layout& TYPE::layout() {                                                   \
    static const ::burs::Field fields[] = {LIST(BURS_DESCRIBE_FIELD)};                     \
    static const ::burs::Layout layout{PREFIX, std::span<const ::burs::Field>(fields), sizeof(TYPE)}; \
    return layout;                                                                         \
  }
