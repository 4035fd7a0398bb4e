#include "store/journal.h"

#include <openssl/evp.h>
#include <pwd.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <string>

#include "store/indexed_file_impl.h"

namespace burs::store {

namespace {

std::string& program_name() {
  static std::string name = program_invocation_short_name;
  return name;
}

std::string hex(const unsigned char* b, unsigned n) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string out;
  for (unsigned i = 0; i < n; ++i) {
    out += digits[b[i] >> 4];
    out += digits[b[i] & 15];
  }
  return out;
}

std::string column(sqlite3_stmt* st, int i) {
  const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
  return t ? std::string(t) : std::string();
}

constexpr const char* kEntryColumns = "seq,time,user,host,program,number,kind,content,reason,hash";

void read_entry(sqlite3_stmt* st, JournalEntry& e) {
  e.seq = sqlite3_column_int64(st, 0);
  e.time = column(st, 1);
  e.user = column(st, 2);
  e.host = column(st, 3);
  e.program = column(st, 4);
  e.number = column(st, 5);
  e.kind = column(st, 6);
  e.content = column(st, 7);
  e.reason = column(st, 8);
  e.hash = column(st, 9);
}

}  // namespace

std::string local_time_now() {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[40];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S%z", &tm);
  std::string s(buf);
  // +0300 -> +03:00
  if (s.size() >= 5) s.insert(s.size() - 2, ":");
  return s;
}

void set_journal_program(std::string name) { program_name() = std::move(name); }

std::string ChainState::text() const {
  if (sound()) return "Değişiklik günlüğü sağlam (" + std::to_string(entries) + " kayıt).";
  return "Değişiklik günlüğü bozuk: " + std::to_string(first_bad) +
         " numaralı kayıt bu programın yazdığı gibi değil; bu kayıttan sonrasına güvenilemez.";
}

namespace file_internals {

std::string entry_hash(const JournalEntry& e, std::string_view previous) {
  std::string data(previous);
  for (const std::string* f : {&e.time, &e.user, &e.host, &e.program, &e.number, &e.kind, &e.content, &e.reason}) {
    data += '\x1f';
    data += std::to_string(f->size());
    data += ':';
    data += *f;
  }
  data = std::to_string(e.seq) + data;
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned n = 0;
  if (EVP_Digest(data.data(), data.size(), md, &n, EVP_sha256(), nullptr) != 1) return {};
  return hex(md, n);
}

JournalEntry entry_now() {
  JournalEntry e;
  e.time = local_time_now();
  if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_name) e.user = pw->pw_name;
  char host[256] = {};
  if (::gethostname(host, sizeof host - 1) == 0) e.host = host;
  e.program = program_name() + " " + BURS_VERSION;
  return e;
}

}  // namespace file_internals

Status IndexedFile::Impl::journal_table() {
  return exec(
      "CREATE TABLE journal(seq INTEGER PRIMARY KEY, time TEXT NOT NULL, user TEXT NOT NULL, host TEXT NOT NULL, "
      "program TEXT NOT NULL, number TEXT NOT NULL, kind TEXT NOT NULL, content TEXT NOT NULL, reason TEXT NOT NULL, "
      "hash TEXT NOT NULL);"
      "CREATE INDEX i_journal_number ON journal(number, seq);",
      "Değişiklik günlüğü yaratılamadı");
}

Status IndexedFile::Impl::append_entry(JournalEntry e) {
  constexpr const char* kFailed = "Değişiklik günlüğüne yazılamadı";
  std::string previous;
  {
    Stmt last;
    if (auto s = prepare(last, "SELECT seq, hash FROM journal ORDER BY seq DESC LIMIT 1"); !s) return s;
    const int rc = sqlite3_step(last.s);
    if (rc == SQLITE_ROW) {
      e.seq = sqlite3_column_int64(last.s, 0) + 1;
      previous = column(last.s, 1);
    } else if (rc == SQLITE_DONE) {
      e.seq = 1;
    } else {
      return db_err(kFailed);
    }
  }
  e.hash = entry_hash(e, previous);
  if (e.hash.empty()) return err(Code::Io, kFailed);
  Stmt ins;
  if (auto s = prepare(ins, std::string("INSERT INTO journal(") + kEntryColumns + ") VALUES(?,?,?,?,?,?,?,?,?,?)"); !s)
    return s;
  sqlite3_bind_int64(ins.s, 1, e.seq);
  int i = 2;
  for (const std::string* f :
       {&e.time, &e.user, &e.host, &e.program, &e.number, &e.kind, &e.content, &e.reason, &e.hash})
    sqlite3_bind_text(ins.s, i++, f->data(), static_cast<int>(f->size()), SQLITE_STATIC);
  return write_step(ins.s, kFailed);
}

Status IndexedFile::Impl::check_chain(ChainState& state) {
  state = {};
  Stmt all;
  if (auto s = prepare(all, std::string("SELECT ") + kEntryColumns + " FROM journal ORDER BY seq"); !s) return s;
  std::string previous;
  long long expected = 1;
  JournalEntry e;
  int rc;
  while ((rc = sqlite3_step(all.s)) == SQLITE_ROW) {
    read_entry(all.s, e);
    ++state.entries;
    // An entry removed or put in shows as a gap in the numbers or as a hash
    // that does not follow from the one before.
    if (state.first_bad == 0 && (e.seq != expected || e.hash != entry_hash(e, previous))) state.first_bad = e.seq;
    previous = e.hash;
    expected = e.seq + 1;
  }
  if (rc != SQLITE_DONE) return db_err("Değişiklik günlüğü okunamadı");
  return Status::ok();
}

Status IndexedFile::begin_change() {
  if (!is_open()) return Status::error(Code::NotOpen, "Dosya açık değil", shown_name());
  if (Status s = impl_->can_write(); !s) return s;
  return impl_->exec("SAVEPOINT burs_change", "Değişiklik başlatılamadı");
}

Status IndexedFile::end_change(Status s) {
  if (!is_open()) return s;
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

Status IndexedFile::journal_append(std::string_view kind, std::string_view number, std::string_view content,
                                   std::string_view reason) {
  if (!is_open()) return Status::error(Code::NotOpen, "Dosya açık değil", shown_name());
  if (!kind_.journaled) return Status::ok();
  if (Status s = impl_->can_write(); !s) return s;
  JournalEntry e = entry_now();
  e.number = number;
  e.kind = kind;
  e.content = content;
  e.reason = reason;
  return impl_->append_entry(std::move(e));
}

Status IndexedFile::journal_read(std::string_view number, const std::function<void(const JournalEntry&)>& each) {
  if (!is_open()) return Status::error(Code::NotOpen, "Dosya açık değil", shown_name());
  // A file of an earlier version, read as it is, has no journal yet.
  if (!kind_.journaled || impl_->version < 2) return Status::ok();
  Stmt st;
  std::string sql = std::string("SELECT ") + kEntryColumns + " FROM journal";
  if (!number.empty()) sql += " WHERE number=?1";
  if (auto s = impl_->prepare(st, sql + " ORDER BY seq"); !s) return s;
  if (!number.empty()) sqlite3_bind_text(st.s, 1, number.data(), static_cast<int>(number.size()), SQLITE_STATIC);
  JournalEntry e;
  int rc;
  while ((rc = sqlite3_step(st.s)) == SQLITE_ROW) {
    read_entry(st.s, e);
    each(e);
  }
  if (rc != SQLITE_DONE) return impl_->db_err("Değişiklik günlüğü okunamadı");
  return Status::ok();
}

Status IndexedFile::journal_check(ChainState& state) {
  state = {};
  if (!is_open()) return Status::error(Code::NotOpen, "Dosya açık değil", shown_name());
  if (!kind_.journaled || impl_->version < 2) return Status::ok();
  return impl_->check_chain(state);
}

}  // namespace burs::store
