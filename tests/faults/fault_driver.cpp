// The fault scripts' driver: runs one job of the program as its window does,
// in the current directory, and prints on standard output, one flushed line
// at a time, what has been done so far, so that a script that kills it knows
// what must have survived.
//
//   fault_driver evaluate REGISTRY   the evaluation into Sonuc.tps; after each
//                                    commit "stored N": N adds had succeeded
//   fault_driver correct             corrections on Sonuc.tps, as the search
//                                    screen makes them: "put NO TOTAL" after a
//                                    replace, "del NO" after a delete, "done N"
//   fault_driver verify LINES        every "put" and "del" of LINES holds in
//                                    Sonuc.tps, every change has its journal
//                                    entry and every entry its change, and the
//                                    chain is sound; prints "ok N"
//   fault_driver covered             every result of Sonuc.tps (made by
//                                    evaluations alone) is covered by the
//                                    entries of the batches that stored it:
//                                    their counts add up to the results, each
//                                    number lies in a batch's range, and the
//                                    chain is sound; prints "covered N"
//   fault_driver pg-schema           the applicant table's CREATE TABLE for
//                                    PostgreSQL
//
// The corrections have a fixed goal, so that a rerun finishes them: results
// whose number is a multiple of 7 are deleted, every other one gets the total
// target_total(number).

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/result_file_opener.h"
#include "cli/terminal_frontend.h"
#include "database/applicant_schema.h"
#include "database/connection_setting.h"
#include "evaluation/evaluation_run.h"
#include "state/program.h"
#include "store/indexed_file.h"
#include "store/result_file.h"

namespace {

using namespace burs;

void line(const std::string& s) {
  std::fputs((s + "\n").c_str(), stdout);
  std::fflush(stdout);
}

int evaluate(const std::string& registry) {
  Program p;
  p.workdir = std::filesystem::current_path().string() + "/";
  p.registry_file = registry;
  cli::TerminalFrontend ui(stderr, false, false);
  {
    auto frame = ui.open_window("DORVA BURS PROGRAMI");
    open_or_create_result_file(p, *frame, ui);
  }
  if (!p.SONUC.is_open()) return 1;
  const auto window = ui.open_window("DEGERLENDIRME");
  evaluation::EvaluationRun run(p, *window, ui, database::read_connection_setting(registry));
  run.after_commit = [&run] { line("stored " + std::to_string(run.stored())); };
  run.opened();
  line("done stored " + std::to_string(run.stored()) + " already " + std::to_string(run.already_stored()) + " failed " +
       std::to_string(run.not_stored()));
  p.close_files();
  return run.read_failed() || run.not_stored() > 0 ? 1 : 0;
}

bool deleted(long long number) { return number % 7 == 0; }
long long target_total(long long number) { return 1000 + number % 977; }

int open_results(store::ResultFile& r) {
  if (Status s = r.open(); !s) {
    std::fprintf(stderr, "%s : %s\n", s.text().c_str(), r.file_name().c_str());
    return 1;
  }
  return 0;
}

int correct() {
  store::ResultFile r;
  if (open_results(r) != 0) return 1;
  // The numbers and totals first: a pass must not change the results.
  std::vector<std::pair<std::string, long long>> stored;
  const Status read = r.for_each(store::NOKEY, SON(), [&](const SON& son) {
    stored.emplace_back(std::string(son.OGRNO.view()), son.TOPLAM);
    return true;
  });
  if (!read.is(Code::NoRecord)) {
    std::fprintf(stderr, "%s\n", read.text().c_str());
    return 1;
  }
  long long done = 0;
  for (const auto& [no, total] : stored) {
    SON son;
    son.OGRNO = no;
    const long long number = son.OGRNO.number();
    if (deleted(number)) {
      if (Status s = r.remove(no, "sınama"); !s) {
        std::fprintf(stderr, "%s\n", s.text().c_str());
        return 1;
      }
      line("del " + no);
      ++done;
    } else if (total != target_total(number)) {
      if (Status s = r.look_up(no, son); !s) return 1;
      son.TOPLAM = static_cast<decltype(son.TOPLAM)>(target_total(number));
      if (Status s = r.correct(no, son, "sınama"); !s) {
        std::fprintf(stderr, "%s\n", s.text().c_str());
        return 1;
      }
      line("put " + no + " " + std::to_string(son.TOPLAM));
      ++done;
    }
  }
  if (Status s = r.commit(); !s) return 1;
  r.close();
  line("done " + std::to_string(done));
  return 0;
}

int verify(const std::string& lines) {
  store::ResultFile r;
  if (open_results(r) != 0) return 1;
  std::ifstream in(lines);
  std::string l;
  long long checked = 0, wrong = 0;
  while (std::getline(in, l)) {
    std::istringstream words(l);
    std::string op, no;
    long long total = 0;
    words >> op >> no >> total;
    if (op != "put" && op != "del") continue;
    SON son;
    son.OGRNO = no;
    const Status s = r.look_up(son.OGRNO.view(), son);
    const bool holds = op == "del" ? s.is(Code::RecordNotFound) : (s && son.TOPLAM == total);
    if (!holds) {
      std::fprintf(stderr, "lost: %s\n", l.c_str());
      ++wrong;
    }
    ++checked;
  }
  // The change and its entry, or neither: every result at its goal total
  // (the evaluation never gives one) has its correction's entry, every
  // deleted number its deletion's, and no entry without its change.
  std::map<std::string, std::string> entry;  // number -> kind of its last entry
  if (!r.journal({}, [&](const store::JournalEntry& e) {
        if (!e.number.empty()) entry[e.number] = e.kind;
      })) {
    std::fprintf(stderr, "the journal cannot be read\n");
    return 1;
  }
  std::map<std::string, long long> present;
  if (!r.for_each(store::NOKEY, SON(), [&](const SON& son) {
          present[std::to_string(son.OGRNO.number())] = son.TOPLAM;
          return true;
        }).is(Code::NoRecord)) {
    std::fprintf(stderr, "the results cannot be read\n");
    return 1;
  }
  for (const auto& [number, total] : present) {
    const bool at_goal = total == target_total(std::stoll(number));
    const bool journaled = entry.count(number) && entry[number] == store::kEntryCorrect;
    if (at_goal != journaled) {
      std::fprintf(stderr, "change and entry disagree: %s total %lld\n", number.c_str(), total);
      ++wrong;
    }
  }
  for (const auto& [number, kind] : entry) {
    if (kind == store::kEntryRemove && present.count(number)) {
      std::fprintf(stderr, "deleted in the journal, still stored: %s\n", number.c_str());
      ++wrong;
    }
  }
  store::ChainState chain;
  if (!r.check_journal(chain) || !chain.sound()) {
    std::fprintf(stderr, "%s\n", chain.text().c_str());
    ++wrong;
  }
  line("ok " + std::to_string(checked - wrong));
  return wrong == 0 ? 0 : 1;
}

int covered() {
  store::ResultFile r;
  r.set_name("Sonuc.tps");
  if (Status s = r.open_for_reading(); !s) {
    std::fprintf(stderr, "%s : %s\n", s.text().c_str(), r.file_name().c_str());
    return 1;
  }
  // "kaydedilen N; numaralar A ile B arası"
  std::vector<std::pair<long long, long long>> ranges;
  long long in_entries = 0, wrong = 0;
  const Status read = r.journal({}, [&](const store::JournalEntry& e) {
    if (e.kind != store::kEntryRunPart) return;
    long long n = 0, a = 0, b = 0;
    if (std::sscanf(e.content.c_str(), "kaydedilen %lld; numaralar %lld ile %lld", &n, &a, &b) != 3) {
      std::fprintf(stderr, "entry %lld does not read: %s\n", e.seq, e.content.c_str());
      ++wrong;
      return;
    }
    in_entries += n;
    ranges.emplace_back(a, b);
  });
  if (!read) {
    std::fprintf(stderr, "the journal cannot be read: %s\n", read.text().c_str());
    return 1;
  }
  long long results = 0, outside = 0;
  if (!r.for_each(store::NOKEY, SON(), [&](const SON& son) {
          ++results;
          const long long n = son.OGRNO.number();
          bool inside = false;
          for (const auto& [a, b] : ranges) inside = inside || (a <= n && n <= b);
          if (!inside && ++outside <= 5) std::fprintf(stderr, "result %lld is in no batch's range\n", n);
          return true;
        }).is(Code::NoRecord)) {
    std::fprintf(stderr, "the results cannot be read\n");
    return 1;
  }
  if (outside > 0) {
    std::fprintf(stderr, "%lld results in no batch's range\n", outside);
    ++wrong;
  }
  if (results != in_entries) {
    std::fprintf(stderr, "%lld results, but the batches' entries name %lld\n", results, in_entries);
    ++wrong;
  }
  store::ChainState chain;
  if (!r.check_journal(chain) || !chain.sound()) {
    std::fprintf(stderr, "%s\n", chain.text().c_str());
    ++wrong;
  }
  line("covered " + std::to_string(results));
  return wrong == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string cmd = argc > 1 ? argv[1] : "";
  if (cmd == "evaluate" && argc == 3) return evaluate(argv[2]);
  if (cmd == "correct" && argc == 2) return correct();
  if (cmd == "verify" && argc == 3) return verify(argv[2]);
  if (cmd == "covered" && argc == 2) return covered();
  if (cmd == "pg-schema" && argc == 2) {
    line(database::create_table_sql(database::Dialect::PostgreSql));
    return 0;
  }
  std::fputs("usage: fault_driver evaluate REGISTRY | correct | verify LINES | covered | pg-schema\n", stderr);
  return 2;
}
