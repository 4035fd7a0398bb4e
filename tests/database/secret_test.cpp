// The connection text, which may hold a password, is not kept once the
// connection is made: none of the program's copies stays in its memory, and
// a process that has decoded one writes no core image.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "database/connection_setting.h"
#include "database/demo_data.h"
#include "database/odbc_applicant_table.h"
#include "database/registry.h"
#include "support/memory_scan.h"
#include "support/temp_dir.h"

namespace burs::database {
namespace {

using test::copies_in_memory;
using test::TempDirTest;

// The test's own copies overwritten before it looks.
void wipe(std::string& s) {
  ::explicit_bzero(s.data(), s.size());
  s.clear();
  s.shrink_to_fit();
}

// In a child of its own: a registry file with a connection text holding a
// password made up at run time, read and decoded as the evaluation does,
// the connection made, the caller's own copy wiped; then the password is
// looked for in the whole writable memory.
TEST_F(TempDirTest, NoCopyOfTheConnectionTextStaysOnceConnected) {
#if defined(__SANITIZE_ADDRESS__)
  // The address sanitizer's allocator reserves terabytes of writable
  // memory: the search would never end, and its heap is not the program's.
  GTEST_SKIP() << "not under the address sanitizer";
#endif
  const std::string driver = find_sqlite_odbc_driver();
  if (driver.empty()) GTEST_SKIP() << "the SQLite ODBC driver (libsqliteodbc) is not installed";
  ASSERT_TRUE(write_demo_database(dir_ + "/demo.db", 10));
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // The password lives in a page of its own, which the search passes over.
    const std::size_t page = 4096;
    auto* secret =
        static_cast<char*>(::mmap(nullptr, page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    std::ifstream random("/dev/urandom", std::ios::binary);
    const std::size_t size = 24;
    for (std::size_t i = 0; i < size; ++i) {
      char c = 0;
      random.get(c);
      secret[i] = static_cast<char>('a' + static_cast<unsigned char>(c) % 26);
    }
    {
      std::string text = demo_connection_text(driver, dir_ + "/demo.db") + ";PWD=";
      text.append(secret, size);
      std::string value;
      if (!encode_connection(text, value)) ::_exit(10);
      if (!write_reg_file_value(dir_ + "/registry.reg", kConnectionKey, kConnectionValueName, value)) ::_exit(11);
      wipe(text);
      wipe(value);
    }
    if (::prctl(PR_GET_DUMPABLE) != 1) ::_exit(12);
    auto table = make_odbc_applicant_table();
    {
      std::string connection = read_connection_setting(dir_ + "/registry.reg");
      if (::prctl(PR_GET_DUMPABLE) != 0) ::_exit(13);
      // The caller's own copy aside, decoding leaves none.
      const int decoded = copies_in_memory(secret, size, secret, page) - 1;  // `connection`
      if (decoded != 0) ::_exit(20 + std::min(std::max(decoded, 0), 9));
      if (!table->open(connection)) ::_exit(14);
      wipe(connection);
    }
    // The SQLite driver has no wide entry points: the driver manager makes
    // an 8-bit copy of the text on the heap, the driver parses it on its
    // stack, and neither wipes it. The program itself keeps none (it kept
    // the text and the password for its error texts before).
    const int copies = copies_in_memory(secret, size, secret, page);
    ::_exit(copies <= 2 ? 0 : 30 + std::min(copies, 9));
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1x: could not set up, 12/13: dumpable before/after, 14: no connection, "
                                       "2n: n copies left by decoding, 3n: n copies after the connection";
}

}  // namespace
}  // namespace burs::database
