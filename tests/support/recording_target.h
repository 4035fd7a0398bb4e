#pragma once

// A build target for tests: every build goes into a recorder of its own, and
// every finish answers what the test has set.

#include <deque>
#include <string>
#include <vector>

#include "listings/build_target.h"
#include "support/automation_recorder.h"

namespace burs::listings {

class RecordingTarget : public BuildTarget {
 public:
  sheets::Automation& begin() override;
  BuildResult finish(std::string_view file_stem) override;

  // One recorder per build, in order.
  std::deque<sheets::AutomationRecorder> builds;
  // The file stems that finish was given, in order.
  std::vector<std::string> finished;
  // What finish answers.
  BuildResult answer;
};

}  // namespace burs::listings
