#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "cli/commands.h"
#include "database/connection_setting.h"
#include "database/registry.h"
#include "database/secret.h"
#include "serverstore/schema.h"

namespace burs::cli {
namespace {

// Longest input read; a connection text is far shorter.
constexpr std::size_t kInputLimit = 64 * 1024;

// Reads standard input whole, or one line without echo from a terminal.
bool read_text(Context& c, const char* prompt, std::string& text) {
  const int fd = ::fileno(c.in);
  termios saved{};
  const bool terminal = fd >= 0 && ::isatty(fd) == 1 && ::tcgetattr(fd, &saved) == 0;
  if (terminal) {
    std::fputs(prompt, c.err);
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

// Without options, prints the encoded form of the text for the value
// "ipdc" (or any other). With --results, writes it as the results server's
// "sonucdc" into the registry file (the one --registry names, else the
// user's), with --set the result set's name as "sonuckume" beside it.
int cmd_encode_connection(Context& c, const std::vector<std::string>& args) {
  const auto words = c.read(args, {{"--results"}, {"--set", "bir sonuç kümesi adı"}}, 1);
  if (!words) return kExitUsage;
  if (!words->words.empty()) {
    std::fputs(
        "encode-connection bağlantı metnini komut satırından almaz (orada başka kullanıcılar görebilir); "
        "metni standart girdiden okur.\n",
        c.err);
    return kExitUsage;
  }
  const bool results = words->has("--results");
  const std::string set = words->value("--set");
  if (words->has("--set") && !results) return usage_error(c, "--set yalnız --results ile verilir.");
  if (words->has("--set")) {
    if (const std::string problem = serverstore::result_set_name_problem(set); !problem.empty())
      return usage_error(c, "--set: " + problem);
  }
  std::string text;
  const bool read = read_text(c, results ? "Sonuç sunucusunun bağlantı metni: " : "Bağlantı metni: ", text);
  std::string value;
  Status st = read ? Status::ok() : Status::error(Code::Io, "Bağlantı metni çok uzun.");
  if (st && text.empty()) st = Status::error(Code::Io, "Bağlantı metni boş: standart girdiden bir metin okunamadı.");
  if (st) st = database::encode_connection(text, value);
  database::wipe(text);
  // The encoded value is the text in another form: wiped once it has served.
  struct Wiper {
    std::string& value;
    ~Wiper() { database::wipe(value); }
  } wiper{value};
  if (!st) {
    std::fprintf(c.err, "%s\n", st.text().c_str());
    return kExitStopped;
  }
  if (!results) {
    std::fprintf(c.out, "%s\n", value.c_str());
    return kExitOk;
  }
  const std::string file = c.program.registry_file.empty() ? database::user_registry_file() : c.program.registry_file;
  st = database::write_reg_file_value(file, database::kConnectionKey, database::kResultsValueName, value);
  if (st && words->has("--set"))
    st = database::write_reg_file_value(file, database::kConnectionKey, database::kResultSetValueName, set);
  if (!st) {
    std::fprintf(c.err, "%s\n", st.text().c_str());
    return kExitStopped;
  }
  std::fprintf(c.out, "Sonuç sunucusunun bağlantı ayarı yazıldı: %s", printable_name(file).c_str());
  if (words->has("--set")) std::fprintf(c.out, " (sonuç kümesi: %s)", set.c_str());
  std::fputc('\n', c.out);
  return kExitOk;
}

}  // namespace burs::cli
