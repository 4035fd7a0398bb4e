#include <cstdio>

#include "cli/commands.h"
#include "files/stop_signal.h"

int main(int argc, char** argv) {
  // SIGTERM, SIGINT and SIGHUP end the command at its next record.
  burs::files::catch_stop_signals();
  return burs::cli::run(argc, argv, stdin, stdout, stderr);
}
