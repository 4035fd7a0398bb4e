#include "sheets/automation_recorder.h"

#include <charconv>

namespace burs::sheets {

ValueKind kind_of(const Value& v) {
  if (std::holds_alternative<std::int64_t>(v)) return ValueKind::Whole;
  if (std::holds_alternative<double>(v)) return ValueKind::Real;
  return ValueKind::Text;
}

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
