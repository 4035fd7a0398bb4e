#pragma once

// The journal of the result file: every change to the results leaves an
// entry in the file itself, written in the change's own transaction. Each
// entry carries a SHA-256 hash of its content and of the entry before it, so
// that an entry changed, removed or put in by another program breaks the
// chain from there on.

#include <functional>
#include <string>
#include <string_view>

#include "records/status.h"
#include "store/environment.h"

namespace burs::store {

struct JournalEntry {
  long long seq = 0;
  std::string time;     // local time with its offset: 2026-12-19T08:30:05+03:00
  std::string user;     // the operating-system user
  std::string host;     // the computer's name
  std::string program;  // "burs-batch 1.0"
  std::string number;   // the student number, where there is one
  std::string kind;     // EKLE, DÜZELT, SİL, DEĞERLENDİRME, YÜKSELTME and the others below
  std::string content;  // what changed, in UTF-8
  std::string reason;   // the user's reason, or none
  std::string hash;     // hex SHA-256 of the entry and the hash before it
};

// The chain as a check found it: sound, or broken at entry `first_bad`
// (its seq), from which on nothing in the journal can be trusted, or broken
// as a whole (`lost`): no journal table at all, no entry beside stored
// results, or a chain begun anew because the earlier one was not found.
struct ChainState {
  enum class Lost { None, Missing, Emptied, Restarted };
  long long entries = 0;
  long long first_bad = 0;
  Lost lost = Lost::None;
  long long results = 0;  // results stored in the file
  bool not_yet = false;   // a file of an earlier layout, which keeps no journal yet
  bool sound() const { return first_bad == 0 && lost == Lost::None; }
  // The state in words, for the windows and the batch tool.
  std::string text() const;
};

// The kinds of entry.
inline constexpr std::string_view kEntryAdd = "EKLE";
inline constexpr std::string_view kEntryCorrect = "DÜZELT";
inline constexpr std::string_view kEntryRemove = "SİL";
inline constexpr std::string_view kEntryRun = "DEĞERLENDİRME";
inline constexpr std::string_view kEntryUpgrade = "YÜKSELTME";
// The results one commit of an evaluation stored: their count and the range
// of their numbers (content "kaydedilen N; numaralar A ile B arası").
inline constexpr std::string_view kEntryRunPart = "DEĞERLENDİRME KAYDI";
// Filed under the new number of a renumbered result, beside the DÜZELT under
// its old one: its content is "önceki numara OLD", so that the history of
// the new number goes on into that of the old one.
inline constexpr std::string_view kEntryRenumber = "NUMARA DEĞİŞİMİ";
// The first entry of a chain begun anew in a file whose journal was gone.
inline constexpr std::string_view kEntryRestart = "YENİ GÜNLÜK";

// A text of an entry as a line of text shows it: NUL and the other control
// characters, the line and paragraph separators (U+0085, U+2028, U+2029),
// the direction marks, embeddings, overrides and isolates, and bytes that
// are not UTF-8 written as visible escapes ("\u2028", "\x9f"), and a
// backslash as "\\", so that nothing breaks or reorders the line and every
// escape reads one way back.
std::string visible_text(std::string_view utf8);

namespace file_internals {
// The hash of `e` (its hash field aside) following `previous`.
std::string entry_hash(const JournalEntry& e, std::string_view previous);
// Who writes an entry now: time (by the clock of `env`), user, host and
// program filled.
JournalEntry entry_now(const Environment& env = {});
}  // namespace file_internals

class IndexedFile;

// The journal of a file whose kind keeps one (FileKind::journaled), read and
// written through the file's own open connection: its entries go into the
// change under way on that file. The file owns its journal
// (IndexedFile::journal()). Of a file of another kind nothing is written and
// nothing read; one of an earlier layout, read as it is, has no entries yet
// (its check says so).
class Journal {
 public:
  Journal(const Journal&) = delete;
  Journal& operator=(const Journal&) = delete;

  // Appends an entry (inside a change): who and when are filled in here,
  // and the hash.
  Status append(std::string_view kind, std::string_view number, std::string_view content, std::string_view reason);
  // Hands the entries, oldest first, to `each` (those of `number` only,
  // unless it is empty).
  Status read(std::string_view number, const std::function<void(const JournalEntry&)>& each);
  // Checks the whole chain.
  Status check(ChainState& state);
  // The chain as the last open for writing found it.
  const ChainState& at_open() const { return at_open_; }
  // The local time now by the file's clock, as entries give it.
  std::string time_now() const;

 private:
  friend class IndexedFile;
  explicit Journal(IndexedFile& file) : file_(file) {}
  IndexedFile& file_;
  ChainState at_open_;
};

}  // namespace burs::store
