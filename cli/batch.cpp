#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "app/result_file_opener.h"
#include "cli/commands.h"
#include "database/registry.h"
#include "files/modes.h"
#include "files/new_file.h"
#include "files/stop_signal.h"

namespace burs::cli {

const std::vector<Command>& commands() {
  static const std::vector<Command> list = {
      {"evaluate", "", cmd_evaluate},
      {"encode-connection", "[--results [--set AD]]", cmd_encode_connection},
      {"demo", "[--applicants N | --changes]", cmd_demo, true},
      {"results", "[--sort number|name|surname|score|unit]", cmd_results},
      {"explain", "NUMARA [--pdf DOSYA]", cmd_explain},
      {"transfer", "", cmd_transfer},
      {"text", "[AD]", cmd_text},
      {"ascii", "", cmd_ascii},
      {"listing", "general|department|surname|parttime|full [--out DOSYA]", cmd_listing},
      {"check", "[--out DOSYA]", cmd_check},
      {"distribution", "[--awards N] [--out DOSYA]", cmd_distribution},
      {"journal", "[NUMARA] [--verify]", cmd_journal},
      {"add", "[OGRNO=N] [TOPLAM=N] [OGRADI=AD] [OGRSOY=SOYAD]", cmd_add},
      {"correct", "NUMARA ALAN=DEĞER... [--reason GEREKÇE]", cmd_correct},
      {"delete", "NUMARA [--reason GEREKÇE]", cmd_delete},
      {"backup", "DOSYA", cmd_backup},
      {"verify", "", cmd_verify},
      {"schema", "oracle|postgresql|mariadb", cmd_schema},
      {"server", "schema --for postgresql|mariadb|oracle | create AD | list | use AD", cmd_server},
  };
  return list;
}

bool Context::open_result_file() {
  if (!program.SONUC.is_open()) {
    auto frame = ui.open_window("DORVA BURS PROGRAMI");
    open_or_create_result_file(program, *frame, ui);
  }
  return program.SONUC.is_open();
}

bool Context::open_result_file_for_reading() {
  if (program.SONUC.is_open()) return true;
  program.SONUC.set_name("Sonuc.tps");
  const Status s = program.SONUC.open_for_reading();
  if (s.is(Code::FileNotFound)) return open_result_file();
  if (!s) ui.message(with_file(s));
  return program.SONUC.is_open();
}

bool good_output_name(Context& c, const char* option, const std::string& name) {
  if (name.empty()) {
    std::fprintf(c.err, "%s bir dosya adı ister\n", option);
    return false;
  }
  for (const char ch : name) {
    if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F) {
      std::fprintf(c.err, "%s: dosya adında satır sonu ya da başka bir denetim karakteri olamaz: %s\n", option,
                   printable_name(name).c_str());
      return false;
    }
  }
  return true;
}

std::optional<std::string> output_file(Context& c, const ReadWords& words, const char* option) {
  if (!words.has(option)) return std::string();
  const std::string name = words.value(option);
  if (!good_output_name(c, option, name)) return std::nullopt;
  if (c.started_in.empty()) return name;
  return (std::filesystem::path(c.started_in) / name).lexically_normal().string();
}

int usage_error(Context& c, const std::string& what) {
  std::fprintf(c.err, "%s\n", what.c_str());
  return c.usage();
}

std::string printable_name(const std::string& name) {
  std::string out;
  for (const char ch : name) {
    const auto b = static_cast<unsigned char>(ch);
    if (b == '\n') {
      out += "\\n";
    } else if (b == '\t') {
      out += "\\t";
    } else if (b < 0x20 || b == 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", b);
      out += hex;
    } else {
      out += ch;
    }
  }
  return out;
}

namespace {

// The tool's own options, read before the command.
const std::initializer_list<Option> kToolOptions = {
    {"--dir", "bir dizin"}, {"--registry", "bir dosya adı"}, {"--go-on"}, {"--help"}, {"-h"}, {"--version"}};
constexpr const char* kUsage = "Kullanım: burs-batch [--dir DIZIN] [--registry DOSYA] [--go-on]";

// After a stop signal: the result file closed (which merges its log into
// it), one line that says what was kept, and the status of a program ended
// by that signal.
int end_after_signal(Program& program, TerminalFrontend& ui, std::FILE* err, int signal) {
  const std::string line = program.close_files_after_stop(files::stop_signal_name(signal));
  ui.clear_line();
  std::fprintf(err, "%s\n", line.c_str());
  std::fflush(err);
  return 128 + signal;
}

// Memory ran out in the job: the unwinding has discarded whatever was
// half-written (each new file goes with its writer); the result file is
// closed and one line says so.
int end_out_of_memory(Program& program, TerminalFrontend& ui, std::FILE* err) {
  const std::string line = "Bellek yetersiz: iş yarıda kaldı; " + program.close_files_saying_what_was_kept();
  ui.clear_line();
  std::fprintf(err, "%s\n", line.c_str());
  std::fflush(err);
  return kExitStopped;
}

void usage(std::FILE* err) {
  std::fprintf(err, "%s KOMUT\n", kUsage);
  std::fputs("       burs-batch --help | --version\n", err);
  std::fputs("Komutlar:\n", err);
  for (const auto& c : commands()) std::fprintf(err, "  %s %s\n", c.name, c.usage);
}

}  // namespace

int Context::usage() const {
  std::fprintf(err, "%s %s%s%s\n", kUsage, command->name, *command->usage ? " " : "", command->usage);
  return kExitUsage;
}

std::optional<ReadWords> Context::read(const std::vector<std::string>& args, std::initializer_list<Option> known,
                                       std::size_t most_words) const {
  ReadWords r = read_words(args, 0, known, most_words);
  if (r.error.empty()) return r;
  std::fprintf(err, "%s\n", r.error.c_str());
  usage();
  return std::nullopt;
}

int run(int argc, char** argv, std::FILE* in, std::FILE* out, std::FILE* err) {
  return run(argc, argv, in, out, err, store::Environment{});
}

int run(int argc, char** argv, std::FILE* in, std::FILE* out, std::FILE* err, const store::Environment& files) {
  const std::vector<std::string> words(argv + std::min(argc, 1), argv + argc);
  const ReadWords tool = read_words(words, 0, kToolOptions, 0, true);
  if (!tool.error.empty()) {
    std::fprintf(err, "%s\n", tool.error.c_str());
    usage(err);
    return kExitUsage;
  }
  if (tool.has("--help") || tool.has("-h")) {
    usage(out);
    return kExitOk;
  }
  if (tool.has("--version")) {
    std::fprintf(out, "burs-batch %s\n", BURS_VERSION);
    return kExitOk;
  }
  if (tool.end >= words.size()) {
    usage(err);
    return kExitUsage;
  }
  std::string dir = tool.value("--dir");
  std::string registry = tool.value("--registry");
  const bool go_on = tool.has("--go-on");
  const std::string& name = words[tool.end];
  const Command* cmd = nullptr;
  for (const auto& c : commands()) {
    if (name == c.name) cmd = &c;
  }
  if (!cmd) {
    std::fprintf(err, "Bilinmeyen komut: %s\n", name.c_str());
    usage(err);
    return kExitUsage;
  }
  const std::vector<std::string> args(words.begin() + static_cast<std::ptrdiff_t>(tool.end) + 1, words.end());

  std::error_code ec;
  // The tool may run in-process (tests): leave the current directory as found.
  struct RestoreDirectory {
    std::filesystem::path old;
    ~RestoreDirectory() {
      std::error_code e;
      if (!old.empty()) std::filesystem::current_path(old, e);
    }
  } restore{std::filesystem::current_path(ec)};
  // A relative registry file is named from where the tool was started, not
  // from the working directory it changes into.
  if (!registry.empty()) {
    registry = std::filesystem::absolute(registry, ec).string();
    // A registry file that is not a plain file of a sane size is refused
    // now, with its reason, rather than read without end.
    if (const Status s = database::check_registry_file(registry); !s && !s.is(Code::FileNotFound)) {
      std::fprintf(err, "%s\n", with_file(s).c_str());
      return kExitStopped;
    }
  }
  if (!dir.empty()) {
    // Only the owner reads what is written there: the folder, and every
    // one made above it, is made private whatever the umask.
    if (cmd->creates_dir && !std::filesystem::exists(dir, ec)) {
      if (const int e = files::make_private_directories(dir); e != 0) {
        std::fprintf(err, "Dizin yaratılamadı: %s (%s)\n", dir.c_str(), files::system_reason(e).c_str());
        return kExitStopped;
      }
    }
    std::filesystem::current_path(dir, ec);
    if (ec) {
      std::fprintf(err, "Dizine geçilemedi: %s (%s)\n", dir.c_str(), ec.message().c_str());
      return kExitStopped;
    }
  }
  std::string cwd = std::filesystem::current_path(ec).string();
  if (cwd.empty() || cwd.back() != '/') cwd += '/';
  // What a run killed here earlier left half-written goes first.
  files::remove_leftover_temporaries(".");

  Program program(files);
  program.workdir = cwd;
  program.registry_file = registry;
  TerminalFrontend ui(err, go_on, ::isatty(::fileno(err)) == 1);
  ui.watch(program.end_requested);
  Context ctx{program, ui, out, err, in, cwd, cmd, restore.old.string()};
  int rc = kExitOk;
  try {
    rc = cmd->run(ctx, args);
  } catch (const std::bad_alloc&) {
    if (const int signal = files::stop_signal(); signal != 0) return end_after_signal(program, ui, err, signal);
    return end_out_of_memory(program, ui, err);
  }
  if (const int signal = files::stop_signal(); signal != 0) return end_after_signal(program, ui, err, signal);
  program.close_files();
  if (program.end_requested && rc == kExitOk) rc = kExitStopped;
  return rc;
}

}  // namespace burs::cli
