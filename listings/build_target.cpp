#include "listings/build_target.h"

#include <filesystem>
#include <system_error>

#include "sheets/xlsx_file.h"

namespace burs::listings {

namespace {

// Takes every assignment and keeps none.
class Sink : public sheets::Automation {
 public:
  void create_object(std::string_view) override {}
  void report_errors(int) override {}
  void set(std::string_view, const sheets::Value&) override {}
};

}  // namespace

std::string listing_file_name(std::string_view file_stem, const LocalTime& t) {
  return sheets::workbook_file_name(file_stem, t);
}

std::string new_listing_file(const std::string& dir, std::string_view file_stem, const LocalTime& t) {
  std::string prefix = dir;
  if (!prefix.empty() && prefix.back() != '/') prefix += '/';
  std::error_code ec;
  // Two builds within one second get the same time: the later one a number.
  std::string name = prefix + sheets::workbook_file_name(file_stem, t);
  for (int n = 2; std::filesystem::exists(std::filesystem::symlink_status(name, ec)); ++n)
    name = prefix + sheets::workbook_file_name(file_stem, t, n);
  return name;
}

NoWriterTarget::NoWriterTarget() : sink_(std::make_unique<Sink>()) {}
NoWriterTarget::~NoWriterTarget() = default;

sheets::Automation& NoWriterTarget::begin() { return *sink_; }

BuildResult NoWriterTarget::finish(std::string_view) {
  BuildResult r;
  r.saved = Status::error(Code::Io, std::string(kNoWriterText));
  return r;
}

}  // namespace burs::listings
