#pragma once

// The journal of the result file: every change to the results leaves an
// entry in the file itself, written in the change's own transaction. Each
// entry carries a SHA-256 hash of its content and of the entry before it, so
// that an entry changed, removed or put in by another program breaks the
// chain from there on.

#include <string>
#include <string_view>

namespace burs::store {

struct JournalEntry {
  long long seq = 0;
  std::string time;     // local time with its offset: 2026-12-19T08:30:05+03:00
  std::string user;     // the operating-system user
  std::string host;     // the computer's name
  std::string program;  // "burs-batch 1.0"
  std::string number;   // the student number, where there is one
  std::string kind;     // EKLE, DÜZELT, SİL, DEĞERLENDİRME, YÜKSELTME
  std::string content;  // what changed, in UTF-8
  std::string reason;   // the user's reason, or none
  std::string hash;     // hex SHA-256 of the entry and the hash before it
};

// The chain as a check found it: sound, or broken at entry `first_bad`
// (its seq), from which on nothing in the journal can be trusted.
struct ChainState {
  long long entries = 0;
  long long first_bad = 0;
  bool sound() const { return first_bad == 0; }
  // The state in words, for the windows and the batch tool.
  std::string text() const;
};

// The kinds of entry.
inline constexpr std::string_view kEntryAdd = "EKLE";
inline constexpr std::string_view kEntryCorrect = "DÜZELT";
inline constexpr std::string_view kEntryRemove = "SİL";
inline constexpr std::string_view kEntryRun = "DEĞERLENDİRME";
inline constexpr std::string_view kEntryUpgrade = "YÜKSELTME";

// The local time now, with its offset from UTC.
std::string local_time_now();
// The program named in entries ("burs", "burs-batch"); the version is the
// build's.
void set_journal_program(std::string name);

namespace file_internals {
// The hash of `e` (its hash field aside) following `previous`.
std::string entry_hash(const JournalEntry& e, std::string_view previous);
// Who writes an entry now: time, user, host and program filled.
JournalEntry entry_now();
}  // namespace file_internals

}  // namespace burs::store
