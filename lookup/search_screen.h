#pragma once

// The result search screen's logic: the list of SONUCQUE with its sorts, and
// the insertion, correction and deletion of single results through the form.

#include <cstddef>

#include "lookup/result_list_view.h"
#include "lookup/result_sort.h"
#include "records/result_records.h"
#include "state/program.h"
#include "ui/window.h"

namespace burs::lookup {

class SearchScreen {
 public:
  SearchScreen(Program& p, ui::Frontend& ui, ResultListView& view);

  // The handlers of the list window. Those that return bool return false when
  // the user ended the program at a stop prompt: the window then closes at
  // once.
  bool opened();                 // loads the list, highlights its first row
  void sort(SortColumn column);  // a sort button or a double-click on a header
  bool insert();                 // "EKLE", the Insert key
  bool correct();                // "DÜZELT", a double-click on a row
  bool remove();                 // "SİL", the Delete key
  void closed();                 // "ÇIKIŞ" or the window's own close

 private:
  bool load();
  // Looks up the result of the highlighted row; `row` is 0 when there is none
  // or the look-up failed.
  bool look_up_highlighted(std::size_t& row);
  void select_number(std::string_view number);

  Program& p_;
  ui::Frontend& ui_;
  ResultListView& view_;
  SON scr_;  // the screen record: the whole result that the form edits
};

// The form's entries of a screen record, and the screen record of edited
// entries (number and score read as digits, names cut at their fields).
FormEntries form_entries_of(const SON& scr);
void apply_form_entries(const FormEntries& entries, SON& scr);

}  // namespace burs::lookup
