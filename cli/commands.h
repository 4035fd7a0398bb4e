#pragma once

// The batch tool's subcommands: one per menu item, each the window's logic
// run without a display.

#include <cstdio>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "cli/options.h"
#include "cli/terminal_frontend.h"
#include "state/program.h"
#include "store/environment.h"

namespace burs::cli {

// Exit statuses.
constexpr int kExitOk = 0;
constexpr int kExitStopped = 1;  // ended at a stop prompt, or the command failed
constexpr int kExitUsage = 2;

struct Command;

struct Context {
  Program& program;
  TerminalFrontend& ui;
  std::FILE* out;
  std::FILE* err;
  std::FILE* in;
  std::string dir;  // working directory, absolute, ending in '/'
  const Command* command = nullptr;
  std::string started_in;  // the directory the tool was started from, absolute

  // Opens or creates the result file in the working directory as "Dizin"
  // does (failures reported); true when it is open. Commands call it once
  // their arguments are known to be good, so a usage error leaves no file.
  bool open_result_file();
  // For commands that only read the result file: opens it for reading, so
  // that they work beside a program that holds it for writing. A missing
  // file is created as above.
  bool open_result_file_for_reading();
  // Prints the command's usage line to standard error; returns kExitUsage.
  int usage() const;
  // Reads the command's words (read_words); on a usage error says why and
  // prints the usage line, and gives nothing.
  std::optional<ReadWords> read(const std::vector<std::string>& args, std::initializer_list<Option> known,
                                std::size_t most_words = 0) const;
};

// An output file named on the command line (--out, --pdf): an empty name or
// one holding a control character (a line break would split the printed
// name) is a usage error, said on standard error; true when it is good.
bool good_output_name(Context& c, const char* option, const std::string& name);
// The file an output option names, as a path from where the tool was started
// (like the registry file): "" when the option is not given, nothing when its
// name is not good (said on standard error as above).
std::optional<std::string> output_file(Context& c, const ReadWords& words, const char* option);

// Says `what` on standard error and prints the usage line; kExitUsage.
int usage_error(Context& c, const std::string& what);

// A file's name as printed on one line: control characters as "\n",
// "\t" or "\xHH".
std::string printable_name(const std::string& name);

// Each returns an exit status; `args` are the words after the command name.
int cmd_evaluate(Context& c, const std::vector<std::string>& args);
int cmd_encode_connection(Context& c, const std::vector<std::string>& args);
int cmd_demo(Context& c, const std::vector<std::string>& args);
int cmd_results(Context& c, const std::vector<std::string>& args);
int cmd_transfer(Context& c, const std::vector<std::string>& args);
int cmd_text(Context& c, const std::vector<std::string>& args);
int cmd_ascii(Context& c, const std::vector<std::string>& args);
int cmd_listing(Context& c, const std::vector<std::string>& args);
int cmd_explain(Context& c, const std::vector<std::string>& args);
int cmd_check(Context& c, const std::vector<std::string>& args);
int cmd_distribution(Context& c, const std::vector<std::string>& args);
int cmd_journal(Context& c, const std::vector<std::string>& args);
int cmd_add(Context& c, const std::vector<std::string>& args);
int cmd_correct(Context& c, const std::vector<std::string>& args);
int cmd_delete(Context& c, const std::vector<std::string>& args);
int cmd_backup(Context& c, const std::vector<std::string>& args);
int cmd_verify(Context& c, const std::vector<std::string>& args);
int cmd_schema(Context& c, const std::vector<std::string>& args);
int cmd_server(Context& c, const std::vector<std::string>& args);

struct Command {
  const char* name;
  const char* usage;  // arguments after the name
  int (*run)(Context&, const std::vector<std::string>&);
  bool creates_dir = false;  // a missing working directory is made (demo); others refuse it
};
const std::vector<Command>& commands();

// The whole tool, in-process: parses the options, runs one command.
int run(int argc, char** argv, std::FILE* in, std::FILE* out, std::FILE* err);
// The same with the program's files opened in `files` (a test's hooks).
int run(int argc, char** argv, std::FILE* in, std::FILE* out, std::FILE* err, const store::Environment& files);

}  // namespace burs::cli
