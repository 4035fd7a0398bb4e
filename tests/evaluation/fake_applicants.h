#pragma once

// The in-memory applicant table under the name and path the benchmark of the
// evaluation run uses (bench/bench_evaluation.cpp); tests include
// support/fake_applicants.h.

#include "../support/fake_applicants.h"

namespace burs::testing {

using FakeApplicants = test::FakeApplicants;

}  // namespace burs::testing
