#include "store/replacement.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace burs::store {

namespace {

Status io_error(const std::string& file, const char* what, int err) {
  return Status::error(Code::Io, std::string(what) + ": " + std::strerror(err), file);
}

std::string directory_of(const std::string& name) {
  const std::filesystem::path dir = std::filesystem::path(name).parent_path();
  return dir.empty() ? "." : dir.string();
}

}  // namespace

int create_private_file(const std::string& name) {
  return ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
}

void sync_directory_of(const std::string& name) {
  const int fd = ::open(directory_of(name).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

Replacement::Replacement(std::string final_name) : final_(std::move(final_name)) {
  // Only a file can be replaced by a file: said now, before any work.
  std::error_code ec;
  const auto st = std::filesystem::status(final_, ec);
  if (std::filesystem::exists(st) && !std::filesystem::is_regular_file(st)) {
    status_ = Status::error(Code::Io, "Dosya yaratılamadı: bu adda dosya olmayan bir şey var", final_);
    return;
  }
  // The temporary name starts with a dot so that listings of the directory
  // pass over it, and ends in random letters so that runs never meet.
  const std::filesystem::path p(final_);
  std::string pattern = (p.parent_path() / ("." + p.filename().string() + ".XXXXXX")).string();
  const int fd = ::mkstemp(pattern.data());  // mode 0600
  if (fd < 0) {
    status_ = io_error(final_, "Geçici dosya yaratılamadı", errno);
    return;
  }
  ::close(fd);
  temp_ = std::move(pattern);
}

Replacement::~Replacement() { discard(); }

void Replacement::discard() {
  if (committed_ || temp_.empty()) return;
  std::remove(temp_.c_str());
  temp_.clear();
}

Status Replacement::sync_temp() {
  if (!status_) return status_;
  if (temp_.empty()) return Status::error(Code::Io, "Geçici dosya yok", final_);
  const int fd = ::open(temp_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return io_error(final_, "Dosya yazılamadı", errno);
  const int synced = ::fsync(fd);
  const int sync_err = errno;
  ::close(fd);
  if (synced != 0) return io_error(final_, "Dosya diske yazılamadı", sync_err);
  return Status::ok();
}

Status Replacement::commit() {
  if (auto s = sync_temp(); !s) return s;
  if (std::rename(temp_.c_str(), final_.c_str()) != 0) return io_error(final_, "Dosya yerine konamadı", errno);
  committed_ = true;
  sync_directory_of(final_);
  return Status::ok();
}

Status Replacement::commit_new() {
  if (auto s = sync_temp(); !s) return s;
  // A hard link is made only when the name is free; then the temporary name
  // goes. File systems without links take a rename that replaces nothing.
  if (::link(temp_.c_str(), final_.c_str()) == 0) {
    std::remove(temp_.c_str());
  } else if (errno == EEXIST) {
    return Status::error(Code::DuplicateKey, "Dosya başka bir program tarafından yaratıldı", final_);
  } else if (::renameat2(AT_FDCWD, temp_.c_str(), AT_FDCWD, final_.c_str(), RENAME_NOREPLACE) != 0) {
    if (errno == EEXIST)
      return Status::error(Code::DuplicateKey, "Dosya başka bir program tarafından yaratıldı", final_);
    return io_error(final_, "Dosya yerine konamadı", errno);
  }
  committed_ = true;
  temp_.clear();
  sync_directory_of(final_);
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
