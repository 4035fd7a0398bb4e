#include "records/result_records.h"

namespace burs {

#define BURS_CURRENT_RECORD BRS
BURS_DEFINE_LAYOUT(BRS, "BRS", BURS_BRS_FIELDS)
#undef BURS_CURRENT_RECORD
#define BURS_CURRENT_RECORD SON
BURS_DEFINE_LAYOUT(SON, "SON", BURS_SON_FIELDS)
#undef BURS_CURRENT_RECORD

void copy_applicant_to_result(const BRS& from, SON& to) {
  static const CopyMap map(BRS::layout(), SON::layout());
  const std::int32_t total = to.TOPLAM;
  map.copy(&from, &to);
  to.TOPLAM = total;
}

}  // namespace burs
