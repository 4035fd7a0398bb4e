#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "cli/commands.h"
#include "database/connection_setting.h"

namespace burs::cli {
namespace {

// Longest input read; a connection text is far shorter.
constexpr std::size_t kInputLimit = 64 * 1024;

// Reads standard input whole, or one line without echo from a terminal.
bool read_text(Context& c, std::string& text) {
  const int fd = ::fileno(c.in);
  termios saved{};
  const bool terminal = fd >= 0 && ::isatty(fd) == 1 && ::tcgetattr(fd, &saved) == 0;
  if (terminal) {
    std::fputs("Bağlantı metni: ", c.err);
    std::fflush(c.err);
    termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    ::tcsetattr(fd, TCSAFLUSH, &quiet);
  }
  bool ok = true;
  for (int ch; (ch = std::fgetc(c.in)) != EOF;) {
    if (terminal && ch == '\n') break;
    if (text.size() >= kInputLimit) {
      ok = false;
      break;
    }
    text += static_cast<char>(ch);
  }
  if (terminal) {
    ::tcsetattr(fd, TCSAFLUSH, &saved);
    std::fputc('\n', c.err);
  }
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return ok;
}

}  // namespace

int cmd_encode_connection(Context& c, const std::vector<std::string>& args) {
  if (!args.empty()) {
    std::fputs(
        "encode-connection bağlantı metnini komut satırından almaz (orada başka kullanıcılar görebilir); "
        "metni standart girdiden okur.\n",
        c.err);
    return kExitUsage;
  }
  std::string text;
  const bool read = read_text(c, text);
  std::string value;
  Status st = read ? Status::ok() : Status::error(Code::Io, "Bağlantı metni çok uzun.");
  if (st && text.empty()) st = Status::error(Code::Io, "Bağlantı metni boş: standart girdiden bir metin okunamadı.");
  if (st) st = database::encode_connection(text, value);
  std::fill(text.begin(), text.end(), '\0');
  if (!st) {
    std::fprintf(c.err, "%s\n", st.text().c_str());
    return kExitStopped;
  }
  std::fprintf(c.out, "%s\n", value.c_str());
  return kExitOk;
}

}  // namespace burs::cli
