#include <cstdint>
#include <optional>
#include <string>

#include "cli/commands.h"
#include "lookup/result_list_view.h"
#include "lookup/search_screen.h"
#include "records/cp1254.h"
#include "records/fields.h"
#include "records/student_number.h"
#include "store/journal.h"

namespace burs::cli {

namespace {

// Letters in a UTF-8 text.
std::size_t letters(const std::string& s) {
  std::size_t n = 0;
  for (unsigned char ch : s) n += (ch & 0xC0) != 0x80;
  return n;
}

bool digits(const std::string& s, std::size_t most) {
  if (s.size() > most) return false;
  for (char ch : s) {
    if (ch < '0' || ch > '9') return false;
  }
  return true;
}

// FIELD=VALUE into the form's entries, by the form's rules: the number up
// to 11 digits, the score up to 4, each name up to 20 letters; an empty
// number or score is 0, as the form takes it. False with `why` otherwise.
bool set_entry(lookup::FormEntries& e, const std::string& word, std::string& why) {
  const auto eq = word.find('=');
  if (eq == std::string::npos) {
    why = "Alan ALAN=DEĞER biçiminde verilmeli: " + word;
    return false;
  }
  const std::string name = word.substr(0, eq);
  std::string value = word.substr(eq + 1);
  auto pictured = [&](std::string& entry, std::size_t width, const char* what) {
    if (!digits(value, width)) {
      why = name + " en çok " + std::to_string(width) + " rakamdır" + what + ": " + value;
      return false;
    }
    entry = std::string(width - std::min(width, value.size()), '0') + value;
    return true;
  };
  auto named = [&](std::string& entry) {
    if (letters(value) > 20) {
      why = name + " en çok 20 harftir: " + value;
      return false;
    }
    entry = value;
    return true;
  };
  if (name == "OGRNO") return pictured(e.number, 11, "");
  if (name == "TOPLAM") return pictured(e.score, 4, "");
  if (name == "OGRADI") return named(e.first_name);
  if (name == "OGRSOY") return named(e.surname);
  why = "Bilinmeyen alan: " + name + " (OGRNO, TOPLAM, OGRADI ya da OGRSOY)";
  return false;
}

// The stored result of a number given on the command line: kExitOk, or the
// exit status when the number is not good or none is stored (said).
int look_up(Context& c, const std::string& number, SON& found) {
  const std::optional<std::int64_t> given = student_number_in(number);
  if (!given) return usage_error(c, "Öğrenci numarası en çok 11 rakamdır: " + number);
  if (!c.open_result_file()) return kExitStopped;
  found.clear();
  found.OGRNO.set_number(*given);
  if (const Status s = c.program.SONUC.look_up(found.OGRNO.view(), found); !s) {
    c.ui.message(with_file(s));
    return kExitStopped;
  }
  return kExitOk;
}

// The form's own refusals and its stop prompt of a score above the highest
// total, before anything is stored: false when the entries are refused (said)
// or the user ended there.
bool accepted(Context& c, lookup::FormAction action, const lookup::FormEntries& before,
              const lookup::FormEntries& after) {
  if (const std::string why = lookup::refusal_of(action, before, after); !why.empty()) {
    c.ui.message(why);
    return false;
  }
  return lookup::typed_score_accepted(c.program.end_requested, c.ui, action, before, after);
}

// A change made, forced to disk; or what failed, said as the form says it.
int changed(Context& c, Status s) {
  if (s) s = c.program.SONUC.commit();
  if (!s) c.ui.message(with_file(s));
  return s ? kExitOk : kExitStopped;
}

}  // namespace

// EKLE from the command line: the form's four entries as FIELD=VALUE.
int cmd_add(Context& c, const std::vector<std::string>& args) {
  const auto words = c.read(args, {}, 4);
  if (!words) return kExitUsage;
  SON scr;
  const lookup::FormEntries empty = lookup::form_entries_of(scr);
  lookup::FormEntries e = empty;
  std::string why;
  for (const std::string& w : words->words) {
    if (!set_entry(e, w, why)) return usage_error(c, why);
  }
  if (!accepted(c, lookup::FormAction::Insert, empty, e)) return kExitStopped;
  if (!c.open_result_file()) return kExitStopped;
  lookup::apply_form_entries(e, scr);
  return changed(c, c.program.SONUC.add(scr));
}

// DÜZELT from the command line: the stored result of NUMBER with the
// entries given as FIELD=VALUE.
int cmd_correct(Context& c, const std::vector<std::string>& args) {
  const auto words = c.read(args, {{"--reason", "bir gerekçe"}}, 5);
  if (!words) return kExitUsage;
  if (words->words.empty()) return usage_error(c, "Hangi öğrenci: numarasını verin");
  // The entries are checked before the file is touched, then set on the
  // stored result.
  std::string why;
  lookup::FormEntries probe;
  for (std::size_t i = 1; i < words->words.size(); ++i) {
    if (!set_entry(probe, words->words[i], why)) return usage_error(c, why);
  }
  probe.reason = words->value("--reason");
  if (!accepted(c, lookup::FormAction::Delete, probe, probe)) return kExitStopped;  // the reason alone
  SON scr;
  if (const int rc = look_up(c, words->words[0], scr); rc != kExitOk) return rc;
  const std::string number(scr.OGRNO.view());
  const lookup::FormEntries stored = lookup::form_entries_of(scr);
  lookup::FormEntries e = stored;
  for (std::size_t i = 1; i < words->words.size(); ++i) set_entry(e, words->words[i], why);
  e.reason = probe.reason;
  if (!accepted(c, lookup::FormAction::Correct, stored, e)) return kExitStopped;
  lookup::apply_form_entries(e, scr);
  return changed(c, c.program.SONUC.correct(number, scr, e.reason));
}

// SİL from the command line.
int cmd_delete(Context& c, const std::vector<std::string>& args) {
  const auto words = c.read(args, {{"--reason", "bir gerekçe"}}, 1);
  if (!words) return kExitUsage;
  if (words->words.empty()) return usage_error(c, "Hangi öğrenci: numarasını verin");
  lookup::FormEntries e;
  e.reason = words->value("--reason");
  if (!accepted(c, lookup::FormAction::Delete, e, e)) return kExitStopped;
  SON scr;
  if (const int rc = look_up(c, words->words[0], scr); rc != kExitOk) return rc;
  return changed(c, c.program.SONUC.remove(scr.OGRNO.view(), e.reason));
}

// The journal, one entry a line (tab-separated UTF-8): its number, time,
// user, computer, program, student number, kind, content, reason and hash,
// each text with what would break or reorder its line escaped. --verify
// checks the chain and ends in 1 at a break, naming its entry or saying
// what is missing.
int cmd_journal(Context& c, const std::vector<std::string>& args) {
  const auto words = c.read(args, {{"--verify"}}, 1);
  if (!words) return kExitUsage;
  std::string number;
  if (!words->words.empty()) {
    const std::optional<std::int64_t> given = student_number_in(words->words[0]);
    if (!given) return usage_error(c, "Öğrenci numarası en çok 11 rakamdır: " + words->words[0]);
    number = std::to_string(*given);
  }
  if (!c.open_result_file_for_reading()) return kExitStopped;
  std::string out;
  const Status s = c.program.SONUC.journal(number, [&](const store::JournalEntry& e) {
    out += std::to_string(e.seq);
    for (const std::string* f :
         {&e.time, &e.user, &e.host, &e.program, &e.number, &e.kind, &e.content, &e.reason, &e.hash})
      out += '\t' + store::visible_text(*f);
    out += '\n';
  });
  std::fwrite(out.data(), 1, out.size(), c.out);
  std::fflush(c.out);
  if (!s) {
    c.ui.message(with_file(s));
    return kExitStopped;
  }
  if (words->has("--verify")) {
    store::ChainState chain;
    if (const Status v = c.program.SONUC.check_journal(chain); !v) {
      c.ui.message(with_file(v));
      return kExitStopped;
    }
    std::fprintf(c.err, "%s\n", chain.text().c_str());
    if (!chain.sound()) return kExitStopped;
  }
  return std::ferror(c.out) ? kExitStopped : kExitOk;
}

}  // namespace burs::cli
