#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>

#include "database/registry.h"
#include "support/temp_dir.h"

namespace burs::database {
namespace {

// Registry files kept by hand carry comments; a comment that ends in a
// backslash (a key path, a folder) must not take the next line with it.
TEST(RegistryFileComments, EndAtTheirLine) {
  const struct {
    const char* what;
    const char* body;
  } cases[] = {
      {"comment before the key",
       "; HKEY_LOCAL_MACHINE\\Software\\DORVA\\ORACLE\\\r\n"
       "[HKEY_LOCAL_MACHINE\\Software\\DORVA\\ORACLE]\r\n\"ipdc\"=\"10000001\"\r\n"},
      {"comment before the value",
       "[HKEY_LOCAL_MACHINE\\Software\\DORVA\\ORACLE]\r\n; kurulum: C:\\DORVA\\\r\n\"ipdc\"=\"10000001\"\r\n"},
  };
  const test::TempDir dir;
  const std::string file = dir.file("registry.reg");
  for (const auto& c : cases) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << "REGEDIT4\r\n\r\n" << c.body;
    EXPECT_EQ(read_reg_file_value(file, kConnectionKey, kConnectionValueName), std::optional<std::string>("10000001"))
        << c.what;
  }
}

}  // namespace
}  // namespace burs::database
