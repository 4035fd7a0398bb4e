#pragma once

// Every record and queue layout is declared once, as a list of fields
// (name, kind, width, and a column title where an export's header line has
// one) and, for a record kept in an indexed file, a list of its keys. From
// those lists derive the struct (members with the upper-case field names, an
// enum Key with the key names), a run-time description (for storage, the
// column binding and the fixed-width lines) and the copy by field name.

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
  const char* title = "";  // column title of a header line (UTF-8), "" for none
};

// How a key component compares.
enum class Order {
  Collated,  // text by the Turkish collation; case settles only a tie of the whole key
  Bytes,     // text byte for byte (trailing spaces never count)
  Number,    // whole number
  // Text by the Turkish collation whose case (its own bytes) is settled
  // before the next part: a part that a listing groups by, so that one
  // exact text never interleaves with another.
  Grouped,
};

struct KeyPart {
  const char* field;  // field name in the layout
  Order order = Order::Bytes;
  bool descending = false;
};

struct KeyDef {
  const char* name;  // "NOKEY", ...
  std::vector<KeyPart> parts;
  bool duplicates = false;  // equal keys then come in order of addition
};

struct Layout {
  const char* prefix;  // "BRS", "SON", ...
  std::span<const Field> fields;
  std::size_t record_size;
  // The keys of an indexed file of these records, in the order of the
  // record's enum Key; none for the other records.
  std::span<const KeyDef> keys;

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

// Declaring a record:
//
//   #define BURS_RAP_FIELDS(X) X(OGRNO, Pic, 11) X(OGRAD, Text, 20) ...
//   #define BURS_RAP_KEYS(K, P) K(ADKEY, Duplicates, P(OGRAD, Collated, Ascending))
//   BURS_DECLARE_RECORD(RAP, BURS_RAP_FIELDS, BURS_RAP_KEYS);     // in the header
//   BURS_DEFINE_LAYOUT(RAP, "RAP", BURS_RAP_FIELDS, BURS_RAP_KEYS)  // in one .cpp file
//
// A field list calls X(NAME, KIND, WIDTH) once per field, or
// X(NAME, KIND, WIDTH, "TITLE") for a field with a column title; a title left
// out is empty. A key list calls K(NAME, Unique or Duplicates, parts...) once
// per key, each part P(FIELD, Collated or Grouped or Bytes or Number,
// Ascending or Descending). A record without keys leaves the key list out.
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
#define BURS_DECLARE_MEMBER(name, kind, width, ...) BURS_MEMBER_TYPE_##kind(width) name BURS_MEMBER_INIT_##kind;
#define BURS_KEY_ENUMERATOR(name, duplicates, ...) name,

// Declares `struct TYPE` with the fields of FIELDS, the enum Key of the key
// list (when there is one) and a static layout().
#define BURS_DECLARE_RECORD(TYPE, FIELDS, ...)                                      \
  struct TYPE {                                                                     \
    FIELDS(BURS_DECLARE_MEMBER)                                                     \
    __VA_OPT__(enum Key{__VA_ARGS__(BURS_KEY_ENUMERATOR, BURS_DESCRIBE_KEY_PART)};) \
    static const ::burs::Layout& layout();                                          \
    void clear() { *this = TYPE{}; }                                                \
  }

// Defines TYPE::layout() in one .cpp file. The descriptions name the record
// through the alias Record of the function they stand in.
#define BURS_DESCRIBE_FIELD(name, kind, width, ...) \
  ::burs::Field{#name, ::burs::Kind::kind, width, offsetof(Record, name), sizeof(Record::name), "" __VA_ARGS__},
#define BURS_KEY_DUPLICATES_Unique false
#define BURS_KEY_DUPLICATES_Duplicates true
#define BURS_KEY_DESCENDING_Ascending false
#define BURS_KEY_DESCENDING_Descending true
#define BURS_DESCRIBE_KEY_PART(field, order, direction) \
  ::burs::KeyPart { #field, ::burs::Order::order, BURS_KEY_DESCENDING_##direction }
#define BURS_DESCRIBE_KEY(name, duplicates, ...) ::burs::KeyDef{#name, {__VA_ARGS__}, BURS_KEY_DUPLICATES_##duplicates},
#define BURS_DEFINE_LAYOUT(TYPE, PREFIX, FIELDS, ...)                                                          \
  const ::burs::Layout& TYPE::layout() {                                                                       \
    using Record = TYPE;                                                                                       \
    static const ::burs::Field fields[] = {FIELDS(BURS_DESCRIBE_FIELD)};                                       \
    __VA_OPT__(static const ::burs::KeyDef keys[] = {__VA_ARGS__(BURS_DESCRIBE_KEY, BURS_DESCRIBE_KEY_PART)};) \
    static const ::burs::Layout layout{PREFIX, fields, sizeof(Record),                                         \
                                       std::span<const ::burs::KeyDef>(__VA_OPT__(keys))};                     \
    return layout;                                                                                             \
  }
