#include "store/text_writer.h"

#include <cerrno>
#include <cstring>

namespace burs::store {

namespace {
Status io_error(const std::string& name, const char* what) {
  return Status::error(errno == ENOENT ? Code::FileNotFound : Code::Io, std::string(what) + ": " + std::strerror(errno),
                       name);
}
}  // namespace

TextWriter::~TextWriter() { close(); }

Status TextWriter::create() {
  if (f_) return Status::error(Code::AlreadyOpen, "Dosya zaten açık", name_);
  std::FILE* f = std::fopen(name_.c_str(), "wb");
  if (!f) return io_error(name_, "Dosya yaratılamadı");
  if (std::fclose(f) != 0) return io_error(name_, "Dosya yaratılamadı");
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
  const int rc = std::fclose(f_);
  f_ = nullptr;
  if (rc != 0) return io_error(name_, "Dosya kapatılamadı");
  return Status::ok();
}

}  // namespace burs::store
