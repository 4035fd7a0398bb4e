#include "cli/commands.h"

namespace burs::cli {

int cmd_demo(Context& c, const std::vector<std::string>&) {
  std::fputs("Bu komut henüz yok\n", c.err);
  return kExitStopped;
}

}  // namespace burs::cli
