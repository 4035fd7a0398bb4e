#include "database/registry.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "database/secret.h"
#include "database/utf16.h"
#include "records/cp1254.h"
#include "records/fields.h"

namespace burs::database {
namespace {

constexpr std::string_view kHeader5 = "Windows Registry Editor Version 5.00";
constexpr std::string_view kHeader4 = "REGEDIT4";
constexpr std::string_view kRoot = "HKEY_LOCAL_MACHINE";

enum class Form { Unicode, Ansi };

struct RegFile {
  Form form = Form::Unicode;
  std::vector<std::string> lines;  // physical lines, UTF-8, without line ends
  // The same lines as the file holds them, for a file that is not UTF-16: a
  // line the writer keeps goes back byte for byte (Windows-1254 has bytes
  // that UTF-8 cannot carry back).
  std::vector<std::string> raw;
  bool utf8_mark = false;  // UTF-8 with a byte-order mark: written back so
};

// A logical line: a physical line and the ones that continue it (a value
// written over several lines ends each but the last with a backslash).
struct Logical {
  std::size_t first;
  std::size_t last;
  std::string text;
};

std::string ascii_lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

bool iequal(std::string_view a, std::string_view b) { return ascii_lower(a) == ascii_lower(b); }

// A key path under HKEY_LOCAL_MACHINE, compared form: lower case, no
// trailing backslash, no WOW6432Node level.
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

// The key of a section header "[HKEY_LOCAL_MACHINE\...]" in compared form;
// nothing for another root. `deletion` tells a "[-...]" header.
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

// Reads a registry file whole: a regular file of at most the limit, never a
// device, a pipe or something that never ends.
Status read_file_bytes(const std::string& file, std::string& bytes) {
  bytes.clear();
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return Status::error(errno == ENOENT ? Code::FileNotFound : Code::Io, "Kayıt dosyası okunamadı", file);
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) return Status::error(Code::Io, "Kayıt dosyası okunamadı", file);
  if (!S_ISREG(st.st_mode))
    return Status::error(Code::NotOurs, "Kayıt dosyası okunmadı: düzenli bir dosya değil", file);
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

// Decodes a file's bytes; false when they are not a registry export.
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

// True when `line` ends in a backslash: its value goes on on the next line.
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

// Reads a quoted text at `s[i]` (which is '"'), with the escapes \\ and \".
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

// The string held by a "hex(1):" or "hex(2):" list of bytes.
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

struct ValueLine {
  std::string name;
  bool deleted = false;
  std::optional<std::string> text;  // nothing for a value that is not a string
};

// A line `"name"=data`; false for anything else (comments, blank lines).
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

std::string escape(std::string_view s) {
  std::string out;
  for (char c : s) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out;
}

std::string home_dir() {
  const char* home = std::getenv("HOME");
  if (home && *home) return home;
  if (const passwd* pw = ::getpwuid(::getuid())) return pw->pw_dir;
  return ".";
}

Status write_whole_file(const std::string& file, const std::string& bytes, bool existed) {
  namespace fs = std::filesystem;
  const fs::path path(file);
  std::error_code ec;
  if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
  if (ec) {
    return Status::error(Code::Io, "Klasör oluşturulamadı: " + path.parent_path().string() + " (" + ec.message() + ")",
                         file);
  }
  mode_t mode = S_IRUSR | S_IWUSR;
  struct stat st {};
  if (existed && ::stat(file.c_str(), &st) == 0) mode = st.st_mode & 07777;

  std::string tmp = file + ".XXXXXX";
  const int fd = ::mkstemp(tmp.data());
  if (fd < 0) {
    return Status::error(Code::Io, "Kayıt dosyası yazılamadı: " + file + " (" + std::strerror(errno) + ")", file);
  }
  bool ok = ::fchmod(fd, mode) == 0;
  std::size_t done = 0;
  while (ok && done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += static_cast<std::size_t>(n);
  }
  ok = ok && ::fsync(fd) == 0;
  const int err = errno;
  ok = (::close(fd) == 0) && ok;
  if (ok && ::rename(tmp.c_str(), file.c_str()) == 0) return Status::ok();
  const int rename_err = ok ? errno : err;
  ::unlink(tmp.c_str());
  return Status::error(Code::Io, "Kayıt dosyası yazılamadı: " + file + " (" + std::strerror(rename_err) + ")", file);
}

}  // namespace

std::string system_registry_file() { return "/etc/xdg/dorva/registry.reg"; }

std::string user_registry_file() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  const std::string base = (xdg && xdg[0] == '/') ? std::string(xdg) : home_dir() + "/.config";
  return base + "/dorva/registry.reg";
}

Status check_registry_file(const std::string& file) {
  std::string bytes;
  Status s = read_file_bytes(file, bytes);
  wipe(bytes);
  return s;
}

std::optional<std::string> read_reg_file_value(const std::string& file, std::string_view key, std::string_view name) {
  std::string bytes;
  RegFile reg;
  // The file holds the encoded connection text: its copies are wiped once read.
  struct Wiper {
    std::string& bytes;
    RegFile& reg;
    ~Wiper() {
      wipe(bytes);
      for (std::string& l : reg.lines) wipe(l);
      for (std::string& l : reg.raw) wipe(l);
    }
  } wiper{bytes, reg};
  if (!read_bytes(file, bytes) || !parse_reg(bytes, reg)) return std::nullopt;
  const std::string wanted = normal_key(key);
  std::optional<std::string> found;
  bool in_key = false;
  std::vector<Logical> logical = logical_lines(reg.lines);
  struct LogicalWiper {
    std::vector<Logical>& lines;
    ~LogicalWiper() {
      for (Logical& l : lines) wipe(l.text);
    }
  } logical_wiper{logical};
  for (const Logical& l : logical) {
    if (is_section(l.text)) {
      bool deletion = false;
      const auto k = section_key(l.text, deletion);
      in_key = k && !deletion && *k == wanted;
      if (k && deletion && key_deleted_by(wanted, *k)) found.reset();
      continue;
    }
    ValueLine v;
    if (!in_key || !parse_value_line(l.text, reg.form, v) || !iequal(v.name, name)) continue;
    found = v.deleted ? std::nullopt : v.text;
  }
  return found;
}

RegistryValue find_registry_value(const std::string& only_file, std::string_view key, std::string_view name) {
  if (!only_file.empty()) {
    if (auto v = read_reg_file_value(only_file, key, name)) return {std::move(*v), only_file};
    return {};
  }
  for (const std::string& file : {user_registry_file(), system_registry_file()}) {
    if (auto v = read_reg_file_value(file, key, name)) return {std::move(*v), file};
  }
  return {};
}

std::string read_registry_value(const std::string& only_file, std::string_view key, std::string_view name) {
  return find_registry_value(only_file, key, name).text;
}

Status write_reg_file_value(const std::string& file, std::string_view key, std::string_view name,
                            std::string_view text) {
  RegFile reg;
  std::string bytes;
  std::error_code ec;
  const bool existed = std::filesystem::exists(file, ec);
  if (existed) {
    if (!read_bytes(file, bytes)) {
      return Status::error(Code::Io, "Kayıt dosyası okunamadı: " + file, file);
    }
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
  std::optional<std::size_t> section;
  for (std::size_t i = 0; i < logical.size(); ++i) {
    if (!is_section(logical[i].text)) continue;
    bool deletion = false;
    const auto k = section_key(logical[i].text, deletion);
    if (!k) continue;
    if (!deletion && *k == wanted) section = i;
    if (deletion && key_deleted_by(wanted, *k)) section.reset();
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
  if (section) {
    std::size_t end = *section + 1;
    while (end < logical.size() && !is_section(logical[end].text)) ++end;
    // The new line goes where the old one was, else after the section's last line.
    std::size_t insert_after = *section;
    bool replaced = false;
    std::vector<bool> drop(logical.size(), false);
    for (std::size_t i = *section + 1; i < end; ++i) {
      ValueLine v;
      if (parse_value_line(logical[i].text, reg.form, v) && iequal(v.name, name)) {
        drop[i] = true;
        insert_after = i;
        replaced = true;
      }
    }
    if (!replaced) {
      for (std::size_t i = *section + 1; i < end; ++i) {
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
