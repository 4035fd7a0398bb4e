#include "database/secret.h"

#include <string.h>
#include <sys/prctl.h>

namespace burs::database {

void wipe(std::string& s) {
  if (!s.empty()) ::explicit_bzero(s.data(), s.size());
  s.clear();
  s.shrink_to_fit();
}

void wipe(std::u16string& s) {
  if (!s.empty()) ::explicit_bzero(s.data(), s.size() * sizeof(char16_t));
  s.clear();
  s.shrink_to_fit();
}

void keep_out_of_core_images() { ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0); }

}  // namespace burs::database
