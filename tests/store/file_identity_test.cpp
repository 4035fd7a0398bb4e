// The result file changed under the program: replaced by another file,
// deleted, its folder removed while it is open. No change goes into a file
// that has no name any more, the file now at the name is left as it is, with
// no side file of the other beside it, and what the open file held is kept
// under a name of its own.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "records/cp1254.h"
#include "store/results.h"
#include "support/temp_dir.h"

namespace burs::store {
namespace {

namespace fs = std::filesystem;
using test::TempDirTest;

SON result(long long no, int total) {
  SON s;
  s.OGRNO.set_number(no);
  s.OGRADI = "AYSE";
  s.TOPLAM = total;
  return s;
}

// A student number as the file keeps it.
std::string number(long long no) { return std::string(result(no, 0).OGRNO.view()); }

// The names in the current directory, sorted.
std::vector<std::string> names_here() {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(".")) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

// The rescued copy beside "Sonuc.tps", or "" when there is none.
std::string rescued_name() {
  for (const std::string& n : names_here())
    if (n.rfind("Sonuc.tps.kurtarilan-", 0) == 0 && n.find("-wal") == std::string::npos &&
        n.find("-shm") == std::string::npos)
      return n;
  return "";
}

// The totals of a file opened anew, by number, and the count of its
// journal's entries; the chain must be sound.
struct Contents {
  std::vector<int> totals;
  long long entries = -1;
};
Contents contents_of(const std::string& name) {
  Contents c;
  Results r;
  r.set_name(name);
  if (Status s = r.open(); !s) {
    ADD_FAILURE() << name << ": " << s.text();
    return c;
  }
  SON from;
  EXPECT_TRUE(r.for_each(NOKEY, from, [&](const SON& x) {
                 c.totals.push_back(x.TOPLAM);
                 return true;
               }).is(Code::NoRecord));
  ChainState chain;
  EXPECT_TRUE(r.check_journal(chain));
  EXPECT_TRUE(chain.sound()) << name;
  c.entries = chain.entries;
  return c;
}

enum class Change { Add, Correct, Remove, Commit };

Status make(Results& r, Change c) {
  switch (c) {
    case Change::Add:
      return r.add(result(99, 99));
    case Change::Correct:
      return r.correct(number(1), result(1, 500), "düzeltme");
    case Change::Remove:
      return r.remove(number(2), "silme");
    case Change::Commit:
      return r.commit();
  }
  return Status::ok();
}

class FileIdentityTest : public TempDirTest {
 protected:
  // The program's file: results 1..5 (totals 10..50), each with its entry,
  // none of it copied into the file yet (all in its journal beside it).
  void SetUp() override {
    TempDirTest::SetUp();
    start();
  }
  void start() {
    ASSERT_TRUE(open.create());
    ASSERT_TRUE(open.open());
    for (int i = 1; i <= 5; ++i) ASSERT_TRUE(open.add(result(i, i * 10)));
    ASSERT_TRUE(open.commit());
  }

  // Another result file (results 7 and 8), made elsewhere and renamed over
  // the open file's name, as a backup put back would be.
  void replace_with_another() {
    make_another();
    ASSERT_EQ(std::rename("Sonuc.tps.copy", "Sonuc.tps"), 0);
  }
  // That file, as "Sonuc.tps.copy" beside the open one.
  void make_another() {
    fs::create_directory("elsewhere");
    {
      Results other;
      other.set_name("elsewhere/Sonuc.tps");
      ASSERT_TRUE(other.create());
      ASSERT_TRUE(other.open());
      ASSERT_TRUE(other.add(result(7, 70)));
      ASSERT_TRUE(other.add(result(8, 80)));
    }
    ASSERT_FALSE(fs::exists("elsewhere/Sonuc.tps-wal"));
    fs::copy_file("elsewhere/Sonuc.tps", "Sonuc.tps.copy");
    fs::remove_all("elsewhere");
  }

  // What the test does at each look, ahead of a change, whether the open
  // file's name still leads to it (nothing unless set).
  FileHook before_change;
  Results open{Environment{.before_change = [this](const std::string& path) {
    if (before_change) before_change(path);
  }}};
};

TEST_F(FileIdentityTest, AFileReplacedWhileOpenTakesNoChangeAndBothFilesStaySound) {
  for (const Change c : {Change::Add, Change::Correct, Change::Remove, Change::Commit}) {
    SCOPED_TRACE(static_cast<int>(c));
    if (!open.is_open()) {
      for (const std::string& n : names_here()) fs::remove_all(n);
      start();
    }
    replace_with_another();
    const Status s = make(open, c);
    ASSERT_FALSE(s) << "a change into a file that has no name any more";
    EXPECT_TRUE(s.is(Code::Io));
    EXPECT_NE(s.text().find("program açıkken değiştirildi"), std::string::npos) << s.text();
    const std::string kept = rescued_name();
    ASSERT_NE(kept, "") << s.text();
    EXPECT_NE(s.text().find(kept), std::string::npos) << s.text();
    // Every later change is refused the same way; reading goes on.
    EXPECT_FALSE(open.add(result(98, 98)));
    SON one;
    EXPECT_TRUE(open.look_up(number(1), one));
    // Beside the new file stands no side file of the open one, before the
    // close and after it.
    EXPECT_FALSE(fs::exists("Sonuc.tps-wal"));
    EXPECT_FALSE(fs::exists("Sonuc.tps-shm"));
    open.close();
    EXPECT_EQ(names_here(), (std::vector<std::string>{"Sonuc.tps", kept}));

    const Contents now = contents_of("Sonuc.tps");
    EXPECT_EQ(now.totals, (std::vector<int>{70, 80}));
    EXPECT_EQ(now.entries, 2);
    const Contents saved = contents_of(kept);
    EXPECT_EQ(saved.totals, (std::vector<int>{10, 20, 30, 40, 50}));
    EXPECT_EQ(saved.entries, 5);
  }
}

// Closed without another change (the end of a long job), the replaced file
// is let go of in the same way: its journal is not left to be taken for
// the new file's.
TEST_F(FileIdentityTest, AFileReplacedWhileOpenIsKeptAtTheCloseAndTheNewOneLeftAsItIs) {
  replace_with_another();
  open.close();
  const std::string kept = rescued_name();
  ASSERT_NE(kept, "");
  EXPECT_EQ(names_here(), (std::vector<std::string>{"Sonuc.tps", kept}));
  EXPECT_EQ(contents_of("Sonuc.tps").totals, (std::vector<int>{70, 80}));
  EXPECT_EQ(contents_of(kept).totals, (std::vector<int>{10, 20, 30, 40, 50}));
}

// A file given up makes way for the one now at its name: at the next open
// once its loss is known, at the one after when the open itself finds it
// (that open says so first).
TEST_F(FileIdentityTest, AFileReplacedWhileOpenGivesWayToTheNewOneAtTheNextOpen) {
  for (const bool known : {true, false}) {
    SCOPED_TRACE(known);
    if (!open.is_open()) {
      for (const std::string& n : names_here()) fs::remove_all(n);
      start();
    }
    replace_with_another();
    if (known) {
      ASSERT_FALSE(open.add(result(99, 99)));
    } else {
      const Status s = open.open();
      EXPECT_NE(s.text().find("program açıkken değiştirildi"), std::string::npos) << s.text();
      EXPECT_FALSE(open.is_open());
    }
    ASSERT_TRUE(open.open());
    long long n = 0;
    ASSERT_TRUE(open.count(n));
    EXPECT_EQ(n, 2);
    EXPECT_TRUE(open.add(result(9, 90)));
    EXPECT_EQ(open.open().code(), Code::AlreadyOpen) << "the file at its name stays open";
    open.close();
    EXPECT_EQ(contents_of("Sonuc.tps").totals, (std::vector<int>{70, 80, 90}));
    EXPECT_EQ(contents_of(rescued_name()).totals, (std::vector<int>{10, 20, 30, 40, 50}));
  }
}

// Replaced in the middle of a change (between its start and its write):
// the change is undone, and what the file held is kept all the same, once
// nothing of the change is left in it.
TEST_F(FileIdentityTest, AFileReplacedInTheMiddleOfAChangeIsKeptOnceTheChangeIsUndone) {
  make_another();
  int looks = 0;
  before_change = [&](const std::string&) {
    if (++looks == 2) {
      ASSERT_EQ(std::rename("Sonuc.tps.copy", "Sonuc.tps"), 0);
    }
  };
  const Status s = open.add(result(99, 99));
  before_change = {};
  ASSERT_GE(looks, 2);
  ASSERT_FALSE(s);
  EXPECT_NE(s.text().find("program açıkken değiştirildi"), std::string::npos) << s.text();
  const Status later = open.commit();
  open.close();
  const std::string kept = rescued_name();
  ASSERT_NE(kept, "");
  EXPECT_NE(later.text().find(kept), std::string::npos) << later.text();
  EXPECT_EQ(names_here(), (std::vector<std::string>{"Sonuc.tps", kept}));
  EXPECT_EQ(contents_of(kept).totals, (std::vector<int>{10, 20, 30, 40, 50}));
  EXPECT_EQ(contents_of("Sonuc.tps").totals, (std::vector<int>{70, 80}));
}

TEST_F(FileIdentityTest, AFileDeletedWhileOpenTakesNoChangeAndItsResultsAreKept) {
  ASSERT_EQ(::unlink("Sonuc.tps"), 0);
  const Status s = open.correct(number(1), result(1, 500), "düzeltme");
  ASSERT_FALSE(s) << "a correction into a deleted file";
  EXPECT_NE(s.text().find("program açıkken silindi"), std::string::npos) << s.text();
  EXPECT_EQ(s.file(), "Sonuc.tps");
  open.close();
  const std::string kept = rescued_name();
  ASSERT_NE(kept, "");
  EXPECT_NE(s.text().find(kept), std::string::npos) << s.text();
  // Nothing at the name: the user deleted it; no journal of it lies there.
  EXPECT_EQ(names_here(), std::vector<std::string>{kept});
  EXPECT_EQ(contents_of(kept).totals, (std::vector<int>{10, 20, 30, 40, 50}));
}

// An earlier copy of the same name (saved in the same second) is never
// written over: the new one takes a name of its own.
TEST_F(FileIdentityTest, AnEarlierCopyIsNotWrittenOver) {
  // Earlier copies of this second and the next few, whichever the save
  // falls in.
  std::vector<std::string> earlier;
  const std::time_t start = std::time(nullptr);
  for (std::time_t t = start; t < start + 5; ++t) {
    std::tm tm{};
    localtime_r(&t, &tm);
    char name[64];
    std::strftime(name, sizeof name, "Sonuc.tps.kurtarilan-%Y%m%d-%H%M%S", &tm);
    earlier.push_back(name);
    test::write_file(name, "earlier copy");
  }
  ASSERT_EQ(::unlink("Sonuc.tps"), 0);
  const Status s = open.correct(number(1), result(1, 500), "düzeltme");
  ASSERT_FALSE(s);
  open.close();
  for (const std::string& name : earlier) EXPECT_EQ(test::read_file(name), "earlier copy") << name;
  const std::vector<std::string> now = names_here();
  ASSERT_EQ(now.size(), earlier.size() + 1) << s.text();
  std::string kept;
  for (const std::string& n : now)
    if (std::find(earlier.begin(), earlier.end(), n) == earlier.end()) kept = n;
  EXPECT_EQ(kept.substr(kept.size() - 2), "-2") << kept;
  EXPECT_NE(s.text().find(kept), std::string::npos) << s.text();
  EXPECT_EQ(contents_of(kept).totals, (std::vector<int>{10, 20, 30, 40, 50}));
}

TEST_F(FileIdentityTest, AFolderRemovedWhileOpenTakesNoChangeAndSaysNothingCouldBeKept) {
  // The file is open in a folder of its own, which is then removed.
  open.close();
  fs::create_directory("work");
  Results inner;
  inner.set_name("work/Sonuc.tps");
  ASSERT_TRUE(inner.create());
  ASSERT_TRUE(inner.open());
  ASSERT_TRUE(inner.add(result(1, 10)));
  fs::remove_all("work");
  for (const Change c : {Change::Add, Change::Commit}) {
    const Status s = make(inner, c);
    ASSERT_FALSE(s) << static_cast<int>(c);
    EXPECT_NE(s.text().find("silindi"), std::string::npos) << s.text();
    EXPECT_NE(s.text().find("kaydedilemedi"), std::string::npos) << s.text();
  }
  inner.close();
  EXPECT_FALSE(fs::exists("work"));
}

// A file that is still where it was is written as ever, also after the
// current directory has changed (the name is followed as it was at the
// open).
TEST_F(FileIdentityTest, AFileStillAtItsNameTakesChangesAfterTheCurrentDirectoryChanged) {
  fs::create_directory("other");
  fs::current_path("other");
  EXPECT_TRUE(open.correct(number(1), result(1, 500), "düzeltme"));
  EXPECT_TRUE(open.commit());
  open.close();
  fs::current_path("..");
  EXPECT_EQ(rescued_name(), "");
  EXPECT_EQ(contents_of("Sonuc.tps").totals, (std::vector<int>{500, 20, 30, 40, 50}));
}

}  // namespace
}  // namespace burs::store
