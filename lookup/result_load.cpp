#include "lookup/result_load.h"

#include <new>

#include "ui/stop_prompt.h"

namespace burs::lookup {

std::string read_failed_text(const Status& s, std::int64_t listed) {
  return "SONUÇ DOSYASI OKUNAMADI...: " + with_file(s) + ". Listede yalnız okunabilen " + std::to_string(listed) +
         " sonuç var.";
}

bool run_result_load(store::Results& results, std::int64_t& counter, bool& end_requested, ui::Prompts& prompts,
                     const ResultLoad& load, Status& read) {
  using Counted = ResultLoad::Counted;
  counter = 0;
  std::int64_t taken = 0;
  const bool positioned = results.is_open();  // the pass starts only on an open file
  const auto each = [&](const SON& son) {
    if (load.wanted && !load.wanted(son)) return true;
    if (load.counted == Counted::Read) {
      ++counter;
      load.step();
    }
    if (load.when_full == ResultLoad::WhenFull::Unhandled) {
      load.take(son);
    } else {
      bool room = true;
      try {
        load.take(son);
      } catch (const std::bad_alloc&) {
        room = false;
      }
      if (!room) {
        stop_prompt(end_requested, prompts, kListFullText);
        return !end_requested;
      }
    }
    ++taken;
    if (load.counted == Counted::Taken) {
      ++counter;
      load.step();
    }
    return !end_requested;
  };
  const Status s = load.fields ? results.for_each(load.key, load.from, *load.fields, each, load.reading)
                               : results.for_each(load.key, load.from, each);
  const bool ended = end_requested;
  if (load.after_pass) load.after_pass(ended);
  if (ended) return false;

  read = s.is(Code::NoRecord) ? Status::ok() : s;
  if (read) return true;
  switch (load.when_read_fails) {
    case ResultLoad::WhenReadFails::Message:
      // A file that is not open has been reported when it failed to open;
      // one that fails part-way must not pass for a short one.
      if (positioned || !s.is(Code::NotOpen)) prompts.message(read_failed_text(s, taken));
      break;
    case ResultLoad::WhenReadFails::CountedAsRead:
      if (positioned) {
        ++counter;
        load.step();
      }
      break;
    case ResultLoad::WhenReadFails::StopPrompt:
      // A failed read loses the position in the file: the load ends there
      // whatever the answer.
      stop_prompt(end_requested, prompts, with_file(s));
      break;
  }
  return !end_requested;
}

}  // namespace burs::lookup
