#include "store/text_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace burs::store {

namespace {
Status io_error(const std::string& name, const char* what) {
  return Status::error(errno == ENOENT ? Code::FileNotFound : Code::Io, std::string(what) + ": " + std::strerror(errno),
                       name);
}
}  // namespace

TextWriter::~TextWriter() { (void)close(); }

Status TextWriter::create() {
  if (f_) return Status::error(Code::AlreadyOpen, "Dosya zaten açık", name_);
  // A new file is readable by its owner only: it holds applicants' data.
  const int fd = ::open(name_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return io_error(name_, "Dosya yaratılamadı");
  if (::close(fd) != 0) return io_error(name_, "Dosya yaratılamadı");
  return Status::ok();
}

Status TextWriter::open() {
  if (f_) return Status::error(Code::AlreadyOpen, "Dosya zaten açık", name_);
  // "r+" fails on a missing file, as open must; then append at the end.
  f_ = std::fopen(name_.c_str(), "r+b");
  if (!f_) return io_error(name_, "Dosya açılamadı");
  if (std::fseek(f_, 0, SEEK_END) != 0) {
    Status s = io_error(name_, "Dosya açılamadı");
    std::fclose(f_);
    f_ = nullptr;
    return s;
  }
  return Status::ok();
}

Status TextWriter::append(std::string_view line) {
  if (!f_) return Status::error(Code::NotOpen, "Dosya açık değil", name_);
  if (std::fwrite(line.data(), 1, line.size(), f_) != line.size() || std::fwrite("\r\n", 1, 2, f_) != 2)
    return io_error(name_, "Dosyaya yazılamadı");
  return Status::ok();
}

Status TextWriter::close() {
  if (!f_) return Status::ok();
  // The last buffer reaches the disk here: a failure of the flush, the sync
  // or the close is a failed write.
  int rc = std::fflush(f_);
  int err = errno;
  // Devices that cannot be synced (EINVAL) have nothing more to write.
  if (rc == 0 && ::fsync(::fileno(f_)) != 0 && errno != EINVAL) {
    rc = -1;
    err = errno;
  }
  if (std::fclose(f_) != 0 && rc == 0) {
    rc = -1;
    err = errno;
  }
  f_ = nullptr;
  if (rc != 0) {
    errno = err;
    return io_error(name_, "Dosyaya yazılamadı");
  }
  return Status::ok();
}

}  // namespace burs::store
