#include "store/next_all.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "store/indexed_file_impl.h"
#include "store/layout_version.h"

namespace burs::store {

namespace {
Status not_open(const std::string& path) { return Status::error(Code::NotOpen, "Dosya açık değil", path); }
}  // namespace

Status next_all(IndexedFile& file, void* rec, const FieldSet& only, const std::function<bool()>& each) {
  if (!file.is_open()) return not_open(file.shown_name());
  const FileKind& kind = file.kind();
  if (&only.layout() != kind.layout) return Status::error(Code::Io, "Geçersiz alan listesi", file.shown_name());
  IndexedFile::Impl& m = *file.impl_;
  if (m.pos_key == -2) return m.err(Code::NoRecord, "Okuma yeri belirlenmedi");
  // One by one: in record order, which is the file's own, and when the
  // records cannot be gathered (a failure is then met where next() meets it).
  auto one_by_one = [&] {
    Status s;
    while ((s = file.next_impl(rec, &only))) {
      if (!each()) return Status::ok();
    }
    return s;
  };
  if (m.pos_key == kRecordOrder) return one_by_one();
  m.stop_walk();

  const std::size_t slot = static_cast<std::size_t>(m.pos_key);
  const std::vector<ResolvedKeyPart>& parts = m.keys[slot];
  // Keys of an earlier form whose order is not today's: every record is
  // read with the fields of the key, which is formed anew in today's form
  // to put them in order; the stored keys serve no search. Such a pass
  // never falls back on the file's own order.
  const bool reorder = !file.in_current_order(m.pos_key);
  const KeyForm now = key_form_of(m.env.layout_version);
  std::vector<int> read = only.indexes();
  if (reorder) {
    for (const ResolvedKeyPart& p : parts) read.push_back(static_cast<int>(p.field - kind.layout->fields.data()));
    std::sort(read.begin(), read.end());
    read.erase(std::unique(read.begin(), read.end()), read.end());
  }
  auto cannot_order = [&](Status s) { return reorder ? s : one_by_one(); };

  // The records after the position, in the file's order: their fields as
  // next() leaves them in a record, their keys and sequence numbers.
  const std::string kc = m.key_col(slot);
  const std::string sql =
      m.select_of(&read) + "," + kc + m.check_columns() + " FROM " + kRecordsTable +
      (reorder ? std::string() : " WHERE " + (m.pos_first ? "+" + kc + ">=?1" : "(+" + kc + ",seq)>(?1,?2)"));
  Stmt st;
  if (Status prepared = m.prepare(st, sql); prepared) {
    if (reorder) {
      // Every record is read: the position is found in today's order.
    } else if (m.pos_first) {
      sqlite3_bind_blob(st.s, 1, m.pos_start.data(), static_cast<int>(m.pos_start.size()), SQLITE_TRANSIENT);
    } else {
      sqlite3_bind_blob(st.s, 1, m.last_key.data(), static_cast<int>(m.last_key.size()), SQLITE_TRANSIENT);
      sqlite3_bind_int64(st.s, 2, m.last_seq);
    }
  } else {
    return cannot_order(prepared);
  }
  const auto& fields = kind.layout->fields;
  std::size_t width = 0;
  for (const int i : only.indexes()) width += fields[static_cast<std::size_t>(i)].size;
  struct Row {
    const char* at;  // its fields' bytes, end to end
    long long seq;
    std::string key;     // the key the rows are ordered by
    std::string stored;  // the file's own key, where that is another
  };
  std::vector<Row> rows;
  // The fields' bytes in blocks that never move once filled.
  std::vector<std::unique_ptr<char[]>> blocks;
  const std::size_t per_block = std::max<std::size_t>(1, (std::size_t{1} << 16) / std::max<std::size_t>(width, 1));
  std::size_t in_block = per_block;
  std::vector<char> scratch(kind.layout->record_size);
  std::string key_now;
  int rc;
  try {
    while ((rc = sqlite3_step(st.s)) == SQLITE_ROW) {
      // A damaged record: read one by one, the records before it are handed
      // on before its refusal ends the pass.
      if (Status checked = m.check_row(st.s); !checked) {
        st.reset();
        return cannot_order(checked);
      }
      int col = 1;
      for (const int i : read) m.read_field(st.s, scratch.data(), static_cast<std::size_t>(i), col++);
      const auto* key = static_cast<const char*>(sqlite3_column_blob(st.s, col));
      std::string stored =
          key ? std::string(key, static_cast<std::size_t>(sqlite3_column_bytes(st.s, col))) : std::string();
      const long long seq = sqlite3_column_int64(st.s, 0);
      if (reorder) {
        encode_key(parts, scratch.data(), key_now, now);
        if (m.pos_first ? key_now < m.pos_start_now
                        : (key_now < m.last_key_now || (key_now == m.last_key_now && seq <= m.last_seq)))
          continue;
      }
      if (in_block == per_block) {
        blocks.push_back(std::make_unique<char[]>(per_block * width));
        in_block = 0;
      }
      char* to = blocks.back().get() + in_block++ * width;
      if (reorder) {
        rows.push_back({to, seq, key_now, std::move(stored)});
      } else {
        rows.push_back({to, seq, std::move(stored), std::string()});
      }
      for (const int i : only.indexes()) {
        const Field& f = fields[static_cast<std::size_t>(i)];
        std::memcpy(to, scratch.data() + f.offset, f.size);
        to += f.size;
      }
    }
  } catch (const std::bad_alloc&) {
    rc = SQLITE_NOMEM;
  }
  if (rc != SQLITE_DONE) {
    const Status failed = rc == SQLITE_NOMEM ? m.err(Code::Io, "Kayıtları sıraya koymak için bellek yetmedi")
                                             : m.db_err("Kayıt okunamadı");
    st.reset();
    return cannot_order(failed);
  }
  st.reset();
  std::vector<std::size_t> order(rows.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    const int c = rows[a].key.compare(rows[b].key);
    return c != 0 ? c < 0 : rows[a].seq < rows[b].seq;
  });
  for (const std::size_t r : order) {
    const char* from = rows[r].at;
    for (const int i : only.indexes()) {
      const Field& f = fields[static_cast<std::size_t>(i)];
      std::memcpy(static_cast<char*>(rec) + f.offset, from, f.size);
      from += f.size;
    }
    if (reorder) {
      m.last_key = rows[r].stored;
      m.last_key_now = rows[r].key;
    } else {
      m.last_key = rows[r].key;
    }
    m.last_seq = rows[r].seq;
    m.fetched_seq = rows[r].seq;
    m.pos_first = false;
    if (!each()) return Status::ok();
  }
  return m.err(Code::NoRecord, "Kayıt yok");
}

}  // namespace burs::store
