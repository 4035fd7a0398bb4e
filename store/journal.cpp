#include "store/journal.h"

#include <openssl/evp.h>
#include <pwd.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <string>

#include "store/environment.h"
#include "store/indexed_file_impl.h"
#include "store/journal_table.h"

namespace burs::store {

namespace {

std::string hex(const unsigned char* b, unsigned n) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string out;
  for (unsigned i = 0; i < n; ++i) {
    out += digits[b[i] >> 4];
    out += digits[b[i] & 15];
  }
  return out;
}

// Every byte of a column, a NUL inside it included.
std::string column(sqlite3_stmt* st, int i) {
  const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
  return t ? std::string(t, static_cast<std::size_t>(sqlite3_column_bytes(st, i))) : std::string();
}

// Appends code point `cp` as "\uXXXX".
void escape_code_point(std::string& out, unsigned cp) {
  char buf[12];
  std::snprintf(buf, sizeof buf, "\\u%04x", cp);
  out += buf;
}

// The length of the UTF-8 sequence at `s[i]` and its code point; 0 when the
// bytes there are not one.
std::size_t utf8_at(std::string_view s, std::size_t i, unsigned& cp) {
  const auto b = static_cast<unsigned char>(s[i]);
  std::size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
  if (n == 0 || i + n > s.size()) return 0;
  cp = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
  for (std::size_t k = 1; k < n; ++k) {
    const auto c = static_cast<unsigned char>(s[i + k]);
    if ((c >> 6) != 2) return 0;
    cp = (cp << 6) | (c & 0x3F);
  }
  // Overlong forms, surrogates and code points past U+10FFFF are no UTF-8.
  static constexpr unsigned kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kLeast[n] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return 0;
  return n;
}

// Characters that end or reorder a line of text where they stand.
bool breaks_a_line(unsigned cp) {
  return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || cp == 0x2028 || cp == 0x2029 || cp == 0x061C || cp == 0x200E ||
         cp == 0x200F || (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069);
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

std::string visible_text(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    unsigned cp = 0;
    const std::size_t n = utf8_at(utf8, i, cp);
    if (n == 0) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", static_cast<unsigned char>(utf8[i]));
      out += buf;
      ++i;
      continue;
    }
    if (cp == '\\') {
      out += "\\\\";
    } else if (breaks_a_line(cp)) {
      escape_code_point(out, cp);
    } else {
      out.append(utf8.substr(i, n));
    }
    i += n;
  }
  return out;
}

std::string ChainState::text() const {
  const std::string n = std::to_string(entries);
  switch (lost) {
    case Lost::Missing:
      return "Değişiklik günlüğü bozuk: dosyada değişiklik günlüğü yok (silinmiş); sonuçlara yapılan "
             "değişikliklerin kaydı bulunamadı.";
    case Lost::Emptied:
      return "Değişiklik günlüğü bozuk: dosyada " + std::to_string(results) +
             " sonuç var, ama günlükte hiç kayıt yok (günlük boşaltılmış ya da sonuçlar günlüğe "
             "yazılmadan eklenmiş); bu sonuçların nereden geldiği belgelenemez.";
    case Lost::Restarted:
      return "Değişiklik günlüğü kesik: önceki günlük bulunamadı, günlük yeniden başladı (" + n +
             " kayıt); yeniden başlamadan önceki değişikliklerin kaydı yok.";
    case Lost::None:
      break;
  }
  if (!sound())
    return "Değişiklik günlüğü bozuk: " + std::to_string(first_bad) +
           " numaralı kayıt bu programın yazdığı gibi değil; bu kayıttan sonrasına güvenilemez.";
  if (not_yet)
    return "Bu dosya eski bir düzende ve henüz değişiklik günlüğü tutmuyor; günlük, dosya ilk kez yazmak için "
           "açıldığında başlar.";
  if (entries == 0) return "Değişiklik günlüğü sağlam (0 kayıt): dosya yeni, henüz sonuç da değişiklik de yok.";
  return "Değişiklik günlüğü sağlam (" + n + " kayıt).";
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

JournalEntry entry_now(const Environment& env) {
  JournalEntry e;
  e.time = local_time_text(env.now());
  if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_name) e.user = pw->pw_name;
  char host[256] = {};
  if (::gethostname(host, sizeof host - 1) == 0) e.host = host;
  // The program as it was started ("burs", "burs-batch"); the version is the
  // build's.
  e.program = std::string(program_invocation_short_name) + " " + BURS_VERSION;
  return e;
}

Status create_journal_table(IndexedFile::Impl& f) {
  return f.exec(
      "CREATE TABLE journal(seq INTEGER PRIMARY KEY, time TEXT NOT NULL, user TEXT NOT NULL, host TEXT NOT NULL, "
      "program TEXT NOT NULL, number TEXT NOT NULL, kind TEXT NOT NULL, content TEXT NOT NULL, reason TEXT NOT NULL, "
      "hash TEXT NOT NULL);"
      "CREATE INDEX i_journal_number ON journal(number, seq);",
      "Değişiklik günlüğü yaratılamadı");
}

Status append_entry(IndexedFile::Impl& f, JournalEntry e) {
  constexpr const char* kFailed = "Değişiklik günlüğüne yazılamadı";
  std::string previous;
  {
    Stmt last;
    if (auto s = f.prepare(last, "SELECT seq, hash FROM journal ORDER BY seq DESC LIMIT 1"); !s) return s;
    const int rc = sqlite3_step(last.s);
    if (rc == SQLITE_ROW) {
      e.seq = sqlite3_column_int64(last.s, 0) + 1;
      previous = column(last.s, 1);
    } else if (rc == SQLITE_DONE) {
      e.seq = 1;
    } else {
      return f.db_err(kFailed);
    }
  }
  e.hash = entry_hash(e, previous);
  if (e.hash.empty()) return f.err(Code::Io, kFailed);
  Stmt ins;
  if (auto s = f.prepare(ins, std::string("INSERT INTO journal(") + kEntryColumns + ") VALUES(?,?,?,?,?,?,?,?,?,?)");
      !s)
    return s;
  sqlite3_bind_int64(ins.s, 1, e.seq);
  int i = 2;
  for (const std::string* field :
       {&e.time, &e.user, &e.host, &e.program, &e.number, &e.kind, &e.content, &e.reason, &e.hash})
    sqlite3_bind_text(ins.s, i++, field->data(), static_cast<int>(field->size()), SQLITE_STATIC);
  if (Status s = f.write_step(ins.s, kFailed); !s) return s;
  // A chain that this open did not prove keeps its earlier proven point:
  // the next open checks on from there and finds the break again.
  if (!f.chain_proven || f.env.layout_version < 4) return Status::ok();
  Stmt proven;
  if (auto s = f.prepare(proven, "UPDATE burs_meta SET proven_seq=?1, proven_hash=?2"); !s) return s;
  sqlite3_bind_int64(proven.s, 1, e.seq);
  sqlite3_bind_text(proven.s, 2, e.hash.data(), static_cast<int>(e.hash.size()), SQLITE_STATIC);
  return f.write_step(proven.s, kFailed);
}

namespace {

Status journal_exists(IndexedFile::Impl& f, bool& exists) {
  Stmt st;
  if (auto s = f.prepare(st, "SELECT 1 FROM sqlite_master WHERE type='table' AND name='journal'"); !s) return s;
  const int rc = sqlite3_step(st.s);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) return f.db_err("Değişiklik günlüğü okunamadı");
  exists = rc == SQLITE_ROW;
  return Status::ok();
}

Status check_chain_from(IndexedFile::Impl& f, ChainState& state, long long proven_seq, const std::string& proven_hash);

}  // namespace

Status check_chain_at_open(IndexedFile::Impl& f, ChainState& state) {
  f.chain_proven = false;
  if (auto s = check_chain(f, state, true); !s) return s;
  f.chain_proven = state.sound();
  if (state.lost != ChainState::Lost::Missing) return Status::ok();
  // The results stay readable and writable without their journal: a new
  // chain begins, whose first entry says that the earlier one was gone.
  if (auto s = f.exec("BEGIN IMMEDIATE", "Değişiklik günlüğü yaratılamadı"); !s) return s;
  JournalEntry e = entry_now(f.env);
  e.kind = kEntryRestart;
  e.content = "Önceki değişiklik günlüğü bulunamadı (dosyada " + std::to_string(state.results) +
              " sonuç vardı); günlük bu kayıtla yeniden başladı.";
  Status s = create_journal_table(f);
  // The new chain is sound from its first entry on.
  f.chain_proven = true;
  if (s) s = append_entry(f, std::move(e));
  if (s) return f.exec("COMMIT", "Değişiklik günlüğü yaratılamadı");
  (void)f.exec("ROLLBACK", "Değişiklik geri alınamadı");
  return s;
}

Status check_chain(IndexedFile::Impl& f, ChainState& state, bool from_proven) {
  state = {};
  // The last entry an earlier check proved, where the file keeps one.
  long long proven_seq = 0;
  std::string proven_hash;
  if (from_proven && f.version >= 4) {
    Stmt point;
    if (auto s = f.prepare(point, "SELECT proven_seq, proven_hash FROM burs_meta"); !s) return s;
    const int rc = sqlite3_step(point.s);
    if (rc == SQLITE_ROW && sqlite3_column_type(point.s, 0) == SQLITE_INTEGER) {
      proven_seq = sqlite3_column_int64(point.s, 0);
      proven_hash = column(point.s, 1);
    } else if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
      return f.db_err("Dosya okunamadı");
    }
  }
  if (proven_seq > 0) return check_chain_from(f, state, proven_seq, proven_hash);
  {
    Stmt count;
    if (auto s = f.prepare(count, std::string("SELECT count(*) FROM ") + kRecordsTable); !s) return s;
    if (sqlite3_step(count.s) != SQLITE_ROW) return f.db_err("Dosya okunamadı");
    state.results = sqlite3_column_int64(count.s, 0);
  }
  bool exists = false;
  if (auto s = journal_exists(f, exists); !s) return s;
  if (!exists) {
    state.lost = ChainState::Lost::Missing;
    return Status::ok();
  }
  Stmt all;
  if (auto s = f.prepare(all, std::string("SELECT ") + kEntryColumns + " FROM journal ORDER BY seq"); !s) return s;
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
    // A chain begun anew stays a break: what came before it is unknown.
    if (e.seq == 1 && e.kind == kEntryRestart) state.lost = ChainState::Lost::Restarted;
    previous = e.hash;
    expected = e.seq + 1;
  }
  if (rc != SQLITE_DONE) return f.db_err("Değişiklik günlüğü okunamadı");
  // Results stored with no entry at all: the journal was emptied, or they
  // were put in without one.
  if (state.entries == 0 && state.results > 0) state.lost = ChainState::Lost::Emptied;
  return Status::ok();
}

namespace {

// The chain from entry `proven_seq` on: that entry's hash must be
// `proven_hash`, and every later one follow from it. The entries before it
// are taken as proven, except for the first's kind (a chain begun anew).
// The count of entries is the last one's number, as in a sound chain.
Status check_chain_from(IndexedFile::Impl& f, ChainState& state, long long proven_seq, const std::string& proven_hash) {
  constexpr const char* kUnread = "Değişiklik günlüğü okunamadı";
  bool exists = false;
  if (auto s = journal_exists(f, exists); !s) return s;
  if (!exists) {
    // Gone since it was proven: as the whole check says it.
    return check_chain(f, state, false);
  }
  {
    Stmt first;
    if (auto s = f.prepare(first, "SELECT kind FROM journal WHERE seq=1"); !s) return s;
    const int rc = sqlite3_step(first.s);
    if (rc == SQLITE_ROW && column(first.s, 0) == kEntryRestart) state.lost = ChainState::Lost::Restarted;
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) return f.db_err(kUnread);
  }
  // From the entry before the proven one, whose hash the proven entry's
  // follows from.
  Stmt on;
  if (auto s = f.prepare(on, std::string("SELECT ") + kEntryColumns + " FROM journal WHERE seq>=?1 ORDER BY seq"); !s)
    return s;
  sqlite3_bind_int64(on.s, 1, proven_seq - 1);
  std::string previous;
  long long expected = proven_seq;
  JournalEntry e;
  int rc;
  bool at_proven = true;
  while ((rc = sqlite3_step(on.s)) == SQLITE_ROW) {
    read_entry(on.s, e);
    if (at_proven && e.seq < proven_seq) {
      previous = e.hash;
      continue;
    }
    if (at_proven) {
      // The proven entry itself: its number and hash as the point says, and
      // its hash that of its content.
      at_proven = false;
      if (e.seq != proven_seq || e.hash != proven_hash || e.hash != entry_hash(e, previous))
        state.first_bad = proven_seq;
    } else if (state.first_bad == 0 && (e.seq != expected || e.hash != entry_hash(e, previous))) {
      state.first_bad = e.seq;
    }
    state.entries = e.seq;
    previous = e.hash;
    expected = e.seq + 1;
  }
  if (rc != SQLITE_DONE) return f.db_err(kUnread);
  // The proven entry is gone, and with it what the point vouched for.
  if (at_proven) state.first_bad = proven_seq;
  return Status::ok();
}

}  // namespace

}  // namespace file_internals

std::string Journal::time_now() const { return local_time_text(file_.env_.now()); }

Status Journal::append(std::string_view kind, std::string_view number, std::string_view content,
                       std::string_view reason) {
  if (!file_.is_open()) return Status::error(Code::NotOpen, "Dosya açık değil", file_.shown_name());
  if (!file_.kind_.journaled) return Status::ok();
  IndexedFile::Impl& f = *file_.impl_;
  if (Status s = f.can_write(); !s) return s;
  JournalEntry e = entry_now(f.env);
  e.number = number;
  e.kind = kind;
  e.content = content;
  e.reason = reason;
  return append_entry(f, std::move(e));
}

Status Journal::read(std::string_view number, const std::function<void(const JournalEntry&)>& each) {
  if (!file_.is_open()) return Status::error(Code::NotOpen, "Dosya açık değil", file_.shown_name());
  IndexedFile::Impl& f = *file_.impl_;
  // A file of an earlier version, read as it is, has no journal yet.
  if (!file_.kind_.journaled || f.version < 2) return Status::ok();
  // A file whose journal is gone reads as one with no entries (its check
  // says so).
  bool exists = false;
  if (Status s = journal_exists(f, exists); !s || !exists) return s;
  Stmt st;
  std::string sql = std::string("SELECT ") + kEntryColumns + " FROM journal";
  if (!number.empty()) sql += " WHERE number=?1";
  if (auto s = f.prepare(st, sql + " ORDER BY seq"); !s) return s;
  if (!number.empty()) sqlite3_bind_text(st.s, 1, number.data(), static_cast<int>(number.size()), SQLITE_STATIC);
  JournalEntry e;
  int rc;
  while ((rc = sqlite3_step(st.s)) == SQLITE_ROW) {
    read_entry(st.s, e);
    each(e);
  }
  if (rc != SQLITE_DONE) return f.db_err("Değişiklik günlüğü okunamadı");
  return Status::ok();
}

Status Journal::check(ChainState& state) {
  state = {};
  if (!file_.is_open()) return Status::error(Code::NotOpen, "Dosya açık değil", file_.shown_name());
  if (!file_.kind_.journaled) return Status::ok();
  IndexedFile::Impl& f = *file_.impl_;
  if (f.version < 2) {
    state.not_yet = true;
    return Status::ok();
  }
  return check_chain(f, state);
}

}  // namespace burs::store
