#include "support/recording_target.h"

namespace burs::listings {

sheets::Automation& RecordingTarget::begin() { return builds.emplace_back(); }

BuildResult RecordingTarget::finish(std::string_view file_stem) {
  finished.emplace_back(file_stem);
  return answer;
}

}  // namespace burs::listings
