#pragma once

// The one loop that loads results from the result file into a list: the
// result queue's load, its walk in key order, and the listings' loads. What
// each of them counts, and how it meets a list without room or a read that
// fails part-way, are the parameters of one load.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "records/result_records.h"
#include "records/status.h"
#include "store/indexed_file.h"
#include "store/results.h"
#include "ui/window.h"

namespace burs::lookup {

// The stop prompt's text when the list has no room for one result more.
inline constexpr std::string_view kListFullText = "Bellek yetersiz: sonuç listeye eklenemedi";

// The message box of a read that failed part-way, `listed` results being
// in the list.
std::string read_failed_text(const Status& s, std::int64_t listed);

struct ResultLoad {
  // What the counter (GLO:I) counts.
  enum class Counted {
    Taken,  // the results the list took, once each is in it
    Read,   // every result wanted, before the list takes it (so also one it has no room for)
  };
  // What happens when the list has no room (`take` throws std::bad_alloc).
  enum class WhenFull {
    StopPrompt,  // the stop prompt kListFullText; the load goes on without it unless the user ends
    Unhandled,   // the std::bad_alloc goes on up: the job ends as when memory runs out
  };
  // What a read that fails part-way does. A file not open when the pass
  // starts has been reported when it failed to open: only StopPrompt says it.
  enum class WhenReadFails {
    Message,        // the message box read_failed_text
    CountedAsRead,  // counted, and stepped, as one result more; nothing is said
    StopPrompt,     // the stop prompt with the failure and its file
  };

  // The pass: its key, where it starts, the fields read (the rest of each
  // result is not; none given: every field, one result after another).
  int key = store::NOKEY;
  SON from;
  const store::FieldSet* fields = nullptr;
  store::Results::Reading reading = store::Results::Reading::OneByOne;

  // Whether a result belongs to the list; the others are passed over, not
  // counted (empty: every result).
  std::function<bool(const SON&)> wanted;
  // Takes a result into the list; throws std::bad_alloc when there is no
  // room for it (and leaves the list as it was before).
  std::function<void(const SON&)> take;
  // One result more: the progress shown. Counted::Read steps every result
  // counted, before the list takes it; Counted::Taken each one taken.
  std::function<void()> step;
  // Runs once the pass is over, before its failure is said: `ended` when the
  // user ended the program (at the stop prompt, or by a stop signal).
  std::function<void(bool ended)> after_pass;

  Counted counted = Counted::Taken;
  WhenFull when_full = WhenFull::StopPrompt;
  WhenReadFails when_read_fails = WhenReadFails::Message;
};

// Runs `load` over `results`: `counter` from 0, counting as the load says;
// the pass ends at the file's end, at a failure, or when `end_requested` is
// set (by "end" at a stop prompt, or a stop signal while it runs): nothing
// is then said of the read. Otherwise `read` is how the read ended (ok at
// the file's end), and its failure is met as the load says. False when the
// user ended the program.
bool run_result_load(store::Results& results, std::int64_t& counter, bool& end_requested, ui::Prompts& prompts,
                     const ResultLoad& load, Status& read);

}  // namespace burs::lookup
