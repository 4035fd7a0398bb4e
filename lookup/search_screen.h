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
  // The check of the form's "KABUL" for `action`, opened with `before`.
  FormCheck kabul_check(FormAction action, const FormEntries& before);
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

// Why the entries typed for `action` cannot be stored, in Turkish; empty when
// they can. `before` are the entries the form opened with. Refused: a number
// left blank or all zeros (EKLE, DÜZELT), a name changed to hold a character
// the result file cannot hold, a reason longer than kReasonMostChars. The
// form and the batch tool both take typed text through it.
std::string refusal_of(FormAction action, const FormEntries& before, const FormEntries& after);

// A score typed above the highest total the scoring can give (by EKLE, or
// changed by DÜZELT) asks the stop prompt, since the office may mean it.
// False when the user ended the program there (`end_requested` is then set):
// nothing is then stored.
bool typed_score_accepted(bool& end_requested, ui::Prompts& prompts, FormAction action, const FormEntries& before,
                          const FormEntries& after);

}  // namespace burs::lookup
