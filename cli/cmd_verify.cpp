#include <cstdio>
#include <string>

#include "cli/commands.h"
#include "store/verify.h"

namespace burs::cli {

// The whole check of the working directory's result and ranking files
// (store::verify_files), beside programs that read or write them: the
// report on standard output, a failure status when anything is damaged.
int cmd_verify(Context& c, const std::vector<std::string>& args) {
  const auto words = c.read(args, {});
  if (!words) return kExitUsage;
  const store::Verdict v = store::verify_files(c.program.workdir);
  for (const std::string& line : v.lines) std::fprintf(c.out, "%s\n", line.c_str());
  std::fflush(c.out);
  if (std::ferror(c.out)) return kExitStopped;
  return v.sound ? kExitOk : kExitStopped;
}

}  // namespace burs::cli
