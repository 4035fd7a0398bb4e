#include "records/report_records.h"

#include <string>

#include "records/answer_codes.h"

namespace burs {

BURS_DEFINE_LAYOUT(RPT, "RPT", BURS_RPT_FIELDS)

namespace {

// The field's content without its trailing spaces, then `text`.
template <std::size_t N>
void append(Text<N>& field, const std::string& text) {
  std::string joined(field.value());
  joined += text;
  field = joined;
}

}  // namespace

void decode_row(const SON& son, RPT& row) {
  static const CopyMap map(SON::layout(), RPT::layout());
  map.copy(&son, &row);
  if (const std::string* t = settlement_codes().text_of(son.AYERLESIM.view())) row.AYERLESIM = *t;
  if (const std::string* t = stay_codes().text_of(son.KALYER.view())) row.KALYER = *t;
  if (const std::string* t = mother_codes().text_of(son.ANNEDUR.view())) row.ANNEBABA = *t;
  if (const std::string* t = father_codes().text_of(son.BABADUR.view())) append(row.ANNEBABA, *t);
  if (const std::string* t = together_codes().text_of(son.ANNEBABA.view())) append(row.ANNEBABA, *t);
  if (const std::string* t = income_codes().text_of(son.GELIR.view())) row.GELIR = *t;
}

}  // namespace burs
