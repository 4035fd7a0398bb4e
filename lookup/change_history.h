#pragma once

// The journal of changes as the window "DEĞİŞİKLİK GEÇMİŞİ" shows it: every
// entry, newest first, or those of one student number, and the chain's state.

#include <string>
#include <string_view>
#include <vector>

#include "records/status.h"
#include "store/results.h"

namespace burs::lookup {

struct HistoryRow {
  long long seq = 0;  // the entry's number in the journal, as the chain's state names it
  // UTF-8, as store::visible_text shows them; `time` as the office reads a
  // date and time (03/01/2027 08:33:20), `stamp` as the journal keeps it,
  // with its offset from UTC.
  std::string time, stamp, kind, who, number, content, reason;
};

// A journal time (2027-01-03T08:33:20+03:00) as the office reads it:
// 03/01/2027 08:33:20, in the time of day it was written; a text of
// another form is given back as it is.
std::string office_time(std::string_view stamp);

struct ChangeHistory {
  std::vector<HistoryRow> rows;  // newest first
  std::string chain;             // the chain's state in words
  bool sound = true;
};

// `number`: digits of a student number, or empty for every entry.
Status load_change_history(store::Results& results, std::string_view number, ChangeHistory& out);

}  // namespace burs::lookup
