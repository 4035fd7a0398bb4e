#include "store/backup.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <string>

#include "store/file_check.h"
#include "store/indexed_file.h"
#include "store/indexed_file_impl.h"
#include "store/replacement.h"

namespace burs::store {

Status IndexedFile::copy_into(const std::string& path) {
  if (!is_open()) return Status::error(Code::NotOpen, "Dosya açık değil", shown_name());
  sqlite3* copy = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &copy, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
  // The copy is a new file that nobody reads before it is complete and
  // synced as a whole: it needs neither a journal of its own nor syncs.
  if (rc == SQLITE_OK)
    rc = sqlite3_exec(copy, "PRAGMA journal_mode=OFF;PRAGMA synchronous=OFF;", nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK) {
    // One step copies every page within the source's read transaction: one
    // state of the file, whatever a writer commits meanwhile.
    sqlite3_backup* b = sqlite3_backup_init(copy, "main", impl_->db, "main");
    if (!b) {
      rc = sqlite3_errcode(copy);
    } else {
      rc = sqlite3_backup_step(b, -1);
      const int finished = sqlite3_backup_finish(b);
      rc = rc == SQLITE_DONE ? finished : rc;
    }
  }
  // The source's pages say that it keeps a journal beside it (WAL); the
  // copy is made whole in its one file.
  if (rc == SQLITE_OK) rc = sqlite3_exec(copy, "PRAGMA journal_mode=DELETE;", nullptr, nullptr, nullptr);
  const int sys = copy ? sqlite3_system_errno(copy) : 0;
  const std::string what = copy ? sqlite3_errmsg(copy) : "veritabanı açılamadı";
  if (sqlite3_close_v2(copy) != SQLITE_OK && rc == SQLITE_OK) rc = SQLITE_IOERR;
  if (rc == SQLITE_OK) return Status::ok();
  if ((rc & 0xFF) == SQLITE_BUSY || (rc & 0xFF) == SQLITE_LOCKED)
    return Status::error(Code::InUse, "Yedek yazılamadı: dosya başka bir program tarafından kullanılıyor",
                         shown_name());
  return Status::error(Code::Io, std::string("Yedek yazılamadı: ") + (sys ? system_reason(sys) : what), shown_name());
}

namespace {

Status refused(const std::string& target, const std::string& why) {
  return Status::error(Code::Io, "Yedek alınmadı: " + why, target);
}

bool same_file(const std::string& a, const std::string& b) {
  struct stat sa {
  }, sb{};
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// The copy under its temporary name, checked whole as the result file it
// must be: it opens as one, every page, record and key is sound, and it
// holds `results` results and a journal whose chain is `journal`.
Status check_copy(const std::string& temp, const std::string& target, long long results, const ChainState& journal,
                  const Environment& env, BackupCopied& copied) {
  IndexedFile copy(result_file_kind(), env);
  copy.set_name(temp);
  const auto failed = [&](const std::string& why) {
    return Status::error(Code::Io, "Yedek denetimden geçmedi (" + why + "); yedek yazılmadı", target);
  };
  if (Status s = copy.open_for_reading(); !s) return failed(s.text());
  WholeCheck found;
  if (Status s = check_whole(copy, found, {}); !s) return failed(s.text());
  copied.results = found.records;
  copied.journal = found.chain;
  if (copied.results != results)
    return failed(std::to_string(copied.results) + " sonuç var, dosyada " + std::to_string(results) + " vardı");
  if (copied.journal.entries != journal.entries || copied.journal.first_bad != journal.first_bad)
    return failed("değişiklik günlüğü dosyadakiyle aynı değil");
  return Status::ok();
}

}  // namespace

Status back_up_result_file(const std::string& source, const std::string& target, BackupCopied& copied,
                           const Environment& env) {
  copied = {};
  if (target.empty()) return refused(target, "yedeğin adı verilmedi");
  if (same_file(source, target)) return refused(target, "yedek sonuç dosyasının kendi yerine yazılmaz");
  // The side files, a file the program holds and any other store are
  // refused here with their reason.
  if (Status s = output_may_go_to(target); !s) return s;
  struct stat st {};
  if (::lstat(target.c_str(), &st) == 0)
    return Status::error(Code::DuplicateKey, "Yedek alınmadı: bu adda bir dosya var; yedek yalnız yeni bir ada yazılır",
                         target);

  IndexedFile from(result_file_kind(), env);
  from.set_name(source);
  // Reading keeps one state of the file from here on: what is counted is
  // what is copied.
  if (Status s = from.open_for_reading(); !s) return s;
  long long results = 0;
  ChainState journal;
  if (Status s = from.count(results); !s) return s;
  if (Status s = from.journal().check(journal); !s) return s;

  Replacement temp(target);
  if (!temp.status()) return temp.status();
  if (Status s = from.copy_into(temp.temp_name()); !s) return Status::error(s.code(), s.text(), target);
  from.close();
  if (Status s = check_copy(temp.temp_name(), target, results, journal, env, copied); !s) return s;
  if (Status s = temp.commit_new(); !s) {
    if (s.is(Code::DuplicateKey))
      return Status::error(Code::DuplicateKey, "Yedek alınmadı: bu adda bir dosya yaratıldı", target);
    return s;
  }
  return Status::ok();
}

std::string backup_file_name(const LocalTime& t, int copy) { return stamped_file_name("Sonuc yedek", t, copy, ".tps"); }

}  // namespace burs::store
