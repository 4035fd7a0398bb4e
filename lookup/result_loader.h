#pragma once

#include <functional>

#include "lookup/result_sort.h"
#include "records/list_records.h"
#include "records/result_records.h"
#include "state/program.h"
#include "ui/window.h"

namespace burs::lookup {

// Opens the window "QUEUE DOLDURMA EKRANI", loads every result through NOKEY
// into SONUCQUE (emptied first), sets GLO:I to the number loaded and closes
// the window. Only the fields that the entries are formed from are read into
// SON's buffer. Returns false when the user ended the program at a stop prompt.
// A read that fails part-way ends the load and is said in a message box (the
// list then holds only what was read); `read` receives its status.
bool load_result_queue(Program& p, ui::Frontend& ui, Status* read = nullptr);

// Whether a key of the result file holds the results in the list's order
// of `column` (number, score): walk_results_in_order then serves without
// loading the list.
bool has_key_order(SortColumn column);

// Hands the list's entries, in the order of `column` (one that has a key
// order), to `each` as the result file's key yields them, as load_result_queue
// and sort_result_queue together would, without holding the list: only the
// results of one score at a time are held, to put them in number order. The
// window, the progress, the message of a read that fails part-way, GLO:I and
// `read` are those of load_result_queue; false when the user ended the
// program at a stop prompt.
bool walk_results_in_order(Program& p, ui::Frontend& ui, SortColumn column,
                           const std::function<void(const SONUCQUE_ENTRY&)>& each, Status* read = nullptr);

// Forms the number, first name, surname and score of a queue entry from a
// result as the loader does: number as 11 digits, first name cut to 15,
// score as 4 digits. The unit text is left as it is.
void form_person_fields(const SON& son, SONUCQUE_ENTRY& entry);
// All five fields, the unit text included.
void form_queue_entry(const SON& son, SONUCQUE_ENTRY& entry);

}  // namespace burs::lookup
