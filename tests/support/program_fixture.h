#pragma once

// A Program over an applicant table of the test's own type, with an empty
// result file "Sonuc.tps" open in a temporary directory.

#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "state/program.h"
#include "support/temp_dir.h"

namespace burs::test {

template <class Table>
class ProgramTest : public ::testing::Test {
 protected:
  // Gives `program` the table and its result file; call it from SetUp under
  // ASSERT_NO_FATAL_FAILURE.
  void make_program(std::unique_ptr<Table> t) {
    table = t.get();
    program = std::make_unique<Program>(std::move(t));
    program->local_results()->set_name(dir_.file("Sonuc.tps"));
    ASSERT_TRUE(program->local_results()->create());
    ASSERT_TRUE(program->local_results()->open());
  }
  long long stored_count() {
    long long n = -1;
    EXPECT_TRUE(program->SONUC.count(n));
    return n;
  }

  TempDir dir_;
  Table* table = nullptr;
  std::unique_ptr<Program> program;
};

}  // namespace burs::test
