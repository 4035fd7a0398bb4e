#pragma once

// What a spreadsheet listing sees of the spreadsheet: the three operations
// of the automation object. Create the object, switch the reporting of
// automation errors on, set a property named by a text path to a whole
// number, a real number or a text. Paths and texts are UTF-8. Nothing is read
// back; the assignments take effect in the order in which they are made.

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace burs::sheets {

// The class of the object every build creates.
inline constexpr std::string_view kSheetClass = "Excel.Sheet.5";

// A value and its kind: a cell given a number as text receives text.
using Value = std::variant<std::int64_t, double, std::string>;

enum class ValueKind { Whole, Real, Text };
ValueKind kind_of(const Value& v);

class Automation {
 public:
  virtual ~Automation() = default;
  // A new, empty worksheet object of `class_name`; a second creation replaces
  // the object held.
  virtual void create_object(std::string_view class_name) = 0;
  // 1: an assignment that cannot be carried out is reported to the user.
  virtual void report_errors(int on) = 0;
  virtual void set(std::string_view path, const Value& value) = 0;

  // Shorthands for the three kinds. An implementation may take a text
  // without first copying it into a Value.
  void set_whole(std::string_view path, std::int64_t v) { set(path, Value(v)); }
  void set_real(std::string_view path, double v) { set(path, Value(v)); }
  virtual void set_text(std::string_view path, std::string_view v) { set(path, Value(std::string(v))); }
};

}  // namespace burs::sheets
