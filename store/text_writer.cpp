#include "store/text_writer.h"

#include "store/replacement.h"

#include "files/modes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace burs::store {

namespace {
Status io_error(const std::string& name, const char* what) {
  const int err = errno;
  if (err == ELOOP) return Status::error(Code::Io, std::string(what) + ": ad bir bağlantı; bağlantı izlenmez", name);
  return Status::error(err == ENOENT ? Code::FileNotFound : Code::Io, std::string(what) + ": " + system_reason(err),
                       name);
}

// The file holds applicants' data: readable by its owner only, whoever
// made it so far; in a folder set up for a group, by that group too. A
// new file gets exactly that mode; a file found there loses what is more.
bool make_private(int fd, const std::string& name, bool created) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return false;
  if (!S_ISREG(st.st_mode)) return true;
  const mode_t wanted = files::new_file_mode(name);
  if (created && st.st_uid == ::geteuid()) return files::set_new_file_mode(fd, name) == 0;
  if ((st.st_mode & 0777 & ~wanted) == 0) return true;
  return ::fchmod(fd, st.st_mode & (07000 | wanted)) == 0;
}
}  // namespace

TextWriter::~TextWriter() { (void)close(); }

Status TextWriter::create() {
  if (f_) return Status::error(Code::AlreadyOpen, "Dosya zaten açık", name_);
  if (Status s = output_may_go_to(name_); !s) return s;
  // A new file is readable by its owner only: it holds applicants' data. A
  // link is never followed into a file elsewhere.
  std::error_code ec;
  const bool existed = std::filesystem::exists(std::filesystem::symlink_status(name_, ec));
  const int fd = ::open(name_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return io_error(name_, "Dosya yaratılamadı");
  if (!make_private(fd, name_, !existed)) {
    Status s = io_error(name_, "Dosyanın izinleri yalnız sahibine indirilemedi");
    ::close(fd);
    return s;
  }
  if (::close(fd) != 0) return io_error(name_, "Dosya yaratılamadı");
  return Status::ok();
}

Status TextWriter::open() {
  if (f_) return Status::error(Code::AlreadyOpen, "Dosya zaten açık", name_);
  if (Status s = output_may_go_to(name_); !s) return s;
  // Without O_CREAT it fails on a missing file, as open must; then it
  // appends at the end. A link is never followed: the lines would go to a
  // file elsewhere, with that file's permissions.
  const int fd = ::open(name_.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return io_error(name_, "Dosya açılamadı");
  if (!make_private(fd, name_, false)) {
    Status s = io_error(name_, "Dosyanın izinleri yalnız sahibine indirilemedi");
    ::close(fd);
    return s;
  }
  f_ = ::fdopen(fd, "r+b");
  if (!f_) {
    Status s = io_error(name_, "Dosya açılamadı");
    ::close(fd);
    return s;
  }
  Status s = std::fseek(f_, 0, SEEK_END) == 0 ? start_on_whole_line() : io_error(name_, "Dosya açılamadı");
  if (!s) {
    std::fclose(f_);
    f_ = nullptr;
    return s;
  }
  held_ = std::make_unique<HeldFile>(name_);
  return Status::ok();
}

Status TextWriter::start_on_whole_line() {
  // The longest tail taken for a cut line: far above the widest line the
  // program writes (a text listing's 140 characters, an export's record).
  constexpr long kMostCut = 4096;
  const int fd = ::fileno(f_);
  struct stat st {};
  if (::fstat(fd, &st) != 0) return io_error(name_, "Dosya açılamadı");
  const off_t size = st.st_size;
  if (size == 0) return Status::ok();
  // The tail after the last LF, read backwards up to kMostCut + 1 bytes.
  const off_t look = std::min<off_t>(size, kMostCut + 1);
  std::string tail(static_cast<std::size_t>(look), '\0');
  if (::pread(fd, tail.data(), tail.size(), size - look) != static_cast<ssize_t>(look))
    return io_error(name_, "Dosya okunamadı");
  if (tail.back() == '\n') return Status::ok();
  const std::size_t lf = tail.rfind('\n');
  const off_t cut_at = lf == std::string::npos ? size - look : size - look + static_cast<off_t>(lf) + 1;
  const bool found_start = lf != std::string::npos || look == size;
  const char* ending = nullptr;
  if (tail.back() == '\r') {
    ending = "\n";  // a whole line but for its LF
  } else if (!found_start) {
    ending = "\r\n";  // no line of this program's: ended, never removed
  } else {
    // A cut record would read as a short, wrong one: it goes, and the run
    // writes its lines whole after the last whole line.
    if (::ftruncate(fd, cut_at) != 0) return io_error(name_, "Dosyanın kesik son satırı silinemedi");
    if (std::fseek(f_, 0, SEEK_END) != 0) return io_error(name_, "Dosya açılamadı");
    return Status::ok();
  }
  if (std::fputs(ending, f_) < 0 || std::fflush(f_) != 0) return io_error(name_, "Dosyaya yazılamadı");
  return Status::ok();
}

Status TextWriter::append(std::string_view line) {
  if (!f_) return Status::error(Code::NotOpen, "Dosya açık değil", name_);
  // A control character inside a line (a line break or a tab from an
  // applicant's text) would break the file's lines and columns: a blank
  // takes its place, so that every line is one record of its full width.
  line_.assign(line);
  for (char& c : line_) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7F) c = ' ';
  }
  if (std::fwrite(line_.data(), 1, line_.size(), f_) != line_.size() || std::fwrite("\r\n", 1, 2, f_) != 2)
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
  held_.reset();
  if (rc != 0) {
    errno = err;
    return io_error(name_, "Dosyaya yazılamadı");
  }
  return Status::ok();
}

}  // namespace burs::store
