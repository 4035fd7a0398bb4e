#include "store/replacement.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <set>
#include <utility>

namespace burs::store {

namespace {

Status io_error(const std::string& file, const char* what, int err) {
  return Status::error(Code::Io, std::string(what) + ": " + system_reason(err), file);
}

// The files the program holds open, by device and inode.
std::mutex held_mutex;
std::multiset<std::pair<unsigned long long, unsigned long long>>& held_files() {
  static std::multiset<std::pair<unsigned long long, unsigned long long>> held;
  return held;
}

bool is_held(const struct stat& st) {
  const std::lock_guard<std::mutex> lock(held_mutex);
  return held_files().count({static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino)}) >
         0;
}

enum class Found { Nothing, Database, Store };

// What the regular file `name` is, by its first bytes: an SQLite database,
// and among those a store of the program (its application id).
Found database_kind(const std::string& name) {
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
  if (fd < 0) return Found::Nothing;
  unsigned char head[72] = {};
  const ssize_t n = ::read(fd, head, sizeof head);
  ::close(fd);
  if (n < 16 || std::memcmp(head, "SQLite format 3\0", 16) != 0) return Found::Nothing;
  const unsigned long id =
      n >= 72 ? (static_cast<unsigned long>(head[68]) << 24 | head[69] << 16 | head[70] << 8 | head[71]) : 0;
  return id == 0x42525331ul ? Found::Store : Found::Database;
}

Status refused(const std::string& name, const char* why) {
  return Status::error(Code::Io, std::string("Dosya yazılmadı: ") + why, name);
}

}  // namespace

HeldFile::HeldFile(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return;
  dev_ = static_cast<unsigned long long>(st.st_dev);
  ino_ = static_cast<unsigned long long>(st.st_ino);
  const std::lock_guard<std::mutex> lock(held_mutex);
  held_files().insert({dev_, ino_});
  held_ = true;
}

HeldFile::~HeldFile() {
  if (!held_) return;
  const std::lock_guard<std::mutex> lock(held_mutex);
  const auto it = held_files().find({dev_, ino_});
  if (it != held_files().end()) held_files().erase(it);
}

Status output_may_go_to(const std::string& name) {
  struct stat st {};
  // A link at the name is replaced, never followed: what it points to is
  // not touched, so only a file under the name itself counts.
  if (::lstat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
    if (is_held(st)) return refused(name, "bu dosya programda açık");
    switch (database_kind(name)) {
      case Found::Store:
        return refused(name, "bu adda bir sonuç ya da sıralama dosyası var");
      case Found::Database:
        return refused(name, "bu adda bir veritabanı dosyası var");
      case Found::Nothing:
        break;
    }
  }
  // A side file of a store, there or not yet: the store would take it for
  // its own journal or seal.
  for (const std::string_view suffix : {"-wal", "-shm", "-checked", "-journal"}) {
    if (name.size() <= suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) continue;
    const std::string of = name.substr(0, name.size() - suffix.size());
    struct stat base {};
    if (::stat(of.c_str(), &base) != 0 || !S_ISREG(base.st_mode)) continue;
    if (is_held(base) || database_kind(of) != Found::Nothing)
      return refused(name, "bu ad bir sonuç ya da sıralama dosyasının yan dosyası");
  }
  return Status::ok();
}

ScratchDir::ScratchDir(const std::string& final_name) {
  std::string pattern = files::temp_pattern(final_name);
  if (::mkdtemp(pattern.data()) != nullptr) path_ = std::move(pattern);  // mode 0700
}

ScratchDir::~ScratchDir() {
  if (path_.empty()) return;
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

int create_private_file(const std::string& name) {
  return ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
}

Status write_whole_file(const std::string& path, std::string_view bytes, const char* what, const std::string& shown) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return io_error(shown, what, errno);
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int err = n < 0 ? errno : EIO;
      ::close(fd);
      return io_error(shown, what, err);
    }
    done += static_cast<std::size_t>(n);
  }
  if (::close(fd) != 0) return io_error(shown, what, errno);
  return Status::ok();
}

Replacement::Replacement(std::string final_name, bool store_file)
    : final_(std::move(final_name)), store_file_(store_file) {
  // Only a file can be replaced by a file: said now, before any work.
  std::error_code ec;
  const auto st = std::filesystem::status(final_, ec);
  if (std::filesystem::exists(st) && !std::filesystem::is_regular_file(st)) {
    status_ = Status::error(Code::Io, "Dosya yaratılamadı: bu adda dosya olmayan bir şey var", final_);
    return;
  }
  if (!store_file_) {
    if (Status s = output_may_go_to(final_); !s) {
      status_ = s;
      return;
    }
  }
  file_ = std::make_unique<files::NewFile>(final_);
  // The temporary file is the program's own affair: the user is told of the
  // file they asked for.
  if (file_->error() != 0) status_ = io_error(final_, "Dosya yaratılamadı", file_->error());
}

Replacement::~Replacement() = default;

const std::string& Replacement::temp_name() const {
  static const std::string none;
  return file_ ? file_->temp_name() : none;
}

void Replacement::discard() {
  if (file_) file_->discard();
}

Status Replacement::sync_temp() {
  if (!status_) return status_;
  if (!file_ || file_->temp_name().empty()) return Status::error(Code::Io, "Dosya yaratılamadı", final_);
  // The name is looked at again just before the move: a store may have
  // taken it meanwhile.
  if (!store_file_) {
    if (Status s = output_may_go_to(final_); !s) return s;
  }
  bool opened = false;
  if (const int err = file_->sync(opened); err != 0)
    return io_error(final_, opened ? "Dosya diske yazılamadı" : "Dosya yazılamadı", err);
  return Status::ok();
}

Status Replacement::commit() {
  if (auto s = sync_temp(); !s) return s;
  if (const int err = file_->replace(); err != 0) return io_error(final_, "Dosya yerine konamadı", err);
  return Status::ok();
}

Status Replacement::commit_new() {
  if (auto s = sync_temp(); !s) return s;
  if (const int err = file_->replace_nothing(); err == EEXIST) {
    return Status::error(Code::DuplicateKey, "Dosya başka bir program tarafından yaratıldı", final_);
  } else if (err != 0) {
    return io_error(final_, "Dosya yerine konamadı", err);
  }
  return Status::ok();
}

std::string stamped_file_name(std::string_view stem, const LocalTime& t, int copy, std::string_view ext) {
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, " %04d-%02d-%02d %02d-%02d-%02d", t.year, t.month, t.day, t.hour, t.minute,
                t.second);
  std::string name = std::string(stem) + stamp;
  if (copy > 1) name += " (" + std::to_string(copy) + ")";
  return name.append(ext);
}

std::string in_dir(const std::string& dir, const std::string& name) {
  return dir.empty() ? name : (std::filesystem::path(dir) / name).string();
}

Status save_under_first_free_name(const std::string& dir, const std::function<std::string(int copy)>& name_of,
                                  std::string& written, const std::function<Status(const std::string&)>& save_new) {
  for (int copy = 1; copy <= 9999; ++copy) {
    const std::string name = in_dir(dir, name_of(copy));
    std::error_code ec;
    const auto type = std::filesystem::symlink_status(name, ec).type();
    if (type != std::filesystem::file_type::not_found && type != std::filesystem::file_type::none) continue;
    Status s = save_new(name);
    if (s.is(Code::DuplicateKey)) continue;  // made by someone else meanwhile
    if (s) written = name;
    return s;
  }
  return Status::error(Code::Io, "Dosyaya yeni bir ad bulunamadı", in_dir(dir, name_of(1)));
}

}  // namespace burs::store
