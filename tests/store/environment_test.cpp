// What a file is given to work in (its Environment) is its own: another
// file in the same program keeps the real file system and clock, and the
// journal's entries and a rescued copy's name take the time from the clock
// the file was given.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "store/environment.h"
#include "store/results.h"
#include "support/temp_dir.h"

namespace burs::store {
namespace {

using test::TempDirTest;
namespace fs = std::filesystem;

SON result(long long no, int total) {
  SON s;
  s.OGRNO.set_number(no);
  s.TOPLAM = total;
  return s;
}

// The local time zone set to a fixed offset of three hours east of UTC
// while it lives.
class FixedZone {
 public:
  FixedZone() {
    if (const char* tz = ::getenv("TZ")) before_ = tz, had_ = true;
    ::setenv("TZ", "<+03>-3", 1);
    ::tzset();
  }
  ~FixedZone() {
    if (had_) {
      ::setenv("TZ", before_.c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
  }

 private:
  std::string before_;
  bool had_ = false;
};

// 2026-12-19 05:30:05 UTC.
constexpr std::time_t kMoment = 1797658205;

TEST_F(TempDirTest, AFilesProbeAndHooksAreItsOwn) {
  {
    Results made;
    ASSERT_TRUE(made.create());
  }
  int checks = 0;
  Results on_share{Environment{.file_system = [](const std::string&) { return 0x6969L; },
                               .after_check = [&](const std::string&) { ++checks; }}};
  const Status refused = on_share.open();
  EXPECT_NE(refused.text().find("ağ paylaşımında (NFS)"), std::string::npos) << refused.text();
  ASSERT_TRUE(on_share.open_for_reading());
  EXPECT_EQ(checks, 1);
  // Beside it, a file of the same name given nothing is on this computer's
  // disk, and its open calls no hook of the other.
  Results here;
  const Status opened = here.open();
  EXPECT_TRUE(opened) << opened.text();
  EXPECT_EQ(checks, 1);
}

TEST_F(TempDirTest, TheJournalAndARescuedCopyTakeTheFilesClock) {
  const FixedZone zone;
  Results r{Environment{.clock = [] { return kMoment; }}};
  ASSERT_TRUE(r.create());
  ASSERT_TRUE(r.open());
  r.run_started();
  ASSERT_TRUE(r.add(result(7, 70)));
  ASSERT_TRUE(r.record_run(1, 0, 0));
  std::vector<JournalEntry> entries;
  ASSERT_TRUE(r.journal({}, [&](const JournalEntry& e) { entries.push_back(e); }));
  ASSERT_EQ(entries.size(), 2u);
  for (const JournalEntry& e : entries) EXPECT_EQ(e.time, "2026-12-19T08:30:05+03:00") << e.kind;
  EXPECT_EQ(entries[1].content.rfind("başladı 2026-12-19T08:30:05+03:00; bitti 2026-12-19T08:30:05+03:00;", 0), 0u)
      << entries[1].content;

  // Deleted under the program: what it held is kept under the name the
  // clock gives.
  fs::remove("Sonuc.tps");
  const Status s = r.add(result(8, 80));
  EXPECT_FALSE(s);
  EXPECT_TRUE(fs::exists("Sonuc.tps.kurtarilan-20261219-083005")) << s.text();
}

}  // namespace
}  // namespace burs::store
