#pragma once

// The registry stand-in: string values of keys under HKEY_LOCAL_MACHINE, kept
// in a .reg file as the Windows registry editor exports one ("Windows
// Registry Editor Version 5.00" in UTF-16 LE with a byte-order mark, or
// "REGEDIT4" in single-byte text), so that a key exported on a Windows
// machine can be copied over as it is. The system-wide file is
// /etc/xdg/dorva/registry.reg; the user's, $XDG_CONFIG_HOME/dorva/registry.reg
// (default ~/.config), overrides it.
//
// Key paths are compared without regard to case or to a trailing backslash,
// and a "WOW6432Node\" level after "Software\" is accepted. Value names are
// compared without regard to case. Texts are UTF-8.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/status.h"

namespace burs::database {

// The registry entry of the database connection setting.
inline constexpr std::string_view kConnectionKey = "Software\\DORVA\\ORACLE\\";
inline constexpr std::string_view kConnectionValueName = "ipdc";
// Beside it, the results server's: its connection text, encoded as "ipdc"'s,
// and the name of the result set on that server, in clear.
inline constexpr std::string_view kResultsValueName = "sonucdc";
inline constexpr std::string_view kResultSetValueName = "sonuckume";

std::string system_registry_file();
std::string user_registry_file();

// Largest registry file read: a real one is a few kilobytes.
inline constexpr std::size_t kRegistryFileLimit = 4 * 1024 * 1024;

// Whether `file` can be read as a registry file: a regular file of at most
// kRegistryFileLimit bytes (FileNotFound when there is none) that belongs to
// this user or root and that nobody else can change, nor any folder above
// it up to the user's home or /etc (a folder with the sticky bit, as /tmp,
// excepted). Anything else (a device, a pipe, a file too large, one that
// cannot be read or that another account could have written) is never read;
// the status says why.
Status check_registry_file(const std::string& file);

// The string value `name` of `key` (under HKEY_LOCAL_MACHINE) in one file;
// nothing when the file, the key or the value is missing, or the value is
// not a string.
std::optional<std::string> read_reg_file_value(const std::string& file, std::string_view key, std::string_view name);
// The same, with why nothing was read from the file in `why` (FileNotFound
// when there is none; ok when it was read).
std::optional<std::string> read_reg_file_value(const std::string& file, std::string_view key, std::string_view name,
                                               Status& why);

struct RegistryValue {
  std::string text;  // empty when found nowhere
  std::string file;  // the file it was found in; empty when found nowhere
  // The files looked in that exist but were not read, each with why
  // (unreadable, not a plain file, changeable by another account).
  std::vector<Status> passed_over;
};

// Looks in `only_file` alone when it is not empty; otherwise in the user's
// file, then in the system-wide one.
RegistryValue find_registry_value(const std::string& only_file, std::string_view key, std::string_view name);

// The value, or the empty text when it is found nowhere.
std::string read_registry_value(const std::string& only_file, std::string_view key, std::string_view name);

// Puts the string value `name` = `text` into `key` of `file`, keeping
// everything else the file holds; the file is written in the "Version 5.00"
// form (UTF-16 LE), replaced as a whole (never left half written), and a new
// file is readable by its owner only. A file that exists but is not a
// registry export is left untouched and reported.
Status write_reg_file_value(const std::string& file, std::string_view key, std::string_view name,
                            std::string_view text);

}  // namespace burs::database
