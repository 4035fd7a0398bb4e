#include "database/registry.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "database/registry_file.h"
#include "database/secret.h"

namespace burs::database {

using namespace detail;

namespace {

std::string home_dir() {
  const char* home = std::getenv("HOME");
  if (home && *home) return home;
  if (const passwd* pw = ::getpwuid(::getuid())) return pw->pw_dir;
  return ".";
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
  Status why;
  return read_reg_file_value(file, key, name, why);
}

std::optional<std::string> read_reg_file_value(const std::string& file, std::string_view key, std::string_view name,
                                               Status& why) {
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
  why = read_file_bytes(file, bytes);
  if (!why || !parse_reg(bytes, reg)) return std::nullopt;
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
  RegistryValue found;
  const std::vector<std::string> files = only_file.empty()
                                             ? std::vector<std::string>{user_registry_file(), system_registry_file()}
                                             : std::vector<std::string>{only_file};
  for (const std::string& file : files) {
    Status why;
    if (auto v = read_reg_file_value(file, key, name, why)) {
      found.text = std::move(*v);
      found.file = file;
      return found;
    }
    if (!why && !why.is(Code::FileNotFound)) found.passed_over.push_back(why);
  }
  return found;
}

std::string read_registry_value(const std::string& only_file, std::string_view key, std::string_view name) {
  return find_registry_value(only_file, key, name).text;
}

}  // namespace burs::database
