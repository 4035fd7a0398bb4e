#include "records/list_records.h"

namespace burs {

BURS_DEFINE_LAYOUT(RAP, "RAP", BURS_RAP_FIELDS, BURS_RAP_KEYS)
BURS_DEFINE_LAYOUT(SONUCQUE_ENTRY, "SONUCQUE", BURS_SONUCQUE_FIELDS)
BURS_DEFINE_LAYOUT(FIL, "FIL", BURS_FIL_FIELDS)
BURS_DEFINE_LAYOUT(KONQUE_ENTRY, "KONQUE", BURS_KONQUE_FIELDS)

std::string unit_text(std::string_view unit, std::string_view department) {
  std::string s(rtrim(unit));
  s += ' ';
  s += rtrim(department);
  return s;
}

}  // namespace burs
