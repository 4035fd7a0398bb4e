#pragma once

// The sort keys of the result list: one per column of the search screen.

#include <optional>
#include <string_view>

#include "records/list_records.h"

namespace burs::lookup {

// The list's columns, in their order on the screen.
enum class SortColumn { Number = 1, FirstName = 2, Surname = 3, Score = 4, Unit = 5 };

// Number: ascending number. First name: first name, surname, number.
// Surname: surname, first name, number. Score: best first, then number.
// Unit: unit text (case included, so that one exact text stays together),
// then number. Names and unit texts in Turkish alphabetical order, names
// without case; numbers and scores as the list holds them (digits with
// leading zeros).
bool result_entry_less(SortColumn column, const SONUCQUE_ENTRY& a, const SONUCQUE_ENTRY& b);
void sort_result_queue(SonucQueue& queue, SortColumn column);

// The column of a name of the batch tool ("number", "name", "surname",
// "score", "unit"); none for any other text.
std::optional<SortColumn> sort_column_named(std::string_view name);

}  // namespace burs::lookup
