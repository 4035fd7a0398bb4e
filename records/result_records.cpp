#include "records/result_records.h"

namespace burs {

BURS_DEFINE_LAYOUT(BRS, "BRS", BURS_BRS_FIELDS)
BURS_DEFINE_LAYOUT(SON, "SON", BURS_SON_FIELDS, BURS_SON_KEYS)

void copy_applicant_to_result(const BRS& from, SON& to) {
  static const CopyMap map(BRS::layout(), SON::layout());
  const std::int32_t total = to.TOPLAM;
  map.copy(&from, &to);
  to.TOPLAM = total;
}

}  // namespace burs
