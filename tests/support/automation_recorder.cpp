#include "support/automation_recorder.h"

namespace burs::sheets {

const char* kind_name(ValueKind k) {
  switch (k) {
    case ValueKind::Whole:
      return "whole";
    case ValueKind::Real:
      return "real";
    case ValueKind::Text:
      return "text";
  }
  return "?";
}

void AutomationRecorder::create_object(std::string_view class_name) {
  log.push_back({"create", ValueKind::Text, std::string(class_name)});
}

void AutomationRecorder::report_errors(int on) {
  log.push_back({"report_errors", ValueKind::Whole, std::to_string(on)});
}

void AutomationRecorder::set(std::string_view path, const Value& value) {
  log.push_back({std::string(path), kind_of(value), value_text(value)});
}

std::vector<Assignment> AutomationRecorder::to(std::string_view path) const {
  std::vector<Assignment> out;
  for (const Assignment& a : log) {
    if (a.path == path) out.push_back(a);
  }
  return out;
}

}  // namespace burs::sheets
