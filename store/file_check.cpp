/*
 * Decides at two depths whether a file can be used. The path checks read the first bytes and look
 * at the side files without SQLite; verify() then reads the identity through the open connection
 * and sets the version and key form that later key encoding depends on. check_whole needs a file
 * already open: it runs SQLite's integrity check, the record pass and the journal's chain in that
 * order, and returns the earliest failure.
 */
#include "store/file_check.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "store/indexed_file_impl.h"
#include "store/journal_table.h"
#include "store/layout_version.h"

namespace burs::store {

namespace file_internals {

bool has_sqlite_header(const std::string& path, int* open_errno) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (open_errno) *open_errno = fd < 0 ? errno : 0;
  if (fd < 0) return false;
  char head[16] = {};
  const ssize_t n = ::read(fd, head, sizeof head);
  ::close(fd);
  // The literal is 15 characters and a written-out zero byte, 16 in all, which memcmp compares
  // where a string comparison would stop at the zero. An empty or shorter file fails on n.
  return n == 16 && std::memcmp(head, "SQLite format 3\0", 16) == 0;
}

Status sqlite_header(const std::string& path, const std::string& shown) {
  int e = 0;
  if (has_sqlite_header(path, &e)) return Status::ok();
  // The order sorts the causes: a permission refusal gets its own text, another failed open the
  // system's reason, and e == 0, a file that did open, falls through to NotOurs.
  if (e == EACCES || e == EPERM) return no_permission(path, shown);
  if (e != 0) return Status::error(Code::Io, "Dosya açılamadı: " + system_reason(e), shown);
  return Status::error(Code::NotOurs, "Dosya bu programın dosyası değil", shown);
}

Status no_permission(const std::string& path, const std::string& shown) {
  std::error_code ec;
  // A bare name such as a.tps has no parent part; made absolute first, it yields the working
  // directory.
  std::string folder = std::filesystem::absolute(path, ec).parent_path().string();
  if (ec || folder.empty()) folder = '.';
  return Status::error(Code::Io,
                       "Dosyayı okuma izni yok: bu kullanıcı \"" + folder +
                           "\" dizinindeki dosyayı (ya da dizinin kendisini) okuyamıyor. Dosya bozuk değil; dosyanın "
                           "ve dizinin izinlerini düzeltin ya da dosyayı okuyabilen kullanıcıyla açın",
                       shown);
}

Status side_files_plain(const std::string& path, const std::string& shown) {
  for (const char* suffix : {"-wal", "-shm"}) {
    const std::string side = path + suffix;
    struct stat st {};
    // lstat looks at the name itself, where stat would follow a link and report the plain file at
    // its end. A side file that does not exist passes.
    if (::lstat(side.c_str(), &st) != 0 || S_ISREG(st.st_mode)) continue;
    const char* what = S_ISLNK(st.st_mode)   ? "bir sembolik bağlantı"
                       : S_ISDIR(st.st_mode) ? "bir dizin"
                                             : "olağan bir dosya değil";
    return Status::error(Code::Io,
                         "Dosya açılmadı: yanındaki \"" + std::filesystem::path(side).filename().string() + "\" " +
                             what +
                             "; program dosyanın yan dosyalarını başka bir yere yazmaz ve oradan okumaz. Bu adı "
                             "kaldırın ya da taşıyın, dosya ondan sonra açılır",
                         shown);
  }
  return Status::ok();
}

void remove_old_seal(const std::string& path) { std::remove((path + "-checked").c_str()); }

}  // namespace file_internals

// Checks that an open database is a file of this kind, touching nothing.
Status IndexedFile::Impl::verify() {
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
  // Preparing fails when the table or a column is missing, as in another program's database, hence
  // NotOurs and not a read error.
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
  const int ours = env.layout_version;
  if (v > ours)
    return err(Code::NotOurs, "Dosya bu programdan yeni bir kayıt düzeninde: dosyanın düzeni sürüm " +
                                  std::to_string(v) + ", bu programınki sürüm " + std::to_string(ours) +
                                  ". Dosyayı yeni sürüm program açabilir");
  // A reader cannot bring a file up to date, so one older than kEarliestReadAsIs is refused here.
  // A writer passes with the same file, because open() calls upgrade() after this check.
  if (read_only && v < kEarliestReadAsIs)
    return err(Code::NotOurs, "Dosya eski bir kayıt düzeninde: dosyanın düzeni sürüm " + std::to_string(v) +
                                  ", bu programınki sürüm " + std::to_string(ours) +
                                  ". Dosyayı önce bir kez yazmak için açın");
  // Set only once every refusal is behind: get() and set() encode their search keys in key_form,
  // and a wrong one would miss records that are there.
  version = v;
  key_form = key_form_of(v);
  return Status::ok();
}

// What an open checks besides verify(): nothing that grows with the file.
// Each record is checked when it is read (check_row), so a damaged record
// is never handed on; the structure of the whole file, every record and
// every key are checked by check_whole.
Status IndexedFile::Impl::check_pages() {
  if (env.after_check) env.after_check(path);
  return Status::ok();
}

Status IndexedFile::Impl::check_all_pages() {
  Stmt st;
  // The argument 1 ends SQLite's check at the first problem, which is enough to tell "ok" from
  // anything else.
  if (sqlite3_prepare_v2(db, "PRAGMA integrity_check(1)", -1, &st.s, nullptr) != SQLITE_OK)
    return db_err("Dosya okunamadı");
  if (sqlite3_step(st.s) != SQLITE_ROW) return db_err("Dosya okunamadı");
  const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st.s, 0));
  // A check that ran out of memory says so in its answer: that is no damage.
  if (t && std::string_view(t).find("out of memory") != std::string_view::npos)
    return err(Code::Io, "Bellek yetersiz: dosya denetlenemedi");
  if (!t || std::string_view(t) != "ok") return err(Code::NotOurs, "Dosya bu programın dosyası değil ya da bozuk");
  return Status::ok();
}

Status check_whole(IndexedFile& file, WholeCheck& out, const std::function<void(const Status&)>& damaged) {
  out = {};
  if (!file.is_open()) return Status::error(Code::NotOpen, "Dosya açık değil", file.shown_name());
  IndexedFile::Impl& m = *file.impl_;
  // A walk under way is ended before the check; the next next() starts a new one from the position
  // kept.
  m.stop_walk();
  out.structure = m.check_all_pages();
  // A Status is true when ok, so each "if (first)" below stores a failure only while none is held.
  // With a sound structure and the 3rd and 7th records damaged, both are counted and handed on,
  // and the 3rd's refusal is returned.
  Status first = out.structure;
  // The records in the file's own order, each checked as a read checks it;
  // a structure too broken to be read through ends the pass.
  {
    Stmt all;
    if (Status s = m.prepare(all, "SELECT seq" + m.check_columns() + " FROM " + kRecordsTable); !s) return s;
    int rc;
    while ((rc = sqlite3_step(all.s)) == SQLITE_ROW) {
      ++out.records;
      if (Status s = m.check_row(all.s); !s) {
        ++out.damaged;
        if (damaged) damaged(s);
        if (first) first = s;
      }
    }
    // The pass broke off before the last row: out.records then counts only the rows reached.
    if (rc != SQLITE_DONE) {
      const Status s = m.db_err("Dosyanın kayıtları okunamadı");
      if (first) first = s;
    }
  }
  if (file.kind().journaled) {
    // Journals begin with version 2, so an older file is marked not_yet and its result stays as
    // the earlier steps left it.
    if (m.version < 2) {
      out.chain.not_yet = true;
    } else if (Status s = check_chain(m, out.chain); !s && first) {
      first = s;
    }
  }
  return first;
}

}  // namespace burs::store
