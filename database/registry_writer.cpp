#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "database/registry.h"
#include "database/registry_file.h"
#include "database/utf16.h"
#include "files/modes.h"
#include "files/new_file.h"
#include "records/cp1254.h"
#include "records/fields.h"

namespace burs::database {

using namespace detail;

namespace {

std::string escape(std::string_view s) {
  std::string out;
  for (char c : s) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out;
}
Status write_whole_file(const std::string& file, const std::string& bytes, bool existed) {
  namespace fs = std::filesystem;
  const fs::path path(file);
  // The folders made for it are their owner's alone, whatever the umask:
  // a folder that others may write lets them put their own setting there.
  if (path.has_parent_path()) {
    if (const int e = files::make_private_directories(path.parent_path().string()); e != 0)
      return Status::error(
          Code::Io, "Klasör oluşturulamadı: " + path.parent_path().string() + " (" + files::system_reason(e) + ")",
          file);
  }
  mode_t mode = S_IRUSR | S_IWUSR;
  struct stat st {};
  if (existed && ::stat(file.c_str(), &st) == 0) mode = st.st_mode & 07777;

  const auto failed = [&](int err) {
    return Status::error(Code::Io, "Kayıt dosyası yazılamadı: " + file + " (" + std::strerror(err) + ")", file);
  };
  files::NewFile out(file);
  if (out.error() != 0) return failed(out.error());
  const int fd = ::open(out.temp_name().c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (fd < 0) return failed(errno);
  bool ok = ::fchmod(fd, mode) == 0;
  std::size_t done = 0;
  while (ok && done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += static_cast<std::size_t>(n);
  }
  const int err = errno;
  ok = (::close(fd) == 0) && ok;
  if (!ok) return failed(err);
  bool opened = false;
  if (const int e = out.sync(opened); e != 0) return failed(e);
  if (const int e = out.replace(); e != 0) return failed(e);
  return Status::ok();
}

}  // namespace

Status write_reg_file_value(const std::string& file, std::string_view key, std::string_view name,
                            std::string_view text) {
  RegFile reg;
  std::string bytes;
  std::error_code ec;
  const bool existed = std::filesystem::exists(file, ec);
  if (existed) {
    if (const Status s = read_file_bytes(file, bytes); !s) return Status::error(s.code(), s.text() + ": " + file, file);
    if (bytes.empty()) {
      reg.lines = {std::string(kHeader5)};
    } else if (!parse_reg(bytes, reg)) {
      return Status::error(Code::NotOurs, "Bu dosya bir kayıt defteri dosyası değil; dokunulmadı: " + file, file);
    }
  } else {
    reg.lines = {std::string(kHeader5)};
  }

  std::string key_path(key);
  while (!key_path.empty() && key_path.back() == '\\') key_path.pop_back();
  const std::string wanted = normal_key(key_path);
  const std::string value_line = "\"" + escape(name) + "\"=\"" + escape(text) + "\"";

  // The last section of the key that no later deletion undoes.
  const std::vector<Logical> logical = logical_lines(reg.lines);
  constexpr std::size_t kNoSection = static_cast<std::size_t>(-1);
  std::size_t section = kNoSection;
  for (std::size_t i = 0; i < logical.size(); ++i) {
    if (!is_section(logical[i].text)) continue;
    bool deletion = false;
    const auto k = section_key(logical[i].text, deletion);
    if (!k) continue;
    if (!deletion && *k == wanted) section = i;
    if (deletion && key_deleted_by(wanted, *k)) section = kNoSection;
  }

  // The lines written, each with the line of the file it keeps (none for a
  // new line).
  constexpr std::size_t kNew = static_cast<std::size_t>(-1);
  std::vector<std::string> out;
  std::vector<std::size_t> kept_from;
  auto keep = [&](std::size_t p) {
    out.push_back(reg.lines[p]);
    kept_from.push_back(p);
  };
  auto add_new = [&](std::string line) {
    out.push_back(std::move(line));
    kept_from.push_back(kNew);
  };
  if (section != kNoSection) {
    std::size_t end = section + 1;
    while (end < logical.size() && !is_section(logical[end].text)) ++end;
    // The new line goes where the old one was, else after the section's last line.
    std::size_t insert_after = section;
    bool replaced = false;
    std::vector<bool> drop(logical.size(), false);
    for (std::size_t i = section + 1; i < end; ++i) {
      ValueLine v;
      if (parse_value_line(logical[i].text, reg.form, v) && iequal(v.name, name)) {
        drop[i] = true;
        insert_after = i;
        replaced = true;
      }
    }
    if (!replaced) {
      for (std::size_t i = section + 1; i < end; ++i) {
        if (!trim(logical[i].text).empty()) insert_after = i;
      }
    }
    // A line before the new one that ends in a backslash with nothing to
    // continue would take the new line as its continuation: a blank line
    // between them keeps the new value a line of its own.
    std::optional<std::size_t> last_kept;
    for (std::size_t i = 0; i < logical.size(); ++i) {
      if (!drop[i]) {
        for (std::size_t p = logical[i].first; p <= logical[i].last; ++p) keep(p);
        last_kept = i;
      }
      if (i == insert_after) {
        if (last_kept && !is_section(logical[*last_kept].text) && !is_comment(logical[*last_kept].text) &&
            continues(reg.lines[logical[*last_kept].last])) {
          add_new({});
        }
        add_new(value_line);
      }
    }
  } else {
    for (std::size_t p = 0; p < reg.lines.size(); ++p) keep(p);
    add_new({});
    add_new("[" + std::string(kRoot) + "\\" + key_path + "]");
    add_new(value_line);
  }

  std::string encoded;
  if (!reg.raw.empty() || reg.form == Form::Ansi) {
    // Kept lines as they were; new ones in the file's own encoding.
    if (reg.utf8_mark) encoded = "\xEF\xBB\xBF";
    for (std::size_t i = 0; i < out.size(); ++i) {
      if (kept_from[i] != kNew && kept_from[i] < reg.raw.size()) {
        encoded += reg.raw[kept_from[i]];
      } else {
        encoded += reg.utf8_mark ? out[i] : from_utf8(out[i]);
      }
      encoded += "\r\n";
    }
    encoded += "\r\n";
  } else {
    std::string joined;
    for (const std::string& line : out) joined += line + "\r\n";
    joined += "\r\n";
    encoded = "\xFF\xFE";
    for (char16_t c : utf8_to_utf16(joined)) {
      encoded += static_cast<char>(c & 0xFF);
      encoded += static_cast<char>(c >> 8);
    }
  }
  return write_whole_file(file, encoded, existed);
}

}  // namespace burs::database
