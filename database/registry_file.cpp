#include "database/registry_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "database/registry.h"
#include "database/secret.h"
#include "database/utf16.h"
#include "files/modes.h"
#include "files/new_file.h"
#include "records/cp1254.h"
#include "records/fields.h"

namespace burs::database::detail {

using database::kRegistryFileLimit;

std::string ascii_lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

bool iequal(std::string_view a, std::string_view b) { return ascii_lower(a) == ascii_lower(b); }

std::string normal_key(std::string_view key) {
  std::string k = ascii_lower(key);
  while (!k.empty() && k.back() == '\\') k.pop_back();
  const std::string wow = "software\\wow6432node";
  if (k == wow) {
    k = "software";
  } else if (k.rfind(wow + "\\", 0) == 0) {
    k = "software" + k.substr(wow.size());
  }
  return k;
}

std::optional<std::string> section_key(std::string_view line, bool& deletion) {
  std::string_view s = trim(line);
  s.remove_prefix(1);
  if (!s.empty() && s.back() == ']') s.remove_suffix(1);
  deletion = !s.empty() && s.front() == '-';
  if (deletion) s.remove_prefix(1);
  const std::size_t slash = s.find('\\');
  const std::string_view root = s.substr(0, slash);
  if (!iequal(root, kRoot)) return std::nullopt;
  if (slash == std::string_view::npos) return std::string();
  return normal_key(s.substr(slash + 1));
}

bool is_section(std::string_view line) {
  line = trim(line);
  return !line.empty() && line.front() == '[';
}

bool is_comment(std::string_view line) {
  line = trim(line);
  return !line.empty() && line.front() == ';';
}

Status read_file_bytes(const std::string& file, std::string& bytes) {
  bytes.clear();
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    if (errno == ENOENT) return Status::error(Code::FileNotFound, "Kayıt dosyası yok", file);
    return Status::error(Code::Io, "Kayıt dosyası okunamıyor: " + files::system_reason(errno), file);
  }
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) return Status::error(Code::Io, "Kayıt dosyası okunamadı", file);
  if (!S_ISREG(st.st_mode))
    return Status::error(Code::NotOurs, "Kayıt dosyası okunmadı: düzenli bir dosya değil", file);
  // A setting that another account could have changed is not used: its
  // driver would be loaded into whoever runs the program, root too.
  if (const std::string why = files::untrusted_setting_reason(file, st); !why.empty())
    return Status::error(Code::NotOurs, "Kayıt dosyası okunmadı: " + why, file);
  const auto too_large = [&] {
    return Status::error(
        Code::NotOurs,
        "Kayıt dosyası okunmadı: " + std::to_string(kRegistryFileLimit / (1024 * 1024)) + " MB'tan büyük", file);
  };
  if (st.st_size > static_cast<off_t>(kRegistryFileLimit)) return too_large();
  bytes.resize(static_cast<std::size_t>(st.st_size) + 1);
  std::size_t got = 0;
  // One byte more than the file had: a file that grows meanwhile is refused.
  while (got < bytes.size()) {
    const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      wipe(bytes);
      return Status::error(Code::Io, "Kayıt dosyası okunamadı", file);
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
    if (got > kRegistryFileLimit) {
      wipe(bytes);
      return too_large();
    }
    if (got == bytes.size()) bytes.resize(std::min(bytes.size() * 2, kRegistryFileLimit + 1));
  }
  bytes.resize(got);
  return Status::ok();
}

bool read_bytes(const std::string& file, std::string& bytes) { return static_cast<bool>(read_file_bytes(file, bytes)); }

std::vector<std::string> split_lines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line);
    start = end + 1;
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

bool parse_reg(std::string_view bytes, RegFile& out) {
  std::string text;
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
      static_cast<unsigned char>(bytes[1]) == 0xFE) {
    std::u16string wide;
    wide.reserve(bytes.size() / 2);
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
      wide +=
          static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8));
    }
    text = utf16_to_utf8(wide);
    wipe(wide);
  } else if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") {
    text = std::string(bytes.substr(3));  // UTF-8 with a mark: not the editor's, but plain to read
    out.utf8_mark = true;
    out.raw = split_lines(text);
  } else {
    text = to_utf8(bytes);
    out.raw = split_lines(bytes);
  }
  out.lines = split_lines(text);
  wipe(text);
  // One byte per line end in either form: the two splits agree line for line.
  if (out.raw.size() != out.lines.size()) out.raw.clear();
  for (const std::string& line : out.lines) {
    const std::string_view t = trim(line);
    if (t.empty()) continue;
    if (t == kHeader5) {
      out.form = Form::Unicode;
      return true;
    }
    if (t == kHeader4) {
      out.form = Form::Ansi;
      return true;
    }
    return false;
  }
  return false;
}

bool continues(std::string_view line) {
  line = trim(line);
  return !line.empty() && line.back() == '\\';
}

std::vector<Logical> logical_lines(const std::vector<std::string>& lines) {
  std::vector<Logical> out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    Logical l{i, i, lines[i]};
    // A comment ends at its line, whatever its last character; a value's
    // data never runs on into a key's header nor past a blank line. A
    // backslash with nothing to continue is dropped. The pieces are appended
    // in place, so a value over many lines costs its length, not its square.
    if (!is_section(lines[i]) && !is_comment(lines[i]) && continues(lines[i])) {
      l.text.assign(trim(lines[i]));
      while (!l.text.empty() && l.text.back() == '\\') {
        l.text.pop_back();
        if (l.last + 1 >= lines.size() || is_section(lines[l.last + 1]) || trim(lines[l.last + 1]).empty()) break;
        l.text += trim(lines[++l.last]);
      }
    }
    i = l.last;
    out.push_back(std::move(l));
  }
  return out;
}

bool parse_quoted(std::string_view s, std::size_t& i, std::string& out) {
  if (i >= s.size() || s[i] != '"') return false;
  ++i;
  out.clear();
  while (i < s.size()) {
    const char c = s[i++];
    if (c == '"') return true;
    if (c == '\\' && i < s.size() && (s[i] == '\\' || s[i] == '"')) {
      out += s[i++];
    } else {
      out += c;
    }
  }
  return false;
}

std::optional<std::string> parse_hex_string(std::string_view list, Form form) {
  std::string bytes;
  std::size_t i = 0;
  while (i < list.size()) {
    while (i < list.size() && (list[i] == ',' || list[i] == ' ' || list[i] == '\t')) ++i;
    if (i >= list.size()) break;
    if (i + 1 >= list.size() || !std::isxdigit(static_cast<unsigned char>(list[i])) ||
        !std::isxdigit(static_cast<unsigned char>(list[i + 1]))) {
      return std::nullopt;
    }
    bytes += static_cast<char>(std::stoi(std::string(list.substr(i, 2)), nullptr, 16));
    i += 2;
  }
  if (form == Form::Ansi) return to_utf8(bytes.substr(0, bytes.find('\0')));
  std::u16string wide;
  for (std::size_t k = 0; k + 1 < bytes.size(); k += 2) {
    const auto c =
        static_cast<char16_t>(static_cast<unsigned char>(bytes[k]) | (static_cast<unsigned char>(bytes[k + 1]) << 8));
    if (c == 0) break;
    wide += c;
  }
  return utf16_to_utf8(wide);
}

bool parse_value_line(std::string_view line, Form form, ValueLine& v) {
  line = trim(line);
  std::size_t i = 0;
  if (line.empty()) return false;
  if (line[0] == '@') {
    v.name.clear();
    i = 1;
  } else if (!parse_quoted(line, i, v.name)) {
    return false;
  }
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  if (i >= line.size() || line[i] != '=') return false;
  ++i;
  const std::string_view data = trim(line.substr(i));
  v.deleted = data == "-";
  v.text.reset();
  if (!data.empty() && data[0] == '"') {
    std::size_t k = 0;
    std::string s;
    if (parse_quoted(data, k, s)) v.text = std::move(s);
  } else {
    const std::string lower = ascii_lower(data.substr(0, 7));
    if (lower == "hex(1):" || lower == "hex(2):") v.text = parse_hex_string(data.substr(7), form);
  }
  return true;
}

bool key_deleted_by(const std::string& key, const std::string& deleted) {
  return key == deleted || key.rfind(deleted + "\\", 0) == 0 || deleted.empty();
}

}  // namespace burs::database::detail
