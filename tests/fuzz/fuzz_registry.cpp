// The registry file: any file content is read safely; a value written into a
// file that is a registry export reads back as written, and the file's other
// values that are text of the code page stay as they were.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "database/registry.h"
#include "records/cp1254.h"

using namespace burs;

namespace {

[[noreturn]] void fault(const char* what, const std::optional<std::string>& expected,
                        const std::optional<std::string>& got) {
  auto hex = [](const std::optional<std::string>& v) {
    if (!v) return std::string("(none)");
    std::string h;
    char b[4];
    for (unsigned char c : *v) {
      std::snprintf(b, sizeof b, "%02x ", c);
      h += b;
    }
    return h;
  };
  std::fprintf(stderr, "%s: expected [%s], read [%s]\n", what, hex(expected).c_str(), hex(got).c_str());
  std::abort();
}

std::string file_name() {
  const char* dir = std::getenv("BURS_FUZZ_TMP");
  return std::string(dir && *dir ? dir : "/tmp") + "/burs-fuzz-" + std::to_string(::getpid()) + ".reg";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // First byte: the length of the value; then the value as Windows-1254
  // bytes (the texts the program stores); the rest is the earlier file.
  const std::size_t n = std::min<std::size_t>(data[0], size - 1);
  std::string value_bytes(reinterpret_cast<const char*>(data) + 1, n);
  for (char& c : value_bytes) {
    const auto b = static_cast<unsigned char>(c);
    // A quoted value holds no line break, and the ANSI form only the code page.
    if (b < 0x20 || b == 0x7F || cp1254_to_unicode(b) == U'\uFFFD') c = '_';
  }
  const std::string value = to_utf8(value_bytes);
  const std::string before(reinterpret_cast<const char*>(data) + 1 + n, size - 1 - n);

  const std::string file = file_name();
  ::unlink(file.c_str());
  if (!before.empty()) std::ofstream(file, std::ios::binary) << before;

  const std::string_view key = database::kConnectionKey;
  const std::optional<std::string> other = database::read_reg_file_value(file, key, "other");
  (void)database::read_reg_file_value(file, "Software\\Other", "ipdc");

  const Status st = database::write_reg_file_value(file, key, "ipdc", value);
  if (st) {
    const std::optional<std::string> back = database::read_reg_file_value(file, key, "ipdc");
    if (back != value) fault("written value", value, back);
    // Kept exactly: every value that is text of the code page. (A REGEDIT4
    // file holds no other text; bytes that are no character of it, or a
    // UTF-8 file's characters outside it, come back as '?'.)
    const std::optional<std::string> after = database::read_reg_file_value(file, key, "other");
    const bool code_page_text =
        !other || (other->find("\xEF\xBF\xBD") == std::string::npos && to_utf8(from_utf8(*other)) == *other);
    if (code_page_text && after != other) fault("other value", other, after);
  }
  ::unlink(file.c_str());
  return 0;
}
