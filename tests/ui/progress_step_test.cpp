#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/recorder.h"
#include "ui/progress_step.h"
#include "ui/stop_prompt.h"

namespace burs::ui {
namespace {

// The bar climbs by one per record and falls back to 0 at its cycle; the
// counting step also puts the count into zone 1.
TEST(ProgressStep, ClimbsAndFallsBackAtItsCycle) {
  struct Case {
    int cycle;
    int steps;
    int value;
  };
  for (const Case c : {Case{ProgressStep::kCycle, 59, 59}, Case{ProgressStep::kCycle, 60, 0},
                       Case{ProgressStep::kEvaluationCycle, 100, 0}, Case{ProgressStep::kEvaluationCycle, 130, 30}}) {
    Recorder r;
    auto w = r.open_progress_window("İŞ", 0, c.cycle, 2);
    ProgressStep step(*w, c.cycle);
    for (int i = 0; i < c.steps; ++i) step.step();
    EXPECT_EQ(step.value(), c.value) << c.cycle << " " << c.steps;
  }
  Recorder r;
  auto w = r.open_progress_window("İŞ", 0, 60, 2);
  ProgressStep step(*w);
  step.step(41);
  step.step(42);
  EXPECT_EQ(r.zone_texts("İŞ", 1), (std::vector<std::string>{"41", "42"}));
  EXPECT_EQ(r.progress_values("İŞ"), (std::vector<int>{1, 2}));
  step.reset();
  EXPECT_EQ(step.value(), 0);
}

// Only "end" at the stop prompt asks the program to end.
TEST(StopPrompt, OnlyEndAsksTheProgramToEnd) {
  for (const StopAnswer answer : {StopAnswer::GoOn, StopAnswer::End}) {
    bool end_requested = false;
    Recorder r;
    r.stop_answers.push_back(answer);
    stop_prompt(end_requested, r, "Dur");
    EXPECT_EQ(end_requested, answer == StopAnswer::End);
    EXPECT_EQ(r.stops(), (std::vector<std::string>{"Dur"}));
  }
}

}  // namespace
}  // namespace burs::ui
