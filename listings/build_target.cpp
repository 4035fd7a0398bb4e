#include "listings/build_target.h"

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

NoWriterTarget::NoWriterTarget() : sink_(std::make_unique<Sink>()) {}
NoWriterTarget::~NoWriterTarget() = default;

sheets::Automation& NoWriterTarget::begin() { return *sink_; }

BuildResult NoWriterTarget::finish(std::string_view) {
  BuildResult r;
  r.saved = Status::error(Code::Io, std::string(kNoWriterText));
  return r;
}

}  // namespace burs::listings
