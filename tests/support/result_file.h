#pragma once

// A result file in a fresh temporary directory, open in a fresh Program, and a
// helper to store results in it.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "state/program.h"
#include "store/indexed_file.h"
#include "support/result_record.h"
#include "support/temp_dir.h"

namespace burs::test {

class ResultFileTest : public test::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    ASSERT_TRUE(p.local_results()->create());
    ASSERT_TRUE(p.local_results()->open());
  }
  void TearDown() override {
    p.SONUC.close();
    TempDirTest::TearDown();
  }

  // Stores a result; texts are UTF-8. Returns the record as stored.
  SON add(std::int64_t number, std::string_view first, std::string_view surname, std::int32_t total,
          std::string_view unit = "FEN FAKÜLTESİ", std::string_view department = "MATEMATİK") {
    SON r = test::result_record(number, first, surname, total, unit, department);
    EXPECT_TRUE(p.SONUC.add(r));
    return r;
  }

  // The stored result of a number; false when there is none.
  bool stored(std::int64_t number, SON& r) {
    r = SON{};
    r.OGRNO.set_number(number);
    return p.SONUC.look_up(r.OGRNO.view(), r).is_ok();
  }
  long long stored_count() {
    long long n = -1;
    EXPECT_TRUE(p.SONUC.count(n));
    return n;
  }

  Program p;
};

// "00000000012" for 12.
inline std::string number_text(std::int64_t n) {
  Pic<11> pic;
  pic.set_number(n);
  return std::string(pic.view());
}

}  // namespace burs::test
