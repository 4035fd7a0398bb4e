#include "store/indexed_file.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>

#include "records/cp1254.h"
#include "store/key_codec.h"
#include "store/replacement.h"

namespace burs::store {

// ---------------------------------------------------------------------------
// The two kinds of file the program keeps.

const FileKind& result_file_kind() {
  static const FileKind kind{&SON::layout(), "SONUC"};
  return kind;
}

const FileKind& ranking_file_kind() {
  static const FileKind kind{&RAP::layout(), "RAPOR"};
  return kind;
}

// ---------------------------------------------------------------------------

namespace {

constexpr int kApplicationId = 0x42525331;  // "BRS1": marks the program's files
constexpr const char* kRecordsTable = "records";
// Pages of new files. Every add is a transaction of its own that writes each
// page it changes (the records' and each key's) whole into the journal, and
// a commit syncs all of it: pages of 2 KiB write and sync half as much as
// SQLite's 4 KiB. A result record still fits a page.
constexpr const char* kPageSize = "PRAGMA page_size=2048;";
// The journal is copied into the file when it has grown past this many pages
// (20 MiB of 2 KiB pages) and when the file closes. Each copy syncs the
// journal and the file: SQLite's default of 1000 pages would do so every
// 150 or so adds of a result, several times as often as the commits do.
constexpr const char* kCheckpointBound = "PRAGMA wal_autocheckpoint=10000;";

std::string layout_signature(const FileKind& kind) {
  std::string s;
  for (const Field& f : kind.layout->fields) {
    s += f.name;
    s += ':';
    s += std::to_string(static_cast<int>(f.kind));
    s += ':';
    s += std::to_string(f.width);
    s += ';';
  }
  s += '|';
  for (const KeyDef& k : kind.layout->keys) {
    s += k.name;
    s += k.duplicates ? "+d" : "";
    s += ';';
  }
  return s;
}

std::string quote_ident(std::string_view s);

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

// Statement that finalizes itself.
struct Stmt {
  sqlite3_stmt* s = nullptr;
  Stmt() = default;
  Stmt(const Stmt&) = delete;
  Stmt& operator=(const Stmt&) = delete;
  ~Stmt() { reset(); }
  void reset() {
    sqlite3_finalize(s);
    s = nullptr;
  }
};

bool ascii(std::string_view s) {
  for (unsigned char b : s) {
    if (b >= 0x80) return false;
  }
  return true;
}

bool has_sqlite_header(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char head[16] = {};
  const ssize_t n = ::read(fd, head, sizeof head);
  ::close(fd);
  return n == 16 && std::memcmp(head, "SQLite format 3\0", 16) == 0;
}

// The seal that earlier versions left beside a result file ("-checked"),
// by which they skipped the whole-file check: no longer trusted, and taken
// away when the file is next written.
void remove_old_seal(const std::string& path) { std::remove((path + "-checked").c_str()); }

std::function<void(const std::string&)>& after_check_hook() {
  static std::function<void(const std::string&)> hook;
  return hook;
}

FileSystemProbe& file_system_probe() {
  static FileSystemProbe probe;
  return probe;
}

// File systems whose files other computers may write at the same time.
const char* network_file_system_name(long type) {
  switch (static_cast<unsigned long>(type) & 0xFFFFFFFFul) {
    case 0x6969:
      return "NFS";
    case 0x517B:
    case 0xFF534D42:
    case 0xFE534D42:
      return "SMB";
    case 0x73757245:
      return "Coda";
    case 0x5346414F:
    case 0x6B414653:
      return "AFS";
    case 0x00C36400:
      return "Ceph";
    case 0x01021997:
      return "9P";
    case 0x564C:
      return "NCP";
    case 0x01161970:
      return "GFS2";
    case 0x7461636F:
      return "OCFS2";
    case 0x0BD00BD0:
      return "Lustre";
    case 0x47504653:
      return "GPFS";
    default:
      return nullptr;
  }
}

long statfs_type(const std::string& path) {
  struct statfs fs {};
  if (::statfs(path.c_str(), &fs) != 0) return 0;
  return static_cast<long>(fs.f_type);
}

// The directory that holds `path` (the file may not exist yet).
std::string directory_holding(const std::string& path) {
  const std::filesystem::path dir = std::filesystem::path(path).parent_path();
  return dir.empty() ? "." : dir.string();
}

}  // namespace

void set_after_check_hook(std::function<void(const std::string&)> hook) { after_check_hook() = std::move(hook); }

namespace {
int& layout_version_in_use() {
  static int version = kLayoutVersion;
  return version;
}
// The form of a version's keys: the current form came with version 1.
KeyForm key_form_of(int version) { return version < 1 ? KeyForm::CaseInEachText : KeyForm::CaseLast; }
// The earliest version that a reader reads as it is; one before it must be
// brought up to date by a writer first.
constexpr int kEarliestReadAsIs = 0;
}  // namespace

int current_layout_version() { return layout_version_in_use(); }
void set_layout_version_for_tests(int version) { layout_version_in_use() = version; }
KeyForm current_key_form() { return key_form_of(current_layout_version()); }
void set_key_form_for_tests(KeyForm form) {
  layout_version_in_use() = form == KeyForm::CaseInEachText ? 0 : kLayoutVersion;
}

void set_file_system_probe(FileSystemProbe probe) { file_system_probe() = std::move(probe); }

const char* network_share_of(const std::string& path) {
  const std::string dir = directory_holding(path);
  const FileSystemProbe& probe = file_system_probe();
  return network_file_system_name(probe ? probe(dir) : statfs_type(dir));
}

Status writable_here(const std::string& path, const std::string& shown) {
  const char* share = network_share_of(path);
  if (!share) return Status::ok();
  return Status::error(Code::Io,
                       std::string("Dosyaya yazılmaz: çalışma dizini bir ağ paylaşımında (") + share +
                           "); orada iki bilgisayar aynı dosyaya birlikte yazıp onu bozabilir. Yazmak için bu "
                           "bilgisayarın diskinde bir dizin seçin; okumak her yerde olur",
                       shown);
}

struct IndexedFile::Impl {
  const FileKind& kind;
  std::string path;
  // The name messages give: a staged file is known by the name it will take.
  std::string shown;
  sqlite3* db = nullptr;
  int lock_fd = -1;
  bool read_only = false;
  // A staged file: written in one transaction, without syncs, that its
  // publication ends (the file is synced before it takes its name).
  bool whole = false;
  bool whole_lost = false;  // that transaction was rolled back: the file is incomplete
  // While open, the file is one that no output may be written over.
  std::unique_ptr<HeldFile> held;
  // The file's layout version (its user_version) and the form of its keys.
  int version = current_layout_version();
  KeyForm key_form = current_key_form();
  std::vector<std::vector<ResolvedKeyPart>> keys;
  Stmt insert, update, erase;
  // The look-up of each key.
  std::vector<std::unique_ptr<Stmt>> equal;
  // The walks of one set of columns: per key, then record order last, from
  // a start key and from just after a record.
  struct Walks {
    std::vector<std::unique_ptr<Stmt>> from, after;
  };
  Walks every_field;
  std::map<std::vector<int>, Walks> some_fields;
  // Position: key in use, whether the next read is the first after set(),
  // the start key, and the last record read.
  int pos_key = -2;
  bool pos_first = false;
  std::string pos_start;
  std::string last_key;
  long long last_seq = 0;
  long long fetched_seq = 0;  // record last fetched by get or next, for put/remove
  // The walk that next() steps on from the record last read, and the fields
  // it reads; none once the file has been used otherwise (next() then
  // searches again from there).
  sqlite3_stmt* walk = nullptr;
  const void* walk_of = nullptr;  // the Walks of its fields, or none for every field
  // Texts converted for a write or a read, and the keys of a write: each
  // keeps its storage from one record to the next.
  std::vector<std::string> texts;
  std::vector<std::string> key_bytes;
  std::string text;

  explicit Impl(const FileKind& k) : kind(k) {
    for (const KeyDef& def : k.layout->keys) keys.push_back(resolve_key(*k.layout, def));
    texts.resize(k.layout->fields.size());
    key_bytes.resize(keys.size());
  }
  ~Impl() { shut(); }

  void stop_walk() {
    if (walk) sqlite3_reset(walk);
    walk = nullptr;
    walk_of = nullptr;
  }

  void shut() {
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

  Status err(Code code, const std::string& text) const {
    return Status::error(code, text, shown.empty() ? path : shown);
  }
  Status db_err(const char* what) const {
    const int ext = db ? sqlite3_extended_errcode(db) : SQLITE_ERROR;
    std::string text = std::string(what) + ": " + (db ? sqlite3_errmsg(db) : "veritabanı açılamadı");
    if ((ext & 0xFF) == SQLITE_BUSY || (ext & 0xFF) == SQLITE_LOCKED)
      return err(Code::InUse, "Dosya başka bir program tarafından kullanılıyor");
    if ((ext & 0xFF) == SQLITE_NOTADB || (ext & 0xFF) == SQLITE_CORRUPT)
      return err(Code::NotOurs, "Dosya bu programın dosyası değil ya da bozuk");
    return err(Code::Io, text);
  }

  // Takes the exclusive lock that keeps other programs from writing.
  Status lock() {
    lock_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (lock_fd < 0) {
      if (errno == ENOENT) return err(Code::FileNotFound, "Dosya bulunamadı");
      return err(Code::Io, std::string("Dosya açılamadı: ") + std::strerror(errno));
    }
    if (::flock(lock_fd, LOCK_EX | LOCK_NB) != 0) {
      ::close(lock_fd);
      lock_fd = -1;
      if (errno == EWOULDBLOCK) return err(Code::InUse, "Dosya başka bir program tarafından kullanılıyor");
      return err(Code::Io, std::string("Dosya kilitlenemedi: ") + std::strerror(errno));
    }
    return Status::ok();
  }

  Status read_only_err() const { return err(Code::Io, "Dosya yalnız okumak için açık"); }

  // Writes nothing, but fails when the file or its directory cannot take a
  // write (the journal beside it): better now than at every add.
  Status writable() {
    if (auto s = exec("BEGIN IMMEDIATE", "Dosyaya yazılamıyor"); !s) return s;
    return exec("COMMIT", "Dosyaya yazılamıyor");
  }

  Status sync_journal() {
    const std::string wal = path + "-wal";
    const int fd = ::open(wal.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      if (errno == ENOENT) return Status::ok();  // nothing written since the last copy
      return err(Code::Io, std::string("Dosya diske yazılamadı: ") + std::strerror(errno));
    }
    const int rc = ::fdatasync(fd);
    const int e = errno;
    ::close(fd);
    if (rc != 0) return err(Code::Io, std::string("Dosya diske yazılamadı: ") + std::strerror(e));
    return Status::ok();
  }

  Status exec(const std::string& sql, const char* what) {
    char* msg = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &msg) != SQLITE_OK) {
      sqlite3_free(msg);
      return db_err(what);
    }
    return Status::ok();
  }

  Status prepare(Stmt& st, const std::string& sql) {
    if (sqlite3_prepare_v3(db, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &st.s, nullptr) != SQLITE_OK)
      return db_err("Sorgu hazırlanamadı");
    return Status::ok();
  }

  // Checks that an open database is a file of this kind, touching nothing.
  Status verify() {
    Stmt st;
    if (sqlite3_prepare_v2(db, "PRAGMA application_id", -1, &st.s, nullptr) != SQLITE_OK)
      return db_err("Dosya okunamadı");
    int id = 0;
    const int rc = sqlite3_step(st.s);
    if (rc == SQLITE_ROW) {
      id = sqlite3_column_int(st.s, 0);
    } else if (rc != SQLITE_DONE) {
      return db_err("Dosya okunamadı");
    }
    if (id != kApplicationId) return err(Code::NotOurs, "Dosya bu programın dosyası değil");
    Stmt meta;
    if (sqlite3_prepare_v2(db, "SELECT kind, layout FROM burs_meta", -1, &meta.s, nullptr) != SQLITE_OK)
      return err(Code::NotOurs, "Dosya bu programın dosyası değil");
    if (sqlite3_step(meta.s) != SQLITE_ROW) return err(Code::NotOurs, "Dosya bu programın dosyası değil");
    const auto* k = reinterpret_cast<const char*>(sqlite3_column_text(meta.s, 0));
    const auto* l = reinterpret_cast<const char*>(sqlite3_column_text(meta.s, 1));
    if (!k || !l || std::string(k) != kind.kind_name || std::string(l) != layout_signature(kind))
      return err(Code::NotOurs, "Dosya başka bir kayıt düzeninde");
    // Every version so far has the fields and keys of today's layout, so
    // one signature fits them all; a version that changes them keeps its
    // predecessors' signatures here.
    Stmt header;
    if (sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &header.s, nullptr) != SQLITE_OK ||
        sqlite3_step(header.s) != SQLITE_ROW)
      return db_err("Dosya okunamadı");
    const int v = sqlite3_column_int(header.s, 0);
    if (v < 0) return err(Code::NotOurs, "Dosya başka bir kayıt düzeninde");
    const int ours = current_layout_version();
    if (v > ours)
      return err(Code::NotOurs, "Dosya bu programdan yeni bir kayıt düzeninde: dosyanın düzeni sürüm " +
                                    std::to_string(v) + ", bu programınki sürüm " + std::to_string(ours) +
                                    ". Dosyayı yeni sürüm program açabilir");
    if (read_only && v < kEarliestReadAsIs)
      return err(Code::NotOurs, "Dosya eski bir kayıt düzeninde: dosyanın düzeni sürüm " + std::to_string(v) +
                                    ", bu programınki sürüm " + std::to_string(ours) +
                                    ". Dosyayı önce bir kez yazmak için açın");
    version = v;
    key_form = key_form_of(v);
    return Status::ok();
  }

  // Brings a file of an earlier version up to date in one transaction: each
  // version's step in turn, then the new version number. A failure leaves
  // the file as it was.
  Status upgrade() {
    const int to = current_layout_version();
    if (version >= to) return Status::ok();
    constexpr const char* kFailed = "Dosya yeni kayıt düzenine getirilemedi";
    if (auto s = exec("BEGIN IMMEDIATE", kFailed); !s) return s;
    auto failed = [&](Status s) {
      // A rollback that fails leaves SQLite to roll back at the next open.
      (void)exec("ROLLBACK", kFailed);
      return s;
    };
    for (int v = version + 1; v <= to; ++v) {
      if (auto s = step_to(v); !s) return failed(s);
    }
    if (auto s = exec("PRAGMA user_version=" + std::to_string(to) + ";COMMIT", kFailed); !s) return failed(s);
    version = to;
    key_form = key_form_of(to);
    last_seq = 0;
    fetched_seq = 0;
    return Status::ok();
  }

  // What version `v` changed, made in a file of version v - 1.
  Status step_to(int v) {
    switch (v) {
      case 1:
        return rewrite_keys(key_form_of(1));
      default:
        return Status::ok();
    }
  }

  // Every key written anew in `form`, inside upgrade()'s transaction, the
  // indexes dropped meanwhile (a key of one form might equal another
  // record's key of the other form).
  Status rewrite_keys(KeyForm form) {
    const auto& defs = kind.layout->keys;
    std::vector<std::pair<long long, std::vector<std::string>>> rows;
    {
      Stmt all;
      if (auto s = prepare(all, select_of(nullptr) + " FROM " + kRecordsTable); !s) return s;
      std::vector<char> rec(kind.layout->record_size);
      int rc;
      while ((rc = sqlite3_step(all.s)) == SQLITE_ROW) {
        read_row(all.s, rec.data());
        std::vector<std::string> ks(keys.size());
        for (std::size_t k = 0; k < keys.size(); ++k) encode_key(keys[k], rec.data(), ks[k], form);
        rows.emplace_back(last_seq, std::move(ks));
      }
      if (rc != SQLITE_DONE) return db_err("Dosyanın anahtarları yenilenemedi");
    }
    std::string ddl;
    for (const KeyDef& def : defs) ddl += "DROP INDEX IF EXISTS " + quote_ident(std::string("i_") + def.name) + ";";
    if (auto s = exec(ddl, "Dosyanın anahtarları yenilenemedi"); !s) return s;
    std::string sets;
    for (std::size_t k = 0; k < keys.size(); ++k) sets += (k ? "," : "") + key_col(k) + "=?";
    Stmt update;
    if (auto s = prepare(update, std::string("UPDATE ") + kRecordsTable + " SET " + sets + " WHERE seq=?"); !s)
      return s;
    for (const auto& [seq, ks] : rows) {
      for (std::size_t k = 0; k < ks.size(); ++k)
        sqlite3_bind_blob(update.s, static_cast<int>(k) + 1, ks[k].data(), static_cast<int>(ks[k].size()),
                          SQLITE_STATIC);
      sqlite3_bind_int64(update.s, static_cast<int>(ks.size()) + 1, seq);
      const int rc = sqlite3_step(update.s);
      sqlite3_reset(update.s);
      if (rc != SQLITE_DONE) return db_err("Dosyanın anahtarları yenilenemedi");
    }
    update.reset();
    ddl.clear();
    for (std::size_t k = 0; k < defs.size(); ++k) ddl += index_of(kind, k, key_col(k));
    return exec(ddl, "Dosyanın anahtarları yenilenemedi");
  }

  // SQLite's check of every page and of every key against its record, at
  // every open: a damaged file is refused before anything is read from it
  // (a record its key has lost would be left out unseen) or written into
  // it, whatever damaged it and whenever.
  Status check_pages() {
    if (Status s = check_all_pages(); !s) return s;
    if (after_check_hook()) after_check_hook()(path);
    return Status::ok();
  }

  Status check_all_pages() {
    Stmt st;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check(1)", -1, &st.s, nullptr) != SQLITE_OK)
      return db_err("Dosya okunamadı");
    if (sqlite3_step(st.s) != SQLITE_ROW) return db_err("Dosya okunamadı");
    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st.s, 0));
    if (!t || std::string_view(t) != "ok") return err(Code::NotOurs, "Dosya bu programın dosyası değil ya da bozuk");
    return Status::ok();
  }

  std::string key_col(std::size_t i) const { return quote_ident(std::string("k_") + kind.layout->keys[i].name); }

  // The statements of the writes, for a file open for writing, and one that
  // names every field's column: a file whose columns are not the layout's
  // fails here, at the open. The others are prepared when first used.
  Status prepare_all() {
    if (!read_only) {
      const auto& fields = kind.layout->fields;
      std::string cols, params, sets;
      for (std::size_t i = 0; i < fields.size(); ++i) {
        cols += (i ? "," : "") + quote_ident(fields[i].name);
        params += (i ? ",?" : "?");
        sets += (i ? "," : "") + quote_ident(fields[i].name) + "=?";
      }
      for (std::size_t k = 0; k < kind.layout->keys.size(); ++k) {
        cols += "," + key_col(k);
        params += ",?";
        sets += "," + key_col(k) + "=?";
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

  // `SELECT seq, fields...` of every field, or those of `only` (field
  // indexes in field order).
  std::string select_of(const std::vector<int>* only) const {
    const auto& fields = kind.layout->fields;
    std::string sql = "SELECT seq";
    if (only) {
      for (const int i : *only) sql += "," + quote_ident(fields[static_cast<std::size_t>(i)].name);
    } else {
      for (const Field& f : fields) sql += "," + quote_ident(f.name);
    }
    return sql;
  }

  // The look-up of key k: `SELECT seq, fields..., key ... = ?1`.
  Status equal_statement(std::size_t k, sqlite3_stmt*& out) {
    if (!equal[k]) {
      auto st = std::make_unique<Stmt>();
      const std::string kc = key_col(k);
      if (auto s = prepare(*st, select_of(nullptr) + "," + kc + " FROM " + kRecordsTable + " WHERE " + kc +
                                    "=?1 ORDER BY seq LIMIT 1");
          !s)
        return s;
      equal[k] = std::move(st);
    }
    out = equal[k]->s;
    return Status::ok();
  }

  // The walks of a set of fields (every field, or those of `only`).
  Walks& walks_of(const FieldSet* only) {
    Walks& w = only ? some_fields[only->indexes()] : every_field;
    const std::size_t slots = kind.layout->keys.size() + 1;
    if (w.from.size() != slots) {
      w.from.resize(slots);
      w.after.resize(slots);
    }
    return w;
  }

  // The walk on key `slot` (record order last) from a start key (`first`)
  // or from just after a record: `SELECT seq, fields...[, key]`.
  Status walk_statement(const FieldSet* only, bool first, std::size_t slot, sqlite3_stmt*& out) {
    Walks& w = walks_of(only);
    std::unique_ptr<Stmt>& st = first ? w.from[slot] : w.after[slot];
    if (!st) {
      const bool rec_order = slot == kind.layout->keys.size();
      const std::string kc = rec_order ? "seq" : key_col(slot);
      const std::string sel =
          select_of(only ? &only->indexes() : nullptr) + (rec_order ? "" : "," + kc) + " FROM " + kRecordsTable;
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

  // Binds every field of `rec` and its keys. A text of plain ASCII is the
  // same in UTF-8 and is bound where it lies in the record; the others, and
  // the keys, in buffers of the file's own. Both stay as they are until the
  // statement has run (the caller's record included).
  void bind_record(sqlite3_stmt* st, const void* rec) {
    const auto& fields = kind.layout->fields;
    for (std::size_t i = 0; i < fields.size(); ++i) {
      const Field& f = fields[i];
      const int col = static_cast<int>(i) + 1;
      if (is_text(f.kind)) {
        std::string_view t = field_text(rec, f);
        if (!ascii(t)) {
          to_utf8(t, texts[i]);
          t = texts[i];
        }
        sqlite3_bind_text(st, col, t.data(), static_cast<int>(t.size()), SQLITE_STATIC);
      } else {
        sqlite3_bind_int64(st, col, field_int(rec, f));
      }
    }
    int col = static_cast<int>(fields.size()) + 1;
    for (std::size_t k = 0; k < keys.size(); ++k) {
      encode_key(keys[k], rec, key_bytes[k], key_form);
      sqlite3_bind_blob(st, col++, key_bytes[k].data(), static_cast<int>(key_bytes[k].size()), SQLITE_STATIC);
    }
  }

  // Field `i` of rec from column `col` of a row.
  void read_field(sqlite3_stmt* st, void* rec, std::size_t i, int col) {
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

  // Fills rec from a row of `SELECT seq, fields...[, key]` (every field, or
  // those of `only`).
  void read_row(sqlite3_stmt* st, void* rec, const FieldSet* only = nullptr) {
    last_seq = sqlite3_column_int64(st, 0);
    int col = 1;
    if (only) {
      for (const int i : only->indexes()) read_field(st, rec, static_cast<std::size_t>(i), col++);
    } else {
      for (std::size_t i = 0; i < kind.layout->fields.size(); ++i) read_field(st, rec, i, col++);
    }
    const int key = col;
    if (sqlite3_column_count(st) > key) {
      const void* b = sqlite3_column_blob(st, key);
      last_key.assign(static_cast<const char*>(b), static_cast<std::size_t>(sqlite3_column_bytes(st, key)));
    }
    fetched_seq = last_seq;
  }

  // Steps a one-row query; NoRecord / RecordNotFound (`none`) when it yields none.
  Status step_one(sqlite3_stmt* st, void* rec, Code none) {
    const int rc = sqlite3_step(st);
    Status out;
    if (rc == SQLITE_ROW) {
      read_row(st, rec);
    } else if (rc == SQLITE_DONE) {
      out = err(none, none == Code::NoRecord ? "Kayıt yok" : "Kayıt bulunamadı");
    } else {
      out = db_err("Kayıt okunamadı");
    }
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    return out;
  }

  Status write_step(sqlite3_stmt* st, const char* what) {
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

  // A write can be made: the file is open for writing and, for a staged
  // file, nothing written to it has been lost.
  Status can_write() {
    if (read_only) return read_only_err();
    if (whole_lost) return err(Code::Io, "Dosyaya yazılamadı: yeni dosyaya yazılanlar geri alındı");
    stop_walk();
    return Status::ok();
  }
};

FieldSet::FieldSet(const Layout& layout, std::initializer_list<std::string_view> names) : layout_(&layout) {
  for (std::string_view name : names) {
    const Field& f = layout.field(name);
    indexes_.push_back(static_cast<int>(&f - layout.fields.data()));
  }
  std::sort(indexes_.begin(), indexes_.end());
  indexes_.erase(std::unique(indexes_.begin(), indexes_.end()), indexes_.end());
}

IndexedFile::IndexedFile(const FileKind& kind) : kind_(kind) {}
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

// The schema of a new file of `kind`, with its identity, in one transaction.
std::string schema_of(const FileKind& kind, const std::function<std::string(std::size_t)>& key_col) {
  std::string ddl = "PRAGMA application_id=" + std::to_string(kApplicationId) +
                    ";BEGIN;"
                    "CREATE TABLE burs_meta(kind TEXT NOT NULL, layout TEXT NOT NULL);"
                    "CREATE TABLE " +
                    std::string(kRecordsTable) + "(seq INTEGER PRIMARY KEY";
  for (const Field& f : kind.layout->fields)
    ddl += "," + quote_ident(f.name) + (is_text(f.kind) ? " TEXT" : " INTEGER");
  for (std::size_t k = 0; k < kind.layout->keys.size(); ++k) ddl += "," + key_col(k) + " BLOB NOT NULL";
  ddl += ");";
  for (std::size_t k = 0; k < kind.layout->keys.size(); ++k) ddl += index_of(kind, k, key_col(k));
  ddl += "PRAGMA user_version=" + std::to_string(current_layout_version()) + ";";
  return ddl;
}

// Forces a file to disk; a failure is said under `shown`.
Status sync_file(const std::string& path, const std::string& shown) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Status::error(Code::Io, std::string("Dosya diske yazılamadı: ") + std::strerror(errno), shown);
  const int rc = ::fsync(fd);
  const int e = errno;
  ::close(fd);
  if (rc != 0) return Status::error(Code::Io, std::string("Dosya diske yazılamadı: ") + std::strerror(e), shown);
  return Status::ok();
}

void remove_side_files(const std::string& path) {
  std::error_code ec;
  for (const char* suffix : {"-wal", "-shm", "-checked"}) std::filesystem::remove(path + suffix, ec);
}

}  // namespace

Status IndexedFile::create() {
  const std::string path = file_name();
  if (is_open()) return Status::error(Code::AlreadyOpen, "Dosya zaten açık", path);
  if (path.empty()) return Status::error(Code::Io, "Dosya adı verilmedi", path);
  if (Status s = writable_here(path, shown_name()); !s) return s;
  Impl old(kind_);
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
    if (!has_sqlite_header(path)) return old.err(Code::NotOurs, "Dosya bu programın dosyası değil");
    if (sqlite3_open_v2(path.c_str(), &old.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
      return old.db_err("Dosya açılamadı");
    if (auto s = old.verify(); !s) return s;
    sqlite3_close_v2(old.db);
    old.db = nullptr;
  }

  Replacement tmp(path, true);
  if (!tmp.status()) return Status::error(Code::Io, tmp.status().text(), path);
  Impl fresh(kind_);
  fresh.path = path;
  if (sqlite3_open_v2(tmp.temp_name().c_str(), &fresh.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) !=
      SQLITE_OK)
    return fresh.db_err("Dosya yaratılamadı");
  sqlite3_extended_result_codes(fresh.db, 1);
  const std::string sig = layout_signature(kind_);
  std::string ddl = schema_of(kind_, [&](std::size_t k) { return fresh.key_col(k); });
  ddl += "INSERT INTO burs_meta VALUES('" + std::string(kind_.kind_name) + "'," + quote_string(sig) +
         ");COMMIT;PRAGMA journal_mode=WAL;";
  // The new file takes its name only once it has been synced as a whole
  // (Replacement): SQLite's own syncs would add nothing.
  ddl = std::string("PRAGMA synchronous=OFF;") + kPageSize + ddl;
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
  if (is_open()) return Status::error(Code::AlreadyOpen, "Dosya zaten açık", shown_name());
  auto impl = std::make_unique<Impl>(kind_);
  impl->path = path;
  impl->shown = shown_name();
  std::error_code ec;
  if (path.empty() || !std::filesystem::exists(path, ec)) return impl->err(Code::FileNotFound, "Dosya bulunamadı");
  if (!std::filesystem::is_regular_file(path, ec)) return impl->err(Code::NotOurs, "Dosya bu programın dosyası değil");
  if (auto s = writable_here(path, impl->shown); !s) return s;
  if (auto s = impl->lock(); !s) return s;
  if (!has_sqlite_header(path)) return impl->err(Code::NotOurs, "Dosya bu programın dosyası değil");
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
  if (auto s = impl->exec(std::string("PRAGMA journal_mode=WAL;PRAGMA synchronous=NORMAL;") + kCheckpointBound,
                          "Dosya açılamadı");
      !s)
    return s;
  if (auto s = impl->writable(); !s) return s;
  if (auto s = impl->upgrade(); !s) return s;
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

namespace {

// Whether a file of `kind` may be put at `name`: nothing is there, or a file
// of this kind that no other program holds.
Status replaceable(const FileKind& kind, const std::string& name) {
  std::error_code ec;
  if (!std::filesystem::exists(name, ec) && !std::filesystem::is_symlink(name, ec)) return Status::ok();
  IndexedFile earlier(kind);
  earlier.set_name(name);
  return earlier.open();
}

}  // namespace

Status IndexedFile::create_staged() {
  if (is_open()) return Status::error(Code::AlreadyOpen, "Dosya zaten açık", file_name());
  discard_staged();
  const std::string final_name = file_name();
  // Said now rather than after the work: a file that may not be replaced.
  if (Status s = replaceable(kind_, final_name); !s) return s;
  std::string temp;
  {
    // A fresh name beside the file; create() makes the file itself.
    Replacement reserved(final_name, true);
    if (!reserved.status()) return reserved.status();
    temp = reserved.temp_name();
  }
  name_ = temp;
  if (Status s = create(); !s) {
    name_ = final_name;
    return Status::error(s.code(), s.text(), final_name);
  }
  staged_final_ = final_name;
  return Status::ok();
}

Status IndexedFile::publish() {
  if (!staged()) return Status::error(Code::Io, "Yerine konacak dosya yok", file_name());
  close();
  const std::string temp = name_;
  const std::string final_name = staged_final_;
  // The file is complete only when none of its writes was lost and its
  // journal has gone into it at the close.
  std::error_code ec;
  if (staged_lost_ || std::filesystem::exists(temp + "-wal", ec)) {
    discard_staged();
    return Status::error(Code::Io, "Dosyaya yazılamadı: yeni dosyaya yazılanlar geri alındı", final_name);
  }
  if (Status s = sync_file(temp, final_name); !s) {
    discard_staged();
    return s;
  }
  if (Status s = replaceable(kind_, final_name); !s) {
    discard_staged();
    return s;
  }
  remove_side_files(final_name);
  if (std::rename(temp.c_str(), final_name.c_str()) != 0) {
    const Status s = Status::error(Code::Io, std::string("Dosya yerine konamadı: ") + std::strerror(errno), final_name);
    discard_staged();
    return s;
  }
  sync_directory_of(final_name);
  name_ = final_name;
  staged_final_.clear();
  return Status::ok();
}

void IndexedFile::discard_staged() {
  if (!staged()) return;
  close();
  staged_lost_ = false;
  std::error_code ec;
  std::filesystem::remove(name_, ec);
  remove_side_files(name_);
  name_ = staged_final_;
  staged_final_.clear();
}

Status IndexedFile::open_for_reading() {
  const std::string path = file_name();
  if (is_open()) return Status::error(Code::AlreadyOpen, "Dosya zaten açık", impl_->path);
  auto impl = std::make_unique<Impl>(kind_);
  impl->path = path;
  std::error_code ec;
  if (path.empty() || !std::filesystem::exists(path, ec)) return impl->err(Code::FileNotFound, "Dosya bulunamadı");
  if (!std::filesystem::is_regular_file(path, ec)) return impl->err(Code::NotOurs, "Dosya bu programın dosyası değil");
  if (!has_sqlite_header(path)) return impl->err(Code::NotOurs, "Dosya bu programın dosyası değil");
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
  return Status::ok();
}

Status IndexedFile::next(void* rec) { return next_impl(rec, nullptr); }

Status IndexedFile::next(void* rec, const FieldSet& only) {
  if (&only.layout() != kind_.layout) return Status::error(Code::Io, "Geçersiz alan listesi", shown_name());
  return next_impl(rec, &only);
}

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
    // The position moves on only when a record was read.
    m.read_row(m.walk, rec, only);
    m.pos_first = false;
    return Status::ok();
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
  sqlite3_bind_int64(st, static_cast<int>(kind_.layout->fields.size() + kind_.layout->keys.size() + 1),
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

}  // namespace burs::store
