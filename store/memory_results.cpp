/*
 * Keeps results and their hash-chained journal in memory, in a Held that several objects may
 * share. A change begins by copying the whole Held; insertions, replacements, removals and journal
 * entries then work on the shared one directly, and the end of the change either drops the copy or
 * moves it back. Replacing and removing act on the result fetched last, so a fetch must come
 * first. Unique keys and the order of a pass both rest on the encoded keys of key_codec.h.
 */
#include "store/memory_results.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "store/key_codec.h"

namespace burs::store {

namespace {

std::string number_key(const SON& r) { return std::string(r.OGRNO.view()); }

const std::vector<ResolvedKeyPart>& key_parts(std::size_t key) {
  // Resolved at the first call and kept for the whole run, so the references handed out stay
  // valid.
  static const std::vector<std::vector<ResolvedKeyPart>> parts = [] {
    std::vector<std::vector<ResolvedKeyPart>> out;
    for (const KeyDef& k : SON::layout().keys) out.push_back(resolve_key(SON::layout(), k));
    return out;
  }();
  return parts[key];
}

}  // namespace

InMemoryResults::InMemoryResults(std::shared_ptr<Held> held, Environment env)
    : held_(std::move(held)), env_(std::move(env)) {}

Status InMemoryResults::not_open() const { return Status::error(Code::NotOpen, "Sonuçlar açık değil", where()); }

void InMemoryResults::close() {
  // Closing in the middle of a change undoes it. The content is moved back into the same Held, so
  // the others that share it see the earlier state as well.
  if (before_) *held_ = std::move(*before_);
  before_.reset();
  open_ = false;
}

Status InMemoryResults::count(long long& n) {
  if (!open_) return not_open();
  n = static_cast<long long>(held_->by_number.size());
  return Status::ok();
}

Status InMemoryResults::check_journal(ChainState& state) {
  if (!open_) return not_open();
  state = {};
  state.results = static_cast<long long>(held_->by_number.size());
  std::string previous;
  for (const JournalEntry& e : held_->entries) {
    ++state.entries;
    if (state.first_bad == 0 && file_internals::entry_hash(e, previous) != e.hash) state.first_bad = e.seq;
    // The chain goes on from the stored hash, not the computed one. If only the content of entry 2
    // was altered, first_bad becomes 2 while entry 3 still matches; the first mismatch is the one
    // kept.
    previous = e.hash;
  }
  // An empty journal beside no results is sound.
  if (state.entries == 0 && state.results > 0) state.lost = ChainState::Lost::Emptied;
  return Status::ok();
}

Status InMemoryResults::begin_change(bool) {
  if (!open_) return not_open();
  // Changes don't nest: a second begin would overwrite the state that the first one has to return
  // to.
  if (before_) return Status::error(Code::Io, "Bir değişiklik zaten sürüyor", where());
  // The copy takes in the journal and next_seq too, so an undone change also gives back the
  // sequence numbers it used.
  before_ = *held_;
  return Status::ok();
}

Status InMemoryResults::end_change(Status s) {
  // Without a change under way, a success turns into an error, while a failure is passed on as it
  // came.
  if (!before_) return s ? Status::error(Code::Io, "Değişiklik başlamadı", where()) : s;
  if (!s) *held_ = std::move(*before_);
  before_.reset();
  return s;
}

// Compares encoded keys, so two results clash exactly when their key bytes are equal. Every stored
// result is encoded anew for each unique key, which makes the cost grow with the number of
// results.
bool InMemoryResults::unique_key_taken(const SON& r, const std::string& except) const {
  for (std::size_t k = 0; k < SON::layout().keys.size(); ++k) {
    if (SON::layout().keys[k].duplicates) continue;
    const std::string mine = encode_key(key_parts(k), &r);
    for (const auto& [number, stored] : held_->by_number) {
      if (number != except && encode_key(key_parts(k), &stored.result) == mine) return true;
    }
  }
  return false;
}

Status InMemoryResults::insert(const SON& result) {
  if (!open_) return not_open();
  if (unique_key_taken(result, {})) return Status::error(Code::DuplicateKey, default_text(Code::DuplicateKey), where());
  // The counter is in the shared Held, so the order of addition runs across all the objects over
  // it.
  held_->by_number.emplace(number_key(result), Held::Stored{held_->next_seq++, result});
  return Status::ok();
}

Status InMemoryResults::fetch(std::string_view number, SON& found) {
  if (!open_) return not_open();
  SON probe;
  // The number goes through an OGRNO field first, so that it takes the same form as the numbers
  // the map's keys were made from.
  probe.OGRNO = number;
  const auto it = held_->by_number.find(number_key(probe));
  if (it == held_->by_number.end()) return Status::error(Code::RecordNotFound, "Kayıt bulunamadı", where());
  found = it->second.result;
  // Set only on success: a fetch that finds nothing leaves the earlier result as the one to
  // replace or erase.
  fetched_ = it->first;
  fetched_seq_ = it->second.seq;
  return Status::ok();
}

Status InMemoryResults::replace(const SON& now) {
  if (!open_) return not_open();
  const auto it = held_->by_number.find(fetched_);
  if (it == held_->by_number.end()) return Status::error(Code::RecordNotFound, "Kayıt bulunamadı", where());
  // The fetched result is left out of the comparison, since otherwise it would clash with itself
  // whenever it kept a unique key.
  if (unique_key_taken(now, fetched_))
    return Status::error(Code::DuplicateKey, default_text(Code::DuplicateKey), where());
  // The seq is read before the erase, which invalidates the iterator. Keeping it leaves the result
  // in its place among equal keys. The number may be a new one, hence the erase and emplace;
  // fetched_ still holds the old number, so a renumbered result must be fetched again before
  // another change.
  Held::Stored stored{it->second.seq, now};
  held_->by_number.erase(it);
  held_->by_number.emplace(number_key(now), std::move(stored));
  return Status::ok();
}

Status InMemoryResults::erase() {
  if (!open_) return not_open();
  // Nothing is erased when the result has gone since the fetch, for example through another object
  // over the same Held.
  if (held_->by_number.erase(fetched_) == 0) return Status::error(Code::RecordNotFound, "Kayıt bulunamadı", where());
  return Status::ok();
}

Status InMemoryResults::append_entry(std::string_view kind, std::string_view number, std::string_view content,
                                     std::string_view reason) {
  if (!open_) return not_open();
  JournalEntry e = file_internals::entry_now(env_);
  // Entries are numbered from 1 without gaps: after three entries the next is 4.
  e.seq = static_cast<long long>(held_->entries.size()) + 1;
  e.number = number;
  e.kind = kind;
  e.content = content;
  e.reason = reason;
  // The hash comes last, when every field it covers is filled. The first entry follows an empty
  // string, just as check_journal starts its chain.
  e.hash = file_internals::entry_hash(e, held_->entries.empty() ? std::string() : held_->entries.back().hash);
  held_->entries.push_back(std::move(e));
  return Status::ok();
}

Status InMemoryResults::read_entries(std::string_view number, const std::function<void(const JournalEntry&)>& each) {
  if (!open_) return not_open();
  for (const JournalEntry& e : held_->entries) {
    // The entries are visited in place, so `each` must not append to this journal: a growing
    // vector would invalidate the loop.
    if (number.empty() || e.number == number) each(e);
  }
  return Status::ok();
}

std::string InMemoryResults::time_now() const { return local_time_text(env_.now()); }

// Success means that `each` stopped the pass by returning false; running out of results gives
// NoRecord, also when there were none at or after `from`.
Status InMemoryResults::pass(int key, const SON& from, const FieldSet* only, const Each& each, Reading) {
  if (!open_) return not_open();
  if (key < 0 || static_cast<std::size_t>(key) >= SON::layout().keys.size())
    return Status::error(Code::Io, "Geçersiz anahtar", where());
  const auto& parts = key_parts(static_cast<std::size_t>(key));
  // The results as they are when the pass begins, in the key's order (equal
  // keys in the order of addition), from the first at or after `from`.
  struct InOrder {
    std::string key;
    long long seq;
    SON result;
  };
  std::vector<InOrder> ordered;
  // Copies are gathered first, so `each` may change or remove results without disturbing the pass,
  // which goes on showing them as they were.
  for (const auto& [number, stored] : held_->by_number)
    ordered.push_back({encode_key(parts, &stored.result), stored.seq, stored.result});
  std::sort(ordered.begin(), ordered.end(),
            [](const InOrder& a, const InOrder& b) { return a.key != b.key ? a.key < b.key : a.seq < b.seq; });
  const std::string start = encode_key(parts, &from);
  for (const InOrder& o : ordered) {
    if (o.key < start) continue;
    // With a field set, the fields outside it keep the values of `from`; without one the whole
    // result is handed over.
    SON rec = from;
    if (only) {
      for (const int i : only->indexes()) {
        const Field& f = SON::layout().fields[static_cast<std::size_t>(i)];
        std::memcpy(reinterpret_cast<char*>(&rec) + f.offset, reinterpret_cast<const char*>(&o.result) + f.offset,
                    f.size);
      }
    } else {
      rec = o.result;
    }
    if (!each(rec)) return Status::ok();
  }
  return Status::error(Code::NoRecord, default_text(Code::NoRecord), where());
}

}  // namespace burs::store
