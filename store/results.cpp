#include "store/results.h"

namespace burs::store {

Results::Results() : file_(result_file_kind()) { file_.set_name("Sonuc.tps"); }

Status Results::add(const SON& result) { return file_.add(result); }

Status Results::fetch(std::string_view number, SON& found) {
  found.OGRNO = number;
  return file_.get(NOKEY, found);
}

Status Results::look_up(std::string_view number, SON& result) {
  SON found = result;
  const Status s = fetch(number, found);
  if (s) result = found;
  return s;
}

Status Results::correct(std::string_view number, const SON& now) {
  SON before;
  if (Status s = fetch(number, before); !s) return s;
  return file_.put(now);
}

Status Results::remove(std::string_view number) {
  SON before;
  if (Status s = fetch(number, before); !s) return s;
  return file_.remove();
}

Status Results::for_each(int key, const SON& from, const FieldSet& only, const Each& each, Reading reading) {
  return pass(key, from, &only, each, reading);
}

Status Results::for_each(int key, const SON& from, const Each& each) {
  return pass(key, from, nullptr, each, Reading::OneByOne);
}

Status Results::pass(int key, const SON& from, const FieldSet* only, const Each& each, Reading reading) {
  SON rec = from;
  Status s = file_.set(key, rec);
  if (!s) return s;
  if (only && reading == Reading::Gathered) return file_.next_all(rec, *only, [&] { return each(rec); });
  while ((s = only ? file_.next(rec, *only) : file_.next(rec))) {
    if (!each(rec)) return Status::ok();
  }
  return s;
}

}  // namespace burs::store
