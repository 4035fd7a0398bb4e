#include "outputs/ranked_transfer.h"

#include <string>

#include "store/indexed_file.h"
#include "ui/stop_prompt.h"

namespace burs::outputs {

namespace {

// What a ranking record is formed from: the rest of each result is not read.
const store::FieldSet& ranking_fields() {
  static const store::FieldSet fields(SON::layout(), {"OGRNO", "OGRADI", "OGRSOY", "TOPLAM", "BIRADI", "BOLADI"});
  return fields;
}

}  // namespace

void form_ranking_record(const SON& son, RAP& rap) {
  rap.OGRNO.set_number(son.OGRNO.number());
  rap.OGRAD = son.OGRADI.view();
  rap.OGRSOYAD = son.OGRSOY.view();
  rap.TOPLAM = son.TOPLAM;
  rap.RPTKOD = unit_text(son.BIRADI.view(), son.BOLADI.view());
}

Status for_each_ranked(store::Results& results, const store::Results::Each& each) {
  SON from;
  from.TOPLAM = kHighestTotal;
  return results.for_each(store::NOTKEY, from, ranking_fields(), each);
}

RankedTransfer::RankedTransfer(Program& p, ui::Window& window, ui::Prompts& prompts)
    : p_(p), window_(window), prompts_(prompts) {}

void RankedTransfer::opened() {
  p_.GLO.I = 0;
  progress_.reset();
  window_.redraw();
  transfer();
  close_event();
}

void RankedTransfer::close_event() {
  if (closed_) return;
  closed_ = true;
  p_.GLO.I = 0;
  p_.RAPOR.close();
  window_.close();
}

bool RankedTransfer::transfer() {
  written_ = 0;
  failures_ = 0;
  p_.RAPOR.close();
  p_.RAPOR.discard_staged();
  p_.RAPOR.set_name(std::string(kRankingFileName));
  // The new ranking file is written under a temporary name and takes the
  // place of the earlier one only when complete: a run that fails or is
  // killed half-way leaves the earlier file as it was. A file that cannot
  // be created or opened is reported once; there is then nothing to write
  // into.
  Status s = p_.RAPOR.create_staged();
  if (s) s = p_.RAPOR.open();
  if (!s) {
    p_.RAPOR.discard_staged();
    return report(s);
  }
  window_.set_zone(3, kNewFileText);
  window_.redraw();

  bool ended = false;  // at a stop prompt, after a failed add
  RAP rap;
  s = for_each_ranked(p_.SONUC, [&](const SON& son) {
    if (p_.GLO.I == kRankingLimit) return false;
    form_ranking_record(son, rap);
    ++p_.GLO.I;
    const Status added = p_.RAPOR.add(rap);
    if (added) {
      ++written_;
    } else if (!report(added)) {
      ended = true;
      return false;
    }
    progress_.step(p_.GLO.I);
    ended = p_.end_requested;
    return !ended;
  });
  if (ended) {
    p_.RAPOR.discard_staged();
    return false;
  }
  // A failed read ends the pass: the position in the file is lost, and the
  // ranking would be incomplete.
  if (!s && !s.is(Code::NoRecord)) {
    p_.RAPOR.discard_staged();
    return report(s);
  }
  if (Status published = p_.RAPOR.publish(); !published) return report(published);
  return true;
}

bool RankedTransfer::report(const Status& s) {
  ++failures_;
  stop_prompt(p_.end_requested, prompts_, with_file(s));
  return !p_.end_requested;
}

}  // namespace burs::outputs
