#pragma once

// The results of one result set on a database server, over ODBC: what the
// result file does for the results, on the tables of schema.h. Every change
// is one server transaction that holds the set's journal lock row from its
// start (SELECT ... FOR UPDATE), so that the changes of every client are
// serialised, their entries form one chain, and a change with its entry is
// committed whole or, when anything fails or the connection is lost before
// the commit, not at all (the server rolls it back). A correction or a
// deletion names the row version it read and is refused when the row has a
// later one, with the journal's last entry for that number: who changed it,
// on which computer, when. Passes in a key's order page through the key's
// bytes (keyset paging), so that the order is the program's own and never
// a server collation, and memory stays that of one page.

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "database/odbc_connection.h"
#include "records/result_records.h"
#include "records/status.h"
#include "serverstore/schema.h"
#include "store/indexed_file.h"
#include "store/journal.h"

namespace burs::serverstore {

class ServerResults {
 public:
  // The connection must outlive the object.
  ServerResults(database::OdbcConnection& connection, Dialect dialect,
                std::string schema = std::string(kDefaultSchema));
  ~ServerResults();
  ServerResults(const ServerResults&) = delete;
  ServerResults& operator=(const ServerResults&) = delete;

  // Chooses the result set `name` (RecordNotFound when the server has none).
  Status open(std::string_view name);
  bool is_open() const { return set_id_ != 0; }
  // For messages: "sunucudaki 'NAME' sonuç kümesi".
  std::string where() const;
  Status count(long long& n);

  // A change: one transaction, the journal's lock row held from here.
  Status begin_change();
  // Commits the change when `s` is ok (the chain's new end with it), rolls
  // it back otherwise; returns `s` or what failed.
  Status end_change(Status s);
  bool in_change() const { return in_change_; }

  // Inside a change. A result whose number is stored already is refused
  // (DuplicateKey) and the change goes on.
  Status insert(const SON& result);
  // Stores `results` with few statements (a multi-row INSERT for each few
  // hundred rows, after one look for the numbers stored already); `stored`
  // receives for each whether it was stored (false for a number stored
  // before, or earlier in `results`).
  Status insert_batch(std::span<const SON> results, std::vector<bool>& stored);
  // The stored result of `number` and its row version (RecordNotFound).
  Status fetch(std::string_view number, SON& found, long long& version);
  // Inside a change: puts `now` in the place of the result of `number` as it
  // was at `version` (its number may change with it: DuplicateKey when the
  // new number is stored). Refused (InUse) when the row has changed since,
  // naming the change that came first; RecordNotFound when it is gone.
  Status replace(std::string_view number, long long version, const SON& now);
  Status erase(std::string_view number, long long version);
  // The refusal of a change to the result of `number` made after it was
  // read: changed (InUse) or, when `gone`, deleted (RecordNotFound) since,
  // naming the journal's last entry of that number (its kind, user,
  // computer and time).
  Status refusal(std::string_view number, bool gone);
  // Inside a change: appends the entry, who and when filled in here, its
  // hash chained to the set's last entry.
  Status append_entry(std::string_view kind, std::string_view number, std::string_view content,
                      std::string_view reason);
  // The entries of exactly `number` (every entry when it is empty), oldest
  // first.
  Status read_entries(std::string_view number, const std::function<void(const store::JournalEntry&)>& each);
  // The whole chain of the set's journal, and its end against the lock row's.
  Status check_journal(store::ChainState& state);

  // Hands each result, in the order of `key` (store::NOKEY, NOTKEY, KODKEY,
  // or store::kRecordOrder) from the first whose key is equal to or later
  // than that of `from`, to `each`, which returns false to stop. Only the
  // fields of `only` (all when null) are set; the others hold `from`'s.
  // Ends in NoRecord after the last, Ok when `each` stopped.
  using Each = std::function<bool(const SON&)>;
  Status for_each(int key, const SON& from, const store::FieldSet* only, const Each& each, int page = 500);

  // The evaluation's lock: taken on `own`, a connection of the run alone
  // that stays open while it runs (the server lets the lock go when that
  // connection ends, however it ends). A second run is refused (InUse)
  // naming who runs it, on which computer and since when.
  Status begin_run(database::OdbcConnection& own);
  Status end_run();

 private:
  struct Encoded;
  Status encode(const SON& result, Encoded& out) const;
  Status read_record(const std::vector<std::optional<std::string>>& row, std::size_t first, SON& rec,
                     const store::FieldSet* only, long long* version);
  std::string select_columns() const;
  std::string key_hex(int key, const SON& rec) const;
  Status exists(std::string_view key_hex, bool& found);

  database::OdbcConnection& connection_;
  Dialect dialect_;
  std::string schema_;
  std::string name_;
  long long set_id_ = 0;
  bool in_change_ = false;
  long long head_seq_ = 0;
  std::string head_hash_;
  bool head_moved_ = false;
  database::OdbcConnection* run_connection_ = nullptr;
};

}  // namespace burs::serverstore
