#pragma once

// An automation object for tests: records every operation, in order, as
// (path, kind, value), the value as value_text gives it. Creating the object
// and switching error reporting on are recorded with the paths "create" and
// "report_errors".

#include <string>
#include <vector>

#include "sheets/automation.h"
#include "sheets/values.h"

namespace burs::sheets {

struct Assignment {
  std::string path;
  ValueKind kind;
  std::string value;  // the text, or the number in decimal

  bool operator==(const Assignment&) const = default;
};

class AutomationRecorder : public Automation {
 public:
  void create_object(std::string_view class_name) override;
  void report_errors(int on) override;
  void set(std::string_view path, const Value& value) override;

  std::vector<Assignment> log;
  // The assignments to one path, in order.
  std::vector<Assignment> to(std::string_view path) const;
};

// "whole", "real" or "text".
const char* kind_name(ValueKind k);

}  // namespace burs::sheets
