#include "lookup/result_sort.h"

#include "records/collation.h"
#include "records/fields.h"

namespace burs::lookup {

bool result_entry_less(SortColumn column, const SONUCQUE_ENTRY& a, const SONUCQUE_ENTRY& b) {
  int c = 0;
  switch (column) {
    case SortColumn::Number:
      break;
    case SortColumn::FirstName:
      c = collate(a.OGRADI.view(), b.OGRADI.view());
      if (c == 0) c = collate(a.OGRSOY.view(), b.OGRSOY.view());
      break;
    case SortColumn::Surname:
      c = collate(a.OGRSOY.view(), b.OGRSOY.view());
      if (c == 0) c = collate(a.OGRADI.view(), b.OGRADI.view());
      break;
    case SortColumn::Score:
      c = -compare_fixed(a.TOPLAM.view(), b.TOPLAM.view());
      break;
    case SortColumn::Unit:
      // The whole unit text, case included, before the number: the results
      // of one exact text stay together, as in the listings by unit.
      c = collate_exact(a.RPTKOD.view(), b.RPTKOD.view());
      break;
  }
  if (c == 0) c = compare_fixed(a.OGRNO.view(), b.OGRNO.view());
  return c < 0;
}

void sort_result_queue(SonucQueue& queue, SortColumn column) {
  queue.sort([column](const SONUCQUE_ENTRY& a, const SONUCQUE_ENTRY& b) { return result_entry_less(column, a, b); });
}

std::optional<SortColumn> sort_column_named(std::string_view name) {
  if (name == "number") return SortColumn::Number;
  if (name == "name") return SortColumn::FirstName;
  if (name == "surname") return SortColumn::Surname;
  if (name == "score") return SortColumn::Score;
  if (name == "unit") return SortColumn::Unit;
  return std::nullopt;
}

}  // namespace burs::lookup
