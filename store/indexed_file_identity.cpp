#include "store/indexed_file_identity.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>

#include "files/modes.h"
#include "store/indexed_file_impl.h"
#include "store/staging.h"

namespace burs::store {

namespace {

bool same(const FileIdentity& a, const FileIdentity& b) {
  return a.known && b.known && a.dev == b.dev && a.ino == b.ino;
}

// "Sonuç dosyası" for the result file, "Dosya" for the others.
std::string noun_of(const FileKind& kind) {
  return std::string_view(kind.kind_name) == "SONUC" ? "Sonuç dosyası" : "Dosya";
}

}  // namespace

namespace file_internals {

FileIdentity identity_of(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return {};
  return {true, st.st_dev, st.st_ino};
}

std::string rescue_suffix(std::time_t t) {
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, ".kurtarilan-%Y%m%d-%H%M%S", &tm);
  return buf;
}

}  // namespace file_internals

void IndexedFile::Impl::note_identity() {
  std::error_code ec;
  full_path = std::filesystem::absolute(path, ec).string();
  if (ec) full_path = path;
  struct stat st {};
  if (lock_fd < 0 || ::fstat(lock_fd, &st) != 0) return;
  file_id = {true, st.st_dev, st.st_ino};
  // The open has read and written through the journal: both side files are
  // there, and stay the same files while the file is open.
  wal_id = identity_of(full_path + "-wal");
  shm_id = identity_of(full_path + "-shm");
}

Status IndexedFile::Impl::still_named() {
  if (!lost.is_ok()) {
    if (copy_pending && sqlite3_get_autocommit(db)) lost = err(Code::Io, lost.text() + keep_copy());
    return lost;
  }
  if (!file_id.known) return Status::ok();
  if (env.before_change) env.before_change(path);
  const std::string noun = noun_of(kind);
  struct stat st {};
  std::string text;
  if (::stat(full_path.c_str(), &st) == 0) {
    if (st.st_dev == file_id.dev && st.st_ino == file_id.ino) return Status::ok();
    text = noun +
           " program açıkken değiştirildi: adı artık başka bir dosyayı gösteriyor (yerine başka bir dosya kondu). "
           "Değişiklik yapılmadı, bundan sonrakiler de yapılmaz; yerine konan dosyaya ve yan dosyalarına "
           "dokunulmadı.";
  } else if (errno == ENOENT || errno == ENOTDIR) {
    text = noun +
           " program açıkken silindi ya da taşındı: adında artık dosya yok. Değişiklik yapılmadı, bundan "
           "sonrakiler de yapılmaz.";
  } else {
    // The name cannot be followed now (a folder's permission changed): the
    // change waits, the file is not given up.
    return err(Code::Io, noun + " yerinde mi denetlenemedi: " + system_reason(errno) + ". Değişiklik yapılmadı.");
  }

  // The journal's side files at the name are this file's own (the file
  // replaced or deleted without them): they go, so that no later open applies
  // them to another file. The connection keeps them open, and reads on
  // from them; SQLite's close is kept from removing whatever stands at their
  // names then.
  int persist = 1;
  sqlite3_file_control(db, "main", SQLITE_FCNTL_PERSIST_WAL, &persist);
  for (const auto& [suffix, id] : {std::pair{"-wal", wal_id}, std::pair{"-shm", shm_id}}) {
    const std::string side = full_path + suffix;
    if (same(identity_of(side), id)) ::unlink(side.c_str());
  }

  // What the open file holds, its journal with it, is kept beside the name:
  // now, or once a change under way has been undone.
  copy_pending = !whole;
  if (copy_pending && sqlite3_get_autocommit(db)) text += keep_copy();
  lost = err(Code::Io, text);
  return lost;
}

std::string IndexedFile::Impl::keep_copy() {
  copy_pending = false;
  const std::filesystem::path folder = std::filesystem::path(full_path).parent_path();
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec))
    return " Dosyanın dizini de yerinde olmadığı için açık dosyadaki kayıtlar başka bir ada kaydedilemedi.";
  // A name of its own: a second copy in the same second takes "-2".
  const std::time_t now = env.now();
  std::string suffix = rescue_suffix(now);
  for (int i = 2; i < 100 && (std::filesystem::exists(full_path + suffix, ec) ||
                              std::filesystem::is_symlink(full_path + suffix, ec));
       ++i)
    suffix = rescue_suffix(now) + "-" + std::to_string(i);
  if (const Status s = save_copy(full_path + suffix); !s)
    return " Açık dosyadaki kayıtlar kaydedilemedi: " + s.text() + ".";
  return " Açık dosyadaki kayıtlar \"" + shown + suffix + "\" adıyla kaydedildi.";
}

void IndexedFile::Impl::before_lost_close() {
  if (lost.is_ok() || !db) return;
  if (copy_pending && sqlite3_get_autocommit(db)) (void)keep_copy();
  int persist = 1;
  sqlite3_file_control(db, "main", SQLITE_FCNTL_PERSIST_WAL, &persist);
}

Status IndexedFile::Impl::save_copy(const std::string& to) {
  // A new name only, readable by the owner only (and the group in a folder
  // set up for one), as the program's files are.
  const int fd = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return Status::error(Code::Io, system_reason(errno), to);
  if (const int e = files::set_new_file_mode(fd, to); e != 0) {
    ::close(fd);
    ::unlink(to.c_str());
    return Status::error(Code::Io, system_reason(e), to);
  }
  ::close(fd);
  sqlite3* copy = nullptr;
  int rc = sqlite3_open_v2(to.c_str(), &copy, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc == SQLITE_OK) {
    sqlite3_backup* b = sqlite3_backup_init(copy, "main", db, "main");
    if (!b) {
      rc = sqlite3_errcode(copy);
    } else {
      rc = sqlite3_backup_step(b, -1);
      const int finished = sqlite3_backup_finish(b);
      rc = rc == SQLITE_DONE ? finished : rc;
    }
  }
  const int sys = copy ? sqlite3_system_errno(copy) : 0;
  const std::string what = copy ? sqlite3_errmsg(copy) : "";
  if (sqlite3_close_v2(copy) != SQLITE_OK && rc == SQLITE_OK) rc = SQLITE_IOERR;
  Status out;
  if (rc != SQLITE_OK) {
    out = Status::error(Code::Io, sys ? system_reason(sys) : what, to);
  } else {
    out = sync_file(to, to);
    if (out) sync_directory_of(to);
  }
  if (!out) {
    ::unlink(to.c_str());
    remove_side_files(to);
  }
  return out;
}

}  // namespace burs::store
