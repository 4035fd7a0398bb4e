#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "store/indexed_file_impl.h"

namespace burs::store {

namespace {
Status not_open(const std::string& path) { return Status::error(Code::NotOpen, "Dosya açık değil", path); }
}  // namespace

Status IndexedFile::next_all(void* rec, const FieldSet& only, const std::function<bool()>& each) {
  if (!is_open()) return not_open(shown_name());
  if (&only.layout() != kind_.layout) return Status::error(Code::Io, "Geçersiz alan listesi", shown_name());
  Impl& m = *impl_;
  if (m.pos_key == -2) return m.err(Code::NoRecord, "Okuma yeri belirlenmedi");
  // One by one: in record order, which is the file's own, and when the
  // records cannot be gathered (a failure is then met where next() meets it).
  auto one_by_one = [&] {
    Status s;
    while ((s = next_impl(rec, &only))) {
      if (!each()) return Status::ok();
    }
    return s;
  };
  if (m.pos_key == kRecordOrder) return one_by_one();
  m.stop_walk();

  // The records after the position, in the file's order: their fields as
  // next() leaves them in a record, their keys and sequence numbers.
  const std::size_t slot = static_cast<std::size_t>(m.pos_key);
  const std::string kc = m.key_col(slot);
  const std::string sql = m.select_of(&only.indexes()) + "," + kc + " FROM " + kRecordsTable + " WHERE " +
                          (m.pos_first ? "+" + kc + ">=?1" : "(+" + kc + ",seq)>(?1,?2)");
  Stmt st;
  if (m.prepare(st, sql)) {
    if (m.pos_first) {
      sqlite3_bind_blob(st.s, 1, m.pos_start.data(), static_cast<int>(m.pos_start.size()), SQLITE_TRANSIENT);
    } else {
      sqlite3_bind_blob(st.s, 1, m.last_key.data(), static_cast<int>(m.last_key.size()), SQLITE_TRANSIENT);
      sqlite3_bind_int64(st.s, 2, m.last_seq);
    }
  } else {
    return one_by_one();
  }
  const auto& fields = kind_.layout->fields;
  std::size_t width = 0;
  for (const int i : only.indexes()) width += fields[static_cast<std::size_t>(i)].size;
  struct Row {
    const char* at;  // its fields' bytes, end to end
    long long seq;
    std::string key;
  };
  std::vector<Row> rows;
  // The fields' bytes in blocks that never move once filled.
  std::vector<std::unique_ptr<char[]>> blocks;
  const std::size_t per_block = std::max<std::size_t>(1, (std::size_t{1} << 16) / std::max<std::size_t>(width, 1));
  std::size_t in_block = per_block;
  std::vector<char> scratch(kind_.layout->record_size);
  int rc;
  try {
    while ((rc = sqlite3_step(st.s)) == SQLITE_ROW) {
      int col = 1;
      for (const int i : only.indexes()) m.read_field(st.s, scratch.data(), static_cast<std::size_t>(i), col++);
      const auto* key = static_cast<const char*>(sqlite3_column_blob(st.s, col));
      if (in_block == per_block) {
        blocks.push_back(std::make_unique<char[]>(per_block * width));
        in_block = 0;
      }
      char* to = blocks.back().get() + in_block++ * width;
      rows.push_back(
          {to, sqlite3_column_int64(st.s, 0),
           key ? std::string(key, static_cast<std::size_t>(sqlite3_column_bytes(st.s, col))) : std::string()});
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
    st.reset();
    return one_by_one();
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
    m.last_key = rows[r].key;
    m.last_seq = rows[r].seq;
    m.fetched_seq = rows[r].seq;
    m.pos_first = false;
    if (!each()) return Status::ok();
  }
  return m.err(Code::NoRecord, "Kayıt yok");
}

}  // namespace burs::store
