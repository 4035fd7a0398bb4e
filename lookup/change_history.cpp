#include "lookup/change_history.h"

#include <algorithm>
#include <string>

#include "store/journal.h"

namespace burs::lookup {

std::string office_time(std::string_view stamp) {
  // YYYY-MM-DDTHH:MM:SS followed by the offset.
  if (stamp.size() < 19 || stamp[4] != '-' || stamp[7] != '-' || stamp[10] != 'T' || stamp[13] != ':' ||
      stamp[16] != ':')
    return std::string(stamp);
  for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18})
    if (stamp[i] < '0' || stamp[i] > '9') return std::string(stamp);
  return std::string(stamp.substr(8, 2)) + "/" + std::string(stamp.substr(5, 2)) + "/" +
         std::string(stamp.substr(0, 4)) + " " + std::string(stamp.substr(11, 8));
}

Status load_change_history(store::Results& results, std::string_view number, ChangeHistory& out) {
  out = {};
  std::string key;
  // The journal keeps a number without its leading zeros.
  const auto first = number.find_first_not_of('0');
  if (!number.empty()) key = first == std::string_view::npos ? "0" : std::string(number.substr(first));
  if (Status s = results.journal(
          key,
          [&](const store::JournalEntry& e) {
            using store::visible_text;
            out.rows.push_back({e.seq, visible_text(office_time(e.time)), visible_text(e.time), visible_text(e.kind),
                                visible_text(e.user + "@" + e.host + " (" + e.program + ")"), visible_text(e.number),
                                visible_text(e.content), visible_text(e.reason)});
          });
      !s)
    return s;
  std::reverse(out.rows.begin(), out.rows.end());
  store::ChainState chain;
  if (Status s = results.check_journal(chain); !s) return s;
  out.chain = chain.text();
  out.sound = chain.sound();
  return Status::ok();
}

}  // namespace burs::lookup
