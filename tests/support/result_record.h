#pragma once

// A result record as the tests store it; texts are UTF-8.

#include <cstdint>
#include <string_view>

#include "records/cp1254.h"
#include "records/result_records.h"

namespace burs::test {

inline SON result_record(std::int64_t number, std::string_view first, std::string_view surname, std::int32_t total,
                         std::string_view unit, std::string_view department) {
  SON r;
  r.OGRNO.set_number(number);
  r.OGRADI = from_utf8(first);
  r.OGRSOY = from_utf8(surname);
  r.TOPLAM = total;
  r.BIRADI = from_utf8(unit);
  r.BOLADI = from_utf8(department);
  r.BABAEGT = "03";
  return r;
}

}  // namespace burs::test
