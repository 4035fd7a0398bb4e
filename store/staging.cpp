#include "store/staging.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "store/indexed_file_impl.h"

namespace burs::store {

namespace file_internals {

Status sync_file(const std::string& path, const std::string& shown) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Status::error(Code::Io, "Dosya diske yazılamadı: " + system_reason(errno), shown);
  const int rc = ::fsync(fd);
  const int e = errno;
  ::close(fd);
  if (rc != 0) return Status::error(Code::Io, "Dosya diske yazılamadı: " + system_reason(e), shown);
  return Status::ok();
}

void remove_side_files(const std::string& path) {
  std::error_code ec;
  for (const char* suffix : {"-wal", "-shm", "-checked"}) std::filesystem::remove(path + suffix, ec);
}

}  // namespace file_internals

namespace {

// Whether a file of `kind` may be put at `name`: nothing is there, or a file
// of this kind that no other program holds.
Status replaceable(const FileKind& kind, const Environment& env, const std::string& name) {
  std::error_code ec;
  if (!std::filesystem::exists(name, ec) && !std::filesystem::is_symlink(name, ec)) return Status::ok();
  IndexedFile earlier(kind, env);
  earlier.set_name(name);
  return earlier.open();
}

}  // namespace

Status IndexedFile::create_staged() {
  if (is_open()) return Status::error(Code::AlreadyOpen, "Dosya zaten açık", file_name());
  discard_staged();
  const std::string final_name = file_name();
  // Said now rather than after the work: a file that may not be replaced.
  if (Status s = replaceable(kind_, env_, final_name); !s) return s;
  std::string temp;
  {
    // A fresh name beside the file; create() makes the file itself.
    Replacement reserved(final_name, true);
    if (!reserved.status()) return reserved.status();
    temp = reserved.temp_name();
  }
  name_ = temp;
  if (Status s = create(); !s) {
    name_ = final_name;
    return Status::error(s.code(), s.text(), final_name);
  }
  staged_final_ = final_name;
  return Status::ok();
}

Status IndexedFile::publish() {
  if (!staged()) return Status::error(Code::Io, "Yerine konacak dosya yok", file_name());
  close();
  const std::string temp = name_;
  const std::string final_name = staged_final_;
  // The file is complete only when none of its writes was lost and its
  // journal has gone into it at the close.
  std::error_code ec;
  if (staged_lost_ || std::filesystem::exists(temp + "-wal", ec)) {
    discard_staged();
    return Status::error(Code::Io, "Dosyaya yazılamadı: yeni dosyaya yazılanlar geri alındı", final_name);
  }
  if (Status s = sync_file(temp, final_name); !s) {
    discard_staged();
    return s;
  }
  if (Status s = replaceable(kind_, env_, final_name); !s) {
    discard_staged();
    return s;
  }
  remove_side_files(final_name);
  if (std::rename(temp.c_str(), final_name.c_str()) != 0) {
    const Status s = Status::error(Code::Io, "Dosya yerine konamadı: " + system_reason(errno), final_name);
    discard_staged();
    return s;
  }
  sync_directory_of(final_name);
  name_ = final_name;
  staged_final_.clear();
  return Status::ok();
}

void IndexedFile::discard_staged() {
  if (!staged()) return;
  close();
  staged_lost_ = false;
  std::error_code ec;
  std::filesystem::remove(name_, ec);
  remove_side_files(name_);
  name_ = staged_final_;
  staged_final_.clear();
}

}  // namespace burs::store
