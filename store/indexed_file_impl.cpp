// The inside of an open indexed file: its statements, the binding of a
// record's fields and keys, the reading of rows, the lock and the journal.

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "store/file_check.h"
#include "store/indexed_file_impl.h"
#include "store/record_check.h"

namespace burs::store {

namespace file_internals {

void Stmt::reset() {
  sqlite3_finalize(s);
  s = nullptr;
}

}  // namespace file_internals

void IndexedFile::Impl::stop_walk() {
  if (walk) sqlite3_reset(walk);
  walk = nullptr;
  walk_of = nullptr;
}

void IndexedFile::Impl::shut() {
  stop_walk();
  insert.reset();
  update.reset();
  erase.reset();
  every_field = Walks{};
  some_fields.clear();
  equal.clear();
  if (db) {
    // A reader's snapshot ends here; a writer's last close copies the
    // journal into the file.
    if (read_only) sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    // A writer copies its journal into the file itself: with a reader still
    // open, its close is not the last one, and a reader's close copies
    // nothing, so the file alone would lack what the journal holds. A
    // reader of an earlier state holds this up until it ends (at most the
    // busy timeout).
    if (!read_only && lost.is_ok()) sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_FULL, nullptr, nullptr);
    // The last close copies the journal into the file and removes it.
    sqlite3_close_v2(db);
  }
  db = nullptr;
  held.reset();
  read_only = false;
  if (lock_fd >= 0) ::close(lock_fd);
  lock_fd = -1;
  pos_key = -2;
  fetched_seq = 0;
}

Status IndexedFile::Impl::err(Code code, const std::string& text) const {
  return Status::error(code, text, shown.empty() ? path : shown);
}

Status IndexedFile::Impl::db_err(const char* what) const {
  const int ext = db ? sqlite3_extended_errcode(db) : SQLITE_ERROR;
  const int primary = ext & 0xFF;
  if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
    return err(Code::InUse, "Dosya başka bir program tarafından kullanılıyor");
  if (primary == SQLITE_NOMEM) return err(Code::Io, "Bellek yetersiz: " + std::string(what));
  if (primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT)
    return err(Code::NotOurs, "Dosya bu programın dosyası değil ya da bozuk");
  // A failure of the system beneath SQLite is said by its own reason, in
  // Turkish, rather than SQLite's words for it ("disk I/O error").
  const int sys = db ? sqlite3_system_errno(db) : 0;
  if ((primary == SQLITE_IOERR || primary == SQLITE_CANTOPEN || primary == SQLITE_FULL) && sys != 0) {
    if (read_only && (sys == ENOSPC || sys == EDQUOT || sys == EFBIG)) {
      // A reader writes only the side files through which SQLite reads a
      // journaled file: the file itself is sound.
      return err(Code::Io, std::string(what) + ": okumak için gereken yan dosyalar (-shm, -wal) yazılamıyor: " +
                               system_reason(sys) + ". Dosya bozuk değil; diskte yer açıp yeniden deneyin");
    }
    return err(Code::Io, std::string(what) + ": " + system_reason(sys));
  }
  if (primary == SQLITE_FULL) return err(Code::Io, std::string(what) + ": diskte yer kalmadı");
  return err(Code::Io, std::string(what) + ": " + (db ? sqlite3_errmsg(db) : "veritabanı açılamadı"));
}

Status IndexedFile::Impl::lock() {
  lock_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (lock_fd < 0) {
    if (errno == ENOENT) return err(Code::FileNotFound, "Dosya bulunamadı");
    if (errno == EACCES || errno == EPERM) return no_permission(path, shown.empty() ? path : shown);
    return err(Code::Io, "Dosya açılamadı: " + system_reason(errno));
  }
  if (::flock(lock_fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(lock_fd);
    lock_fd = -1;
    if (errno == EWOULDBLOCK) return err(Code::InUse, "Dosya başka bir program tarafından kullanılıyor");
    return err(Code::Io, "Dosya kilitlenemedi: " + system_reason(errno));
  }
  return Status::ok();
}

Status IndexedFile::Impl::writable() {
  if (auto s = exec("BEGIN IMMEDIATE", "Dosyaya yazılamıyor"); !s) return s;
  return exec("COMMIT", "Dosyaya yazılamıyor");
}

Status IndexedFile::Impl::sync_journal() {
  // The name as it was at the open, whatever the current directory is now.
  const std::string wal = (full_path.empty() ? path : full_path) + "-wal";
  const int fd = ::open(wal.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return Status::ok();  // nothing written since the last copy
    return err(Code::Io, "Dosya diske yazılamadı: " + system_reason(errno));
  }
  const int rc = ::fdatasync(fd);
  const int e = errno;
  ::close(fd);
  if (rc != 0) return err(Code::Io, "Dosya diske yazılamadı: " + system_reason(e));
  return Status::ok();
}

Status IndexedFile::Impl::exec(const std::string& sql, const char* what) {
  char* msg = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &msg) != SQLITE_OK) {
    sqlite3_free(msg);
    return db_err(what);
  }
  return Status::ok();
}

Status IndexedFile::Impl::prepare(Stmt& st, const std::string& sql) {
  if (sqlite3_prepare_v3(db, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &st.s, nullptr) != SQLITE_OK)
    return db_err("Sorgu hazırlanamadı");
  return Status::ok();
}

Status IndexedFile::Impl::prepare_all() {
  if (!read_only) {
    const auto& fields = kind.layout->fields;
    std::string cols, params, sets;
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (i) cols += ',';
      cols += quote_ident(fields[i].name);
      params += (i ? ",?" : "?");
      if (i) sets += ',';
      sets += quote_ident(fields[i].name) + "=?";
    }
    for (std::size_t k = 0; k < kind.layout->keys.size(); ++k) {
      cols += ',' + key_col(k);
      params += ",?";
      sets += ',' + key_col(k) + "=?";
    }
    if (has_checksum()) {
      cols += ",chk";
      params += ",?";
      sets += ",chk=?";
    }
    const std::string table = kRecordsTable;
    if (auto s = prepare(insert, "INSERT INTO " + table + "(" + cols + ") VALUES(" + params + ")"); !s) return s;
    if (auto s = prepare(update, "UPDATE " + table + " SET " + sets + " WHERE seq=?"); !s) return s;
    if (auto s = prepare(erase, "DELETE FROM " + table + " WHERE seq=?"); !s) return s;
  }
  equal.resize(kind.layout->keys.size());
  sqlite3_stmt* st = nullptr;
  return walk_statement(nullptr, true, kind.layout->keys.size(), st);
}

std::string IndexedFile::Impl::select_of(const std::vector<int>* only) const {
  const auto& fields = kind.layout->fields;
  std::string sql = "SELECT seq";
  if (only) {
    for (const int i : *only) sql += ',' + quote_ident(fields[static_cast<std::size_t>(i)].name);
  } else {
    for (const Field& f : fields) sql += ',' + quote_ident(f.name);
  }
  return sql;
}

Status IndexedFile::Impl::equal_statement(std::size_t k, sqlite3_stmt*& out) {
  if (!equal[k]) {
    auto st = std::make_unique<Stmt>();
    const std::string kc = key_col(k);
    if (auto s = prepare(*st, select_of(nullptr) + "," + kc + check_columns() + " FROM " + kRecordsTable + " WHERE " +
                                  kc + "=?1 ORDER BY seq LIMIT 1");
        !s)
      return s;
    equal[k] = std::move(st);
  }
  out = equal[k]->s;
  return Status::ok();
}

IndexedFile::Impl::Walks& IndexedFile::Impl::walks_of(const FieldSet* only) {
  Walks& w = only ? some_fields[only->indexes()] : every_field;
  const std::size_t slots = kind.layout->keys.size() + 1;
  if (w.from.size() != slots) {
    w.from.resize(slots);
    w.after.resize(slots);
  }
  return w;
}

Status IndexedFile::Impl::walk_statement(const FieldSet* only, bool first, std::size_t slot, sqlite3_stmt*& out) {
  Walks& w = walks_of(only);
  std::unique_ptr<Stmt>& st = first ? w.from[slot] : w.after[slot];
  if (!st) {
    const bool rec_order = slot == kind.layout->keys.size();
    const std::string kc = rec_order ? "seq" : key_col(slot);
    const std::string sel = select_of(only ? &only->indexes() : nullptr) + (rec_order ? "" : "," + kc) +
                            check_columns() + " FROM " + kRecordsTable;
    std::string sql;
    if (rec_order) {
      sql = sel + (first ? " ORDER BY seq" : " WHERE seq>?1 ORDER BY seq");
    } else if (first) {
      sql = sel + " WHERE " + kc + ">=?1 ORDER BY " + kc + ",seq";
    } else {
      sql = sel + " WHERE (" + kc + ",seq)>(?1,?2) ORDER BY " + kc + ",seq";
    }
    auto made = std::make_unique<Stmt>();
    if (auto s = prepare(*made, sql); !s) return s;
    st = std::move(made);
  }
  out = st->s;
  return Status::ok();
}

void IndexedFile::Impl::bind_record(sqlite3_stmt* st, const void* rec) {
  const auto& fields = kind.layout->fields;
  RecordHash hash;
  // The keys are those of the record as it will be read back: a byte that
  // no letter of the code page stands for is not stored as it was.
  const void* keyed = rec;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const Field& f = fields[i];
    const int col = static_cast<int>(i) + 1;
    if (is_text(f.kind)) {
      std::string_view t = field_text(rec, f);
      if (!ascii(t)) {
        to_utf8(t, texts[i]);
        t = texts[i];
        from_utf8(t, text);
        if (text != field_text(rec, f)) {
          if (keyed == rec) std::memcpy(check_rec.data(), rec, kind.layout->record_size);
          keyed = check_rec.data();
          set_field_text(check_rec.data(), f, text);
        }
      }
      sqlite3_bind_text(st, col, t.data(), static_cast<int>(t.size()), SQLITE_STATIC);
      hash.text(t);
    } else {
      const long long v = field_int(rec, f);
      sqlite3_bind_int64(st, col, v);
      hash.number(v);
    }
  }
  int col = static_cast<int>(fields.size()) + 1;
  for (std::size_t k = 0; k < keys.size(); ++k) {
    encode_key(keys[k], keyed, key_bytes[k], key_form);
    sqlite3_bind_blob(st, col++, key_bytes[k].data(), static_cast<int>(key_bytes[k].size()), SQLITE_STATIC);
    hash.text(key_bytes[k]);
  }
  if (has_checksum()) sqlite3_bind_int64(st, col, hash.value());
}

std::string IndexedFile::Impl::check_columns() const {
  std::string cols;
  for (const Field& f : kind.layout->fields) cols += ',' + quote_ident(f.name);
  for (std::size_t k = 0; k < keys.size(); ++k) cols += ',' + key_col(k);
  if (has_checksum()) cols += ",chk";
  return cols;
}

namespace {
std::string_view column_text(sqlite3_stmt* st, int col) {
  const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
  return t ? std::string_view(t, static_cast<std::size_t>(sqlite3_column_bytes(st, col))) : std::string_view();
}
std::string_view column_blob(sqlite3_stmt* st, int col) {
  const auto* b = static_cast<const char*>(sqlite3_column_blob(st, col));
  return b ? std::string_view(b, static_cast<std::size_t>(sqlite3_column_bytes(st, col))) : std::string_view();
}
}  // namespace

Status IndexedFile::Impl::check_row(sqlite3_stmt* st) {
  const auto& fields = kind.layout->fields;
  const int first = sqlite3_column_count(st) - check_width();
  const int first_key = first + static_cast<int>(fields.size());
  bool sound = true;
  if (has_checksum()) {
    RecordHash hash;
    for (std::size_t i = 0; i < fields.size(); ++i) {
      const int col = first + static_cast<int>(i);
      if (is_text(fields[i].kind)) {
        hash.text(column_text(st, col));
      } else {
        hash.number(sqlite3_column_int64(st, col));
      }
    }
    for (std::size_t k = 0; k < keys.size(); ++k) hash.text(column_blob(st, first_key + static_cast<int>(k)));
    const int chk = first_key + static_cast<int>(keys.size());
    sound = sqlite3_column_type(st, chk) == SQLITE_INTEGER && sqlite3_column_int64(st, chk) == hash.value();
  }
  // A key rewritten with a checksum to match is still not its record's.
  if (sound) {
    for (const int i : key_fields) read_field(st, check_rec.data(), static_cast<std::size_t>(i), first + i);
    for (std::size_t k = 0; k < keys.size() && sound; ++k) {
      encode_key(keys[k], check_rec.data(), check_key, key_form);
      // A key of another type would sort apart from every key (a text
      // before them all): its record would drop out of the walks unseen.
      const int col = first_key + static_cast<int>(k);
      sound = sqlite3_column_type(st, col) == SQLITE_BLOB && column_blob(st, col) == check_key;
    }
  }
  if (sound) return Status::ok();
  // Nothing of a damaged record is written back over it either.
  fetched_seq = 0;
  std::string number;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (std::string_view(fields[i].name) != "OGRNO") continue;
    number = column_text(st, first + static_cast<int>(i));
    while (!number.empty() && number.back() == ' ') number.pop_back();
  }
  const bool readable =
      !number.empty() && std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; });
  const std::string which =
      readable ? "Öğrenci numarası " + number + " olan kayıt"
               : "Numarası okunamayan bir kayıt (dosyadaki sırası " + std::to_string(sqlite3_column_int64(st, 0)) + ")";
  return err(Code::Io, which +
                           " bozuk: alanları ya da anahtarları kaydın kendisiyle uyuşmuyor. Kayıt okunmadı, hiçbir "
                           "çıktıya girmez; dosyanın tamamını doğrulayın (burs-batch verify, masaüstünde DOĞRULA) ve "
                           "dosyayı yedeğinden geri alın");
}

void IndexedFile::Impl::read_field(sqlite3_stmt* st, void* rec, std::size_t i, int col) {
  const Field& f = kind.layout->fields[i];
  if (!is_text(f.kind)) {
    set_field_int(rec, f, sqlite3_column_int64(st, col));
    return;
  }
  const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
  std::string_view u;
  if (t) u = std::string_view(t, static_cast<std::size_t>(sqlite3_column_bytes(st, col)));
  if (ascii(u)) {
    set_field_text(rec, f, u);
  } else {
    from_utf8(u, text);
    set_field_text(rec, f, text);
  }
}

void IndexedFile::Impl::read_row(sqlite3_stmt* st, void* rec, const FieldSet* only, bool checked) {
  last_seq = sqlite3_column_int64(st, 0);
  int col = 1;
  if (only) {
    for (const int i : only->indexes()) read_field(st, rec, static_cast<std::size_t>(i), col++);
  } else {
    for (std::size_t i = 0; i < kind.layout->fields.size(); ++i) read_field(st, rec, i, col++);
  }
  const int key = col;
  if (sqlite3_column_count(st) - (checked ? check_width() : 0) > key) {
    const void* b = sqlite3_column_blob(st, key);
    last_key.assign(static_cast<const char*>(b), static_cast<std::size_t>(sqlite3_column_bytes(st, key)));
  }
  fetched_seq = last_seq;
}

Status IndexedFile::Impl::step_one(sqlite3_stmt* st, void* rec, Code none) {
  const int rc = sqlite3_step(st);
  Status out;
  if (rc == SQLITE_ROW) {
    // A damaged record leaves `rec` as it was.
    out = check_row(st);
    if (out) read_row(st, rec);
  } else if (rc == SQLITE_DONE) {
    out = err(none, none == Code::NoRecord ? "Kayıt yok" : "Kayıt bulunamadı");
  } else {
    out = db_err("Kayıt okunamadı");
  }
  sqlite3_reset(st);
  sqlite3_clear_bindings(st);
  return out;
}

Status IndexedFile::Impl::write_step(sqlite3_stmt* st, const char* what) {
  const int rc = sqlite3_step(st);
  Status out;
  if (rc != SQLITE_DONE) {
    if (sqlite3_extended_errcode(db) == SQLITE_CONSTRAINT_UNIQUE) {
      out = err(Code::DuplicateKey, "Bu anahtarla kayıt zaten var");
    } else {
      out = db_err(what);
    }
  }
  sqlite3_reset(st);
  sqlite3_clear_bindings(st);
  // An error that rolled the staged file's one transaction back has taken
  // every earlier write with it.
  if (whole && sqlite3_get_autocommit(db)) whole_lost = true;
  return out;
}

Status IndexedFile::Impl::can_write() {
  if (read_only) return read_only_err();
  if (whole_lost) return err(Code::Io, "Dosyaya yazılamadı: yeni dosyaya yazılanlar geri alındı");
  if (Status s = still_named(); !s) return s;
  stop_walk();
  return Status::ok();
}

}  // namespace burs::store
