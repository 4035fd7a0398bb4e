#include "records/list_records.h"

namespace burs {

#define BURS_CURRENT_RECORD RAP
BURS_DEFINE_LAYOUT(RAP, "RAP", BURS_RAP_FIELDS)
#undef BURS_CURRENT_RECORD
#define BURS_CURRENT_RECORD SONUCQUE_ENTRY
BURS_DEFINE_LAYOUT(SONUCQUE_ENTRY, "SONUCQUE", BURS_SONUCQUE_FIELDS)
#undef BURS_CURRENT_RECORD
#define BURS_CURRENT_RECORD FIL
BURS_DEFINE_LAYOUT(FIL, "FIL", BURS_FIL_FIELDS)
#undef BURS_CURRENT_RECORD
#define BURS_CURRENT_RECORD KONQUE_ENTRY
BURS_DEFINE_LAYOUT(KONQUE_ENTRY, "KONQUE", BURS_KONQUE_FIELDS)
#undef BURS_CURRENT_RECORD

std::string unit_text(std::string_view unit, std::string_view department) {
  std::string s(rtrim(unit));
  s += ' ';
  s += rtrim(department);
  return s;
}

}  // namespace burs
