#pragma once

// The journal of changes as the window "DEĞİŞİKLİK GEÇMİŞİ" shows it: every
// entry, newest first, or those of one student number, and the chain's state.

#include <string>
#include <string_view>
#include <vector>

#include "records/status.h"
#include "state/program.h"

namespace burs::lookup {

struct HistoryRow {
  // UTF-8, as store::visible_text shows them.
  std::string time, kind, who, number, content, reason;
};

struct ChangeHistory {
  std::vector<HistoryRow> rows;  // newest first
  std::string chain;             // the chain's state in words
  bool sound = true;
};

// `number`: digits of a student number, or empty for every entry.
Status load_change_history(Program& p, std::string_view number, ChangeHistory& out);

}  // namespace burs::lookup
