#pragma once

// What the search screen's logic sees of its list window and of the form
// that opens over it. Texts are UTF-8.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace burs::lookup {

// What the form was opened for.
enum class FormAction { Insert, Correct, Delete };

// The form's four entries as the user sees them: the number as 11 digits and
// the score as 4 digits, with leading zeros; the names without trailing spaces.
struct FormEntries {
  std::string number;
  std::string score;
  std::string first_name;
  std::string surname;
  // Why a DÜZELT or SİL is made, in a few words (optional): kept in the
  // journal with the change, never one of the record's fields.
  std::string reason;
};

// The longest reason ("Gerekçe") taken, in characters.
inline constexpr std::size_t kReasonMostChars = 200;

// What "KABUL" of the form runs before the form closes: true when the form
// may close with these entries; false when they were refused (the user has
// been told why) and the form stays open for the user to mend them.
using FormCheck = std::function<bool(const FormEntries&)>;

class ResultListView {
 public:
  virtual ~ResultListView() = default;
  // The result queue's content or order changed: show it again.
  virtual void refresh() = 0;
  // The highlighted row (1 = first), 0 when none.
  virtual std::size_t selected() const = 0;
  // Highlights a row and gives the list the focus.
  virtual void select(std::size_t row) = 0;
  // The number after "Kişi Sayısı :".
  virtual void show_count(std::int64_t count) = 0;
  // Opens the form over the list and returns when it closes: true on a
  // "KABUL" that `check` let through, with the entries as the user left
  // them; false on "İPTAL".
  virtual bool run_form(FormAction action, FormEntries& entries, const FormCheck& check) = 0;
};

}  // namespace burs::lookup
