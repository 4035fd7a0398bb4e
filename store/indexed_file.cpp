#include "store/indexed_file.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>

#include "records/cp1254.h"
#include "store/file_check.h"
#include "store/indexed_file_impl.h"
#include "store/journal_table.h"
#include "store/key_codec.h"
#include "store/layout_version.h"
#include "store/network_share.h"
#include "store/replacement.h"
#include "store/staging.h"

namespace burs::store {

namespace {

// Pages of new files. Every add is a transaction of its own that writes each
// page it changes (the records' and each key's) whole into the journal, and
// a commit syncs all of it: pages of 2 KiB write and sync half as much as
// SQLite's 4 KiB. A result record still fits a page.
constexpr const char* kPageSize = "PRAGMA page_size=2048;";
// The journal is copied into the file when it has grown past this many pages
// (80 MiB of 2 KiB pages) and when the file closes. Each copy syncs the
// journal and the file: SQLite's default of 1000 pages would do so every
// 150 or so adds of a result, several times as often as the commits do. A
// copy writes each page once however often the journal holds it: the keys'
// pages, changed by batch after batch, are copied less often per add the
// further apart the copies are.
constexpr const char* kCheckpointBound = "PRAGMA wal_autocheckpoint=40000;";
// A writer's page cache: 16 MiB rather than SQLite's 2 MB, so that the leaves
// of the keys by total and by unit, where every add lands at a random place,
// stay in memory past 20,000 results instead of being read again from the
// journal. (With a transaction per add the larger cache cost more than it
// saved, SQLite trimming it at every commit; a batch commits once per
// hundreds of adds.)
constexpr const char* kWriterCache = "PRAGMA cache_size=-16384;";

}  // namespace

namespace file_internals {

// The index of key `k`, on its column `key_col`.
std::string index_of(const FileKind& kind, std::size_t k, const std::string& key_col) {
  const auto& def = kind.layout->keys[k];
  return std::string("CREATE ") + (def.duplicates ? "" : "UNIQUE ") + "INDEX " +
         quote_ident(std::string("i_") + def.name) + " ON " + kRecordsTable + "(" + key_col +
         (def.duplicates ? ",seq" : "") + ");";
}

// `s` between two `q`s, a `q` inside written twice: an SQL string ('') or
// name ("").
std::string quoted(std::string_view s, char q) {
  std::string out(1, q);
  for (char c : s) {
    if (c == q) out += q;
    out += c;
  }
  out += q;
  return out;
}
std::string quote_string(std::string_view s) { return quoted(s, '\''); }
std::string quote_ident(std::string_view s) { return quoted(s, '"'); }

}  // namespace file_internals

namespace {

// SQLite counts every allocation under one lock of the whole process for its
// memory statistics, which nothing here reads; with the applicant table read
// through SQLite's driver on a thread of its own while results are stored,
// both threads would wait on that lock at every allocation. Said once,
// before SQLite's first use (later it has no effect).
void configure_sqlite() { [[maybe_unused]] static const int configured = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); }

}  // namespace

IndexedFile::IndexedFile(const FileKind& kind, Environment env) : kind_(kind), env_(std::move(env)) {
  configure_sqlite();
}
IndexedFile::~IndexedFile() {
  close();
  discard_staged();
}

void IndexedFile::set_name(std::string name) { name_ = std::move(name); }

std::string IndexedFile::shown_name() const { return staged() ? staged_final_ : file_name(); }

std::string IndexedFile::file_name() const {
  const std::filesystem::path p(name_);
  if (p.has_extension() || name_.empty()) return name_;
  return name_ + ".tps";
}

bool IndexedFile::is_open() const { return impl_ && impl_->db; }

namespace {

// The schema of a new file of `kind` in layout version `version`, with its
// identity, in one transaction.
std::string schema_of(const FileKind& kind, int version, const std::function<std::string(std::size_t)>& key_col) {
  std::string ddl = "PRAGMA application_id=" + std::to_string(kApplicationId) +
                    ";BEGIN;"
                    "CREATE TABLE burs_meta(kind TEXT NOT NULL, layout TEXT NOT NULL" +
                    std::string(version >= 4 ? ", proven_seq INTEGER, proven_hash TEXT" : "") +
                    ");"
                    "CREATE TABLE " +
                    std::string(kRecordsTable) + "(seq INTEGER PRIMARY KEY";
  for (const Field& f : kind.layout->fields)
    ddl += ',' + quote_ident(f.name) + (is_text(f.kind) ? " TEXT" : " INTEGER");
  for (std::size_t k = 0; k < kind.layout->keys.size(); ++k) ddl += ',' + key_col(k) + " BLOB NOT NULL";
  // Each record's checksum (record_check.h), from version 4.
  if (version >= 4) ddl += ",chk INTEGER";
  ddl += ");";
  for (std::size_t k = 0; k < kind.layout->keys.size(); ++k) ddl += index_of(kind, k, key_col(k));
  ddl += "PRAGMA user_version=" + std::to_string(version) + ";";
  return ddl;
}

}  // namespace

Status IndexedFile::create() {
  const std::string path = file_name();
  if (is_open()) return Status::error(Code::AlreadyOpen, "Dosya zaten açık", path);
  if (path.empty()) return Status::error(Code::Io, "Dosya adı verilmedi", path);
  if (Status s = writable_here(path, shown_name(), env_.file_system); !s) return s;
  Impl old(kind_, env_);
  old.path = path;
  std::error_code ec;
  const bool replacing = std::filesystem::exists(path, ec);
  if (!replacing && std::filesystem::is_symlink(path, ec))
    return old.err(Code::Io, "Dosya yaratılamadı: bağlantının gösterdiği yer yok");
  if (replacing) {
    // Only a file of this kind may be replaced; others stay as they are. Its
    // lock is held until the new file has taken its place.
    if (!std::filesystem::is_regular_file(path, ec)) return old.err(Code::NotOurs, "Dosya bu programın dosyası değil");
    if (auto s = old.lock(); !s) return s;
    if (auto s = sqlite_header(path, path); !s) return s;
    if (sqlite3_open_v2(path.c_str(), &old.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
      return old.db_err("Dosya açılamadı");
    if (auto s = old.verify(); !s) return s;
    sqlite3_close_v2(old.db);
    old.db = nullptr;
  }

  Replacement tmp(path, true);
  if (!tmp.status()) return Status::error(Code::Io, tmp.status().text(), path);
  Impl fresh(kind_, env_);
  fresh.path = path;
  if (sqlite3_open_v2(tmp.temp_name().c_str(), &fresh.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) !=
      SQLITE_OK)
    return fresh.db_err("Dosya yaratılamadı");
  sqlite3_extended_result_codes(fresh.db, 1);
  const std::string sig = layout_signature(kind_);
  std::string ddl = schema_of(kind_, env_.layout_version, [&](std::size_t k) { return fresh.key_col(k); });
  ddl +=
      "INSERT INTO burs_meta(kind, layout) VALUES('" + std::string(kind_.kind_name) + "'," + quote_string(sig) + ");";
  if (kind_.journaled && env_.layout_version >= 2) {
    if (auto s = fresh.exec(std::string("PRAGMA synchronous=OFF;") + kPageSize + ddl, "Dosya yaratılamadı"); !s)
      return s;
    if (auto s = create_journal_table(fresh); !s) return s;
    ddl = "COMMIT;PRAGMA journal_mode=WAL;";
  } else {
    ddl = std::string("PRAGMA synchronous=OFF;") + kPageSize + ddl + "COMMIT;PRAGMA journal_mode=WAL;";
  }
  // The new file takes its name only once it has been synced as a whole
  // (Replacement): SQLite's own syncs would add nothing.
  if (auto s = fresh.exec(ddl, "Dosya yaratılamadı"); !s) return s;
  // The last close copies the journal into the file and removes it.
  if (sqlite3_close_v2(fresh.db) != SQLITE_OK) return fresh.err(Code::Io, "Dosya yaratılamadı");
  fresh.db = nullptr;

  if (replacing) {
    // The earlier file's journal must not be applied to the new file.
    remove_side_files(path);
    if (auto s = tmp.commit(); !s) return Status::error(Code::Io, s.text(), path);
    return Status::ok();
  }
  // No file was there: a journal left beside the name belongs to no file.
  remove_side_files(path);
  if (auto s = tmp.commit_new(); !s) {
    // Another program has created the file meanwhile: its file stays.
    if (s.is(Code::DuplicateKey)) return Status::ok();
    return Status::error(Code::Io, s.text(), path);
  }
  return Status::ok();
}

Status IndexedFile::open() {
  const std::string path = file_name();
  if (is_open()) {
    // A file whose name no longer leads to it gives way to the file now at
    // the name; found so only now, the loss is said first.
    if (impl_->read_only || impl_->whole) return Status::error(Code::AlreadyOpen, "Dosya zaten açık", shown_name());
    const bool known = !impl_->lost.is_ok();
    const Status s = impl_->still_named();
    if (impl_->lost.is_ok()) return s ? Status::error(Code::AlreadyOpen, "Dosya zaten açık", shown_name()) : s;
    close();
    if (!known) return s;
  }
  auto impl = std::make_unique<Impl>(kind_, env_);
  impl->path = path;
  impl->shown = shown_name();
  std::error_code ec;
  if (path.empty() || !std::filesystem::exists(path, ec)) {
    if (ec == std::errc::permission_denied) return no_permission(path, impl->shown);
    return impl->err(Code::FileNotFound, "Dosya bulunamadı");
  }
  if (!std::filesystem::is_regular_file(path, ec)) return impl->err(Code::NotOurs, "Dosya bu programın dosyası değil");
  if (auto s = side_files_plain(path, impl->shown); !s) return s;
  if (auto s = writable_here(path, impl->shown, env_.file_system); !s) return s;
  if (auto s = impl->lock(); !s) return s;
  if (auto s = sqlite_header(path, impl->shown); !s) return s;
  if (sqlite3_open_v2(path.c_str(), &impl->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
    auto s = impl->db_err("Dosya açılamadı");
    return s;
  }
  sqlite3_extended_result_codes(impl->db, 1);
  sqlite3_busy_timeout(impl->db, 2000);
  // A file opened for writing that cannot be written would fail every add.
  if (sqlite3_db_readonly(impl->db, "main") == 1)
    return impl->err(Code::Io, "Dosyaya yazılamıyor (salt okunur ya da yazma izni yok)");
  if (auto s = impl->verify(); !s) return s;
  if (auto s = impl->check_pages(); !s) return s;
  if (!staged()) remove_old_seal(path);
  if (auto s = impl->exec(
          std::string("PRAGMA journal_mode=WAL;PRAGMA synchronous=NORMAL;") + kCheckpointBound + kWriterCache,
          "Dosya açılamadı");
      !s)
    return s;
  if (auto s = impl->writable(); !s) return s;
  impl->note_identity();
  if (auto s = impl->upgrade(); !s) return s;
  // A broken chain is reported by whoever opened the file; the results
  // open all the same.
  journal_.at_open_ = {};
  if (kind_.journaled && impl->version >= 2) {
    if (auto s = check_chain_at_open(*impl, journal_.at_open_); !s) return s;
  }
  if (auto s = impl->prepare_all(); !s) return s;
  if (staged()) {
    // Nobody else sees a staged file before it is published, and a run
    // killed half-way discards it: it is written as one transaction, synced
    // once when published.
    if (auto s = impl->exec("PRAGMA synchronous=OFF;BEGIN IMMEDIATE", "Dosya açılamadı"); !s) return s;
    impl->whole = true;
  }
  impl->held = std::make_unique<HeldFile>(path);
  impl_ = std::move(impl);
  return Status::ok();
}
Status IndexedFile::open_for_reading() {
  const std::string path = file_name();
  if (is_open()) return Status::error(Code::AlreadyOpen, "Dosya zaten açık", impl_->path);
  auto impl = std::make_unique<Impl>(kind_, env_);
  impl->path = path;
  std::error_code ec;
  if (path.empty() || !std::filesystem::exists(path, ec)) {
    if (ec == std::errc::permission_denied) return no_permission(path, path);
    return impl->err(Code::FileNotFound, "Dosya bulunamadı");
  }
  if (!std::filesystem::is_regular_file(path, ec)) return impl->err(Code::NotOurs, "Dosya bu programın dosyası değil");
  if (auto s = sqlite_header(path, path); !s) return s;
  if (auto s = side_files_plain(path, path); !s) return s;
  // In a folder this user cannot write, SQLite cannot make the side files
  // through which it reads a journaled file; with no journal beside it (no
  // writer at work) the file is read as it stands.
  std::string uri;
  const std::string folder = std::filesystem::path(path).parent_path().string();
  if (::access(folder.empty() ? "." : folder.c_str(), W_OK) != 0 && !std::filesystem::exists(path + "-wal", ec)) {
    uri = "file:";
    for (char c : path) uri += c == '%' ? std::string("%25") : c == '?' ? "%3f" : c == '#' ? "%23" : std::string(1, c);
    uri += "?immutable=1";
  }
  if (sqlite3_open_v2(uri.empty() ? path.c_str() : uri.c_str(), &impl->db,
                      SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX | (uri.empty() ? 0 : SQLITE_OPEN_URI),
                      nullptr) != SQLITE_OK)
    return impl->db_err("Dosya açılamadı");
  impl->read_only = true;
  sqlite3_extended_result_codes(impl->db, 1);
  sqlite3_busy_timeout(impl->db, 2000);
  // One read transaction from here to close: every read sees the same state.
  if (auto s = impl->exec("BEGIN", "Dosya açılamadı"); !s) return s;
  if (auto s = impl->verify(); !s) return s;
  if (auto s = impl->check_pages(); !s) return s;
  if (auto s = impl->prepare_all(); !s) return s;
  impl->held = std::make_unique<HeldFile>(path);
  impl_ = std::move(impl);
  return Status::ok();
}

void IndexedFile::close() {
  if (!impl_) return;
  // The end of a writer's work: a file whose name no longer leads to it is
  // kept and let go of as at a change, touching nothing at its name.
  if (!impl_->read_only && !impl_->whole) (void)impl_->still_named();
  impl_->before_lost_close();
  // A staged file keeps what was written to it: its transaction ends here.
  if (impl_->whole && (impl_->whole_lost || !impl_->exec("COMMIT", "Dosyaya yazılamadı"))) staged_lost_ = true;
  impl_->shut();
  impl_.reset();
}

namespace {
Status not_open(const std::string& path) { return Status::error(Code::NotOpen, "Dosya açık değil", path); }
}  // namespace

Status IndexedFile::add(const void* rec) {
  if (!is_open()) return not_open(shown_name());
  if (Status s = impl_->can_write(); !s) return s;
  impl_->bind_record(impl_->insert.s, rec);
  return impl_->write_step(impl_->insert.s, "Kayıt eklenemedi");
}

Status IndexedFile::get(int key, void* rec) {
  if (!is_open()) return not_open(shown_name());
  if (key < 0 || key >= static_cast<int>(kind_.layout->keys.size())) return impl_->err(Code::Io, "Geçersiz anahtar");
  // A get moves the position: next() goes on after the record got.
  impl_->stop_walk();
  sqlite3_stmt* st = nullptr;
  if (Status s = impl_->equal_statement(static_cast<std::size_t>(key), st); !s) return s;
  const std::string k = encode_key(impl_->keys[static_cast<std::size_t>(key)], rec, impl_->key_form);
  sqlite3_bind_blob(st, 1, k.data(), static_cast<int>(k.size()), SQLITE_TRANSIENT);
  return impl_->step_one(st, rec, Code::RecordNotFound);
}

Status IndexedFile::set(int key, const void* rec) {
  if (!is_open()) return not_open(shown_name());
  if (key != kRecordOrder && (key < 0 || key >= static_cast<int>(kind_.layout->keys.size())))
    return impl_->err(Code::Io, "Geçersiz anahtar");
  impl_->stop_walk();
  impl_->pos_key = key;
  impl_->pos_first = true;
  impl_->pos_start = key == kRecordOrder ? std::string()
                                         : encode_key(impl_->keys[static_cast<std::size_t>(key)], rec, impl_->key_form);
  impl_->pos_start_now =
      key == kRecordOrder || in_current_order(key)
          ? std::string()
          : encode_key(impl_->keys[static_cast<std::size_t>(key)], rec, key_form_of(env_.layout_version));
  return Status::ok();
}

bool IndexedFile::in_current_order(int key) const {
  if (!is_open() || key < 0 || key >= static_cast<int>(impl_->keys.size())) return true;
  return same_order(impl_->keys[static_cast<std::size_t>(key)], impl_->key_form, key_form_of(env_.layout_version));
}

Status IndexedFile::next(void* rec) { return next_impl(rec, nullptr); }

Status IndexedFile::next(void* rec, const FieldSet& only) {
  if (&only.layout() != kind_.layout) return Status::error(Code::Io, "Geçersiz alan listesi", shown_name());
  return next_impl(rec, &only);
}

Status IndexedFile::next_impl(void* rec, const FieldSet* only) {
  if (!is_open()) return not_open(shown_name());
  Impl& m = *impl_;
  if (m.pos_key == -2) return m.err(Code::NoRecord, "Okuma yeri belirlenmedi");
  const std::size_t slot = m.pos_key == kRecordOrder ? kind_.layout->keys.size() : static_cast<std::size_t>(m.pos_key);
  // A walk that reads other fields ends: the new one goes on from its record.
  const void* fields = only ? static_cast<const void*>(&m.walks_of(only)) : nullptr;
  if (m.walk && m.walk_of != fields) m.stop_walk();
  if (!m.walk) {
    // A walk from the start key, or on from the record last read.
    sqlite3_stmt* st = nullptr;
    if (Status s = m.walk_statement(only, m.pos_first, slot, st); !s) return s;
    if (m.pos_first) {
      if (m.pos_key != kRecordOrder)
        sqlite3_bind_blob(st, 1, m.pos_start.data(), static_cast<int>(m.pos_start.size()), SQLITE_TRANSIENT);
    } else if (m.pos_key == kRecordOrder) {
      sqlite3_bind_int64(st, 1, m.last_seq);
    } else {
      sqlite3_bind_blob(st, 1, m.last_key.data(), static_cast<int>(m.last_key.size()), SQLITE_TRANSIENT);
      sqlite3_bind_int64(st, 2, m.last_seq);
    }
    m.walk = st;
    m.walk_of = fields;
  }
  const int rc = sqlite3_step(m.walk);
  if (rc == SQLITE_ROW) {
    // The position moves on only when a record was read, or refused as
    // damaged: the next read goes on after it, `rec` left as it was.
    const Status checked = m.check_row(m.walk);
    m.read_row(m.walk, checked ? rec : m.check_rec.data(), only);
    m.pos_first = false;
    if (!checked) m.fetched_seq = 0;
    return checked;
  }
  const Status out = rc == SQLITE_DONE ? m.err(Code::NoRecord, "Kayıt yok") : m.db_err("Kayıt okunamadı");
  m.stop_walk();
  return out;
}

Status IndexedFile::put(const void* rec) {
  if (!is_open()) return not_open(shown_name());
  if (Status s = impl_->can_write(); !s) return s;
  if (impl_->fetched_seq == 0) return impl_->err(Code::RecordNotFound, "Değiştirilecek kayıt okunmadı");
  sqlite3_stmt* st = impl_->update.s;
  impl_->bind_record(st, rec);
  sqlite3_bind_int64(
      st,
      static_cast<int>(kind_.layout->fields.size() + kind_.layout->keys.size() + 1) + (impl_->has_checksum() ? 1 : 0),
      impl_->fetched_seq);
  Status s = impl_->write_step(st, "Kayıt değiştirilemedi");
  if (s && sqlite3_changes(impl_->db) == 0) return impl_->err(Code::RecordNotFound, "Kayıt bulunamadı");
  return s;
}

Status IndexedFile::remove() {
  if (!is_open()) return not_open(shown_name());
  if (Status s = impl_->can_write(); !s) return s;
  if (impl_->fetched_seq == 0) return impl_->err(Code::RecordNotFound, "Silinecek kayıt okunmadı");
  sqlite3_stmt* st = impl_->erase.s;
  sqlite3_bind_int64(st, 1, impl_->fetched_seq);
  Status s = impl_->write_step(st, "Kayıt silinemedi");
  if (s && sqlite3_changes(impl_->db) == 0) return impl_->err(Code::RecordNotFound, "Kayıt bulunamadı");
  impl_->fetched_seq = 0;
  return s;
}

Status IndexedFile::commit() {
  if (!is_open()) return not_open(shown_name());
  if (impl_->read_only || impl_->whole) return Status::ok();
  if (Status s = impl_->still_named(); !s) return s;
  // Every completed add is in the journal; syncing the journal makes them
  // survive a power loss. Copying it into the file is left to SQLite's own
  // checkpoints, which never wait for readers.
  return impl_->sync_journal();
}

Status IndexedFile::count(long long& n) {
  n = 0;
  if (!is_open()) return not_open(shown_name());
  Stmt st;
  if (sqlite3_prepare_v2(impl_->db, "SELECT count(*) FROM records", -1, &st.s, nullptr) != SQLITE_OK)
    return impl_->db_err("Dosya okunamadı");
  if (sqlite3_step(st.s) != SQLITE_ROW) return impl_->db_err("Dosya okunamadı");
  n = sqlite3_column_int64(st.s, 0);
  return Status::ok();
}

Status IndexedFile::begin_change(bool synced) {
  if (!is_open()) return Status::error(Code::NotOpen, "Dosya açık değil", shown_name());
  if (Status s = impl_->can_write(); !s) return s;
  // In WAL mode a commit under synchronous=FULL syncs the journal through
  // SQLite's own handle: no file is opened for it (none may be left), and a
  // failed sync leaves the commit unseen and reported. A staged file is
  // synced when published.
  if (synced && !impl_->whole && sqlite3_get_autocommit(impl_->db)) {
    if (Status s = impl_->exec("PRAGMA synchronous=FULL", "Değişiklik başlatılamadı"); !s) return s;
    impl_->synced_change = true;
  }
  if (Status s = impl_->exec("SAVEPOINT burs_change", "Değişiklik başlatılamadı"); !s) {
    (void)impl_->exec("PRAGMA synchronous=NORMAL", "Değişiklik başlatılamadı");
    impl_->synced_change = false;
    return s;
  }
  return Status::ok();
}

Status IndexedFile::end_change(Status s) {
  if (!is_open()) return s;
  s = close_change(s);
  if (impl_->synced_change) {
    impl_->synced_change = false;
    (void)impl_->exec("PRAGMA synchronous=NORMAL", "Değişiklik kaydedilemedi");
  }
  return s;
}

Status IndexedFile::close_change(Status s) {
  if (s) {
    if (Status k = impl_->exec("RELEASE burs_change", "Değişiklik kaydedilemedi"); !k) {
      (void)impl_->exec("ROLLBACK TO burs_change;RELEASE burs_change", "Değişiklik geri alınamadı");
      return k;
    }
    return s;
  }
  (void)impl_->exec("ROLLBACK TO burs_change;RELEASE burs_change", "Değişiklik geri alınamadı");
  return s;
}

bool IndexedFile::in_change() const { return is_open() && sqlite3_get_autocommit(impl_->db) == 0; }

Status IndexedFile::last_added(long long& seq) {
  seq = 0;
  if (!is_open()) return not_open(shown_name());
  Stmt st;
  if (sqlite3_prepare_v2(impl_->db, "SELECT max(seq) FROM records", -1, &st.s, nullptr) != SQLITE_OK)
    return impl_->db_err("Dosya okunamadı");
  if (sqlite3_step(st.s) != SQLITE_ROW) return impl_->db_err("Dosya okunamadı");
  seq = sqlite3_column_int64(st.s, 0);
  return Status::ok();
}

long long IndexedFile::fetched_place() const { return impl_ ? impl_->fetched_seq : 0; }

}  // namespace burs::store
