#include "files/new_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <utility>

#include "files/modes.h"
#include "files/stop_signal.h"

namespace burs::files {

namespace {

std::string directory_of(const std::string& name) {
  const std::filesystem::path dir = std::filesystem::path(name).parent_path();
  return dir.empty() ? "." : dir.string();
}

}  // namespace

std::string temp_pattern(const std::string& final_name) {
  const std::filesystem::path p(final_name);
  std::string base = p.filename().string();
  constexpr std::size_t kAdded = 8;  // "." and ".XXXXXX"
  if (base.size() + kAdded > NAME_MAX) {
    std::size_t keep = NAME_MAX > kAdded ? NAME_MAX - kAdded : 0;
    // Never in the middle of a UTF-8 character.
    while (keep > 0 && (static_cast<unsigned char>(base[keep]) & 0xC0) == 0x80) --keep;
    base.resize(keep);
  }
  std::string temp = ".";
  temp.append(base).append(".XXXXXX");
  return (p.parent_path() / temp).string();
}

void sync_directory_of(const std::string& name) {
  const int fd = ::open(directory_of(name).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

NewFile::NewFile(std::string final_name) : final_(std::move(final_name)) {
  // The folder's lock first, so that no removal of leftovers can come
  // between the file's creation and the lock.
  dir_lock_ = ::open(directory_of(final_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_lock_ >= 0) {
    while (::flock(dir_lock_, LOCK_SH) != 0 && errno == EINTR) {
    }
  }
  // The temporary name starts with a dot so that listings of the directory
  // pass over it, and ends in random letters so that runs never meet.
  std::string pattern = temp_pattern(final_);
  const int fd = ::mkstemp(pattern.data());  // mode 0600
  if (fd < 0) {
    error_ = errno;
    return;
  }
  // In a folder set up for a group the file is the group's too (0660).
  if (const int e = set_new_file_mode(fd, final_); e != 0) {
    ::close(fd);
    std::remove(pattern.c_str());
    error_ = e;
    return;
  }
  ::close(fd);
  temp_ = std::move(pattern);
}

NewFile::~NewFile() {
  discard();
  if (dir_lock_ >= 0) ::close(dir_lock_);
}

void NewFile::discard() {
  if (moved_ || temp_.empty()) return;
  std::remove(temp_.c_str());
  temp_.clear();
}

int NewFile::sync(bool& opened) const {
  opened = false;
  if (temp_.empty()) return error_ ? error_ : ENOENT;
  const int fd = ::open(temp_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  opened = true;
  const int synced = ::fsync(fd);
  const int sync_err = errno;
  ::close(fd);
  return synced != 0 ? sync_err : 0;
}

int NewFile::replace() {
  if (temp_.empty()) return error_ ? error_ : ENOENT;
  if (stop_signal() != 0) return EINTR;
  if (std::rename(temp_.c_str(), final_.c_str()) != 0) return errno;
  moved_ = true;
  sync_directory_of(final_);
  return 0;
}

int NewFile::replace_nothing() {
  if (temp_.empty()) return error_ ? error_ : ENOENT;
  if (stop_signal() != 0) return EINTR;
  // A hard link is made only when the name is free; then the temporary name
  // goes. File systems without links take a rename that replaces nothing.
  if (::link(temp_.c_str(), final_.c_str()) == 0) {
    std::remove(temp_.c_str());
  } else if (errno == EEXIST) {
    return EEXIST;
  } else if (::renameat2(AT_FDCWD, temp_.c_str(), AT_FDCWD, final_.c_str(), RENAME_NOREPLACE) != 0) {
    return errno;
  }
  moved_ = true;
  temp_.clear();
  sync_directory_of(final_);
  return 0;
}

namespace {

// ".NAME.XXXXXX" as mkstemp makes it from temp_pattern(), or a side file
// that SQLite keeps beside such a name while a new store is written there.
bool is_temp_name(std::string_view name) {
  for (const std::string_view side : {"-journal", "-wal", "-shm"}) {
    if (name.size() > side.size() && name.substr(name.size() - side.size()) == side) {
      name.remove_suffix(side.size());
      break;
    }
  }
  constexpr std::size_t kSuffix = 7;  // ".XXXXXX"
  if (name.size() < 1 + 1 + kSuffix || name[0] != '.') return false;
  if (name[name.size() - kSuffix] != '.') return false;
  for (std::size_t i = name.size() - kSuffix + 1; i < name.size(); ++i) {
    const char c = name[i];
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  }
  const std::string_view base = name.substr(1, name.size() - 1 - kSuffix);
  return base != "." && base != "..";
}

}  // namespace

int remove_leftover_temporaries(const std::string& dir) {
  const int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd < 0) return 0;
  // A writer at work here holds the folder's shared lock: then nothing is
  // touched now (the next start tidies up).
  if (::flock(dfd, LOCK_EX | LOCK_NB) != 0) {
    ::close(dfd);
    return 0;
  }
  const int list_fd = ::dup(dfd);
  DIR* d = list_fd >= 0 ? ::fdopendir(list_fd) : nullptr;
  if (!d) {
    if (list_fd >= 0) ::close(list_fd);
    ::close(dfd);
    return 0;
  }
  int removed = 0;
  const uid_t me = ::geteuid();
  while (const dirent* e = ::readdir(d)) {
    if (!is_temp_name(e->d_name)) continue;
    struct stat st {};
    if (::fstatat(dfd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (st.st_uid != me) continue;
    // A library's scratch folder (mkdtemp's, mode 0700) goes when empty.
    if (S_ISDIR(st.st_mode) && (st.st_mode & 07777) == 0700) {
      if (::unlinkat(dfd, e->d_name, AT_REMOVEDIR) == 0) ++removed;
      continue;
    }
    const mode_t mode = st.st_mode & 07777;
    if (!S_ISREG(st.st_mode) || (mode != 0600 && mode != 0660) || st.st_nlink != 1) continue;
    if (::unlinkat(dfd, e->d_name, 0) == 0) ++removed;
  }
  ::closedir(d);
  ::close(dfd);
  return removed;
}

std::string system_reason(int err) {
  const char* tr = nullptr;
  switch (err) {
    case EACCES:
    case EPERM:
      tr = "izin yok";
      break;
    case ENOSPC:
      tr = "diskte yer kalmadı";
      break;
    case EDQUOT:
      tr = "disk kotası doldu";
      break;
    case EROFS:
      tr = "dosya sistemi salt okunur";
      break;
    case ENOENT:
      tr = "dizin ya da dosya yok";
      break;
    case ENOTDIR:
      tr = "yolun bir parçası dizin değil";
      break;
    case ENAMETOOLONG:
      tr = "dosya adı çok uzun";
      break;
    case EIO:
      tr = "giriş/çıkış hatası";
      break;
    case EISDIR:
      tr = "bu adda bir dizin var";
      break;
    case ELOOP:
      tr = "ad bir bağlantı";
      break;
    case EXDEV:
      tr = "dosya başka bir dosya sisteminde";
      break;
    case EINTR:
      tr = "iş bir sinyalle durduruldu";
      break;
    case ENOMEM:
      tr = "bellek yetersiz";
      break;
    case EMFILE:
    case ENFILE:
      tr = "açık dosya sınırına ulaşıldı";
      break;
    case EFBIG:
      tr = "dosya boyutu sınırı aşıldı";
      break;
    default:
      tr = "sistem hatası";
      break;
  }
  return std::string(tr) + " (" + std::strerror(err) + ")";
}

}  // namespace burs::files
