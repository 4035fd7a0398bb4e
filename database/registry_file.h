#pragma once

// The format of a registry export as the reader and the writer of registry
// files share it: the file's bytes, its lines in either encoding, section
// headers, value lines and what deletes a key.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/status.h"

namespace burs::database::detail {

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

std::string ascii_lower(std::string_view s);

bool iequal(std::string_view a, std::string_view b);

// A key path under HKEY_LOCAL_MACHINE, compared form: lower case, no
// trailing backslash, no WOW6432Node level.
std::string normal_key(std::string_view key);

// The key of a section header "[HKEY_LOCAL_MACHINE\...]" in compared form;
// nothing for another root. `deletion` tells a "[-...]" header.
std::optional<std::string> section_key(std::string_view line, bool& deletion);

bool is_section(std::string_view line);

bool is_comment(std::string_view line);

// Reads a registry file whole: a regular file of at most the limit, never a
// device, a pipe or something that never ends.
Status read_file_bytes(const std::string& file, std::string& bytes);

bool read_bytes(const std::string& file, std::string& bytes);

std::vector<std::string> split_lines(std::string_view text);

// Decodes a file's bytes; false when they are not a registry export.
bool parse_reg(std::string_view bytes, RegFile& out);

// True when `line` ends in a backslash: its value goes on on the next line.
bool continues(std::string_view line);

std::vector<Logical> logical_lines(const std::vector<std::string>& lines);

// Reads a quoted text at `s[i]` (which is '"'), with the escapes \\ and \".
bool parse_quoted(std::string_view s, std::size_t& i, std::string& out);

// The string held by a "hex(1):" or "hex(2):" list of bytes.
std::optional<std::string> parse_hex_string(std::string_view list, Form form);

struct ValueLine {
  std::string name;
  bool deleted = false;
  std::optional<std::string> text;  // nothing for a value that is not a string
};

// A line `"name"=data`; false for anything else (comments, blank lines).
bool parse_value_line(std::string_view line, Form form, ValueLine& v);

bool key_deleted_by(const std::string& key, const std::string& deleted);

}  // namespace burs::database::detail
