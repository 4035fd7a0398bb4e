#include "store/indexed_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "records/cp1254.h"
#include "records/list_records.h"
#include "records/result_records.h"
#include "store/key_codec.h"
#include "store/layout_version.h"
#include "store/results.h"
#include "support/temp_dir.h"

namespace burs::store {
namespace {

using test::read_file;
using test::TempDirTest;

SON result(long long no, int total, std::string_view unit = "FEN FAKÜLTESİ", std::string_view dept = "FİZİK") {
  SON s;
  s.OGRNO.set_number(no);
  s.OGRADI = "AHMET";
  s.TOPLAM = total;
  s.BIRADI = burs::from_utf8(unit);
  s.BOLADI = burs::from_utf8(dept);
  return s;
}

class ResultStoreTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    f.set_name("Sonuc.tps");
    ASSERT_TRUE(f.create());
    ASSERT_TRUE(f.open());
  }
  // Student numbers in key order from `key` positioned at `at`.
  std::vector<long long> walk(int key, const SON& at) {
    std::vector<long long> out;
    EXPECT_TRUE(f.set(key, at));
    SON r;
    Status s;
    while ((s = f.next(r))) out.push_back(r.OGRNO.number());
    EXPECT_TRUE(s.is(Code::NoRecord)) << s.text();
    return out;
  }
  File<SON> f{result_file_kind()};
};

TEST_F(ResultStoreTest, RecordRoundTripKeepsEveryField) {
  SON a = result(12345678901, 861);
  a.K4AD = burs::from_utf8("ŞÜKRÜ");  // NUL-terminated field
  a.BASTAR = 81234;
  a.HDUR = 1;
  a.ISAD = std::string(501, 'x');
  ASSERT_TRUE(f.add(a));
  SON b;
  b.OGRNO.set_number(12345678901);
  ASSERT_TRUE(f.get(NOKEY, b));
  for (const Field& fd : SON::layout().fields) {
    const char* pa = reinterpret_cast<const char*>(&a) + fd.offset;
    const char* pb = reinterpret_cast<const char*>(&b) + fd.offset;
    EXPECT_EQ(std::string(pa, fd.size), std::string(pb, fd.size)) << fd.name;
  }
}

TEST_F(ResultStoreTest, DuplicateNumberIsRefusedAndFirstKept) {
  ASSERT_TRUE(f.add(result(7, 100)));
  Status s = f.add(result(7, 50));
  EXPECT_TRUE(s.is(Code::DuplicateKey));
  EXPECT_EQ(s.file(), "Sonuc.tps");
  SON r;
  r.OGRNO.set_number(7);
  ASSERT_TRUE(f.get(NOKEY, r));
  EXPECT_EQ(r.TOPLAM, 100);
  long long n = 0;
  ASSERT_TRUE(f.count(n));
  EXPECT_EQ(n, 1);
}

TEST_F(ResultStoreTest, KeyOrders) {
  // Totals 120, 95, 120: NOTKEY gives both 120s in order of addition, then 95.
  ASSERT_TRUE(f.add(result(3, 120)));
  ASSERT_TRUE(f.add(result(1, 95)));
  ASSERT_TRUE(f.add(result(2, 120)));
  ASSERT_TRUE(f.add(result(4, 2500)));  // above 2000: skipped from 2000 down
  ASSERT_TRUE(f.add(result(5, 30, "EĞİTİM FAKÜLTESİ", "SINIF ÖĞRETMENLİĞİ")));
  ASSERT_TRUE(f.add(result(6, 120, "EĞİTİM FAKÜLTESİ", "SINIF ÖĞRETMENLİĞİ")));

  SON blank;
  EXPECT_EQ(walk(NOKEY, blank), (std::vector<long long>{1, 2, 3, 4, 5, 6}));

  SON at2000;
  at2000.TOPLAM = 2000;
  EXPECT_EQ(walk(NOTKEY, at2000), (std::vector<long long>{3, 2, 6, 1, 5}));

  // Unit, department ascending (Turkish order: E before F), total descending,
  // then number ascending; positioned at blank unit, so every record comes.
  EXPECT_EQ(walk(KODKEY, at2000), (std::vector<long long>{6, 5, 4, 2, 3, 1}));
}

// KODKEY in today's form, pair by pair: the first key comes before the
// second. Unit and department are each settled whole, case included (by
// their bytes), before the next part, so that the results of one exact unit
// text stay together; between different texts the order stays Turkish and
// without case first.
TEST(KeyCodec, TheUnitKeySettlesUnitAndDepartmentWholeBeforeTheTotal) {
  struct Side {
    const char* unit;
    const char* department;
    int total;
    long long number;
  };
  struct Case {
    const char* what;
    Side first, second;
  } cases[] = {
      {"one exact text: the best total first",
       {"FEN FAKÜLTESİ", "MATEMATİK", 100, 2},
       {"FEN FAKÜLTESİ", "MATEMATİK", 90, 1}},
      {"one exact text and total: by number", {"FEN", "MATEMATİK", 90, 1}, {"FEN", "MATEMATİK", 90, 2}},
      {"the unit's case before the total",
       {"FEN FAKÜLTESİ", "MATEMATİK", 10, 1},
       {"Fen Fakültesi", "MATEMATİK", 999, 2}},
      {"the department's case before the total",
       {"FEN FAKÜLTESİ", "MATEMATİK", 10, 1},
       {"FEN FAKÜLTESİ", "matematik", 999, 2}},
      {"the unit's case before the department",
       {"FEN FAKÜLTESİ", "ZOOLOJİ", 10, 1},
       {"Fen Fakültesi", "ALMANCA", 999, 2}},
      {"İ/i are a pair of cases, settled before the total",
       {"FEN FAKÜLTESi", "X", 10, 1},
       {"FEN FAKÜLTESİ", "X", 999, 2}},
      {"I/ı are another letter, before İ/i", {"FEN FAKÜLTESı", "Y", 10, 1}, {"FEN FAKÜLTESİ", "X", 999, 2}},
      {"different units by the Turkish order, without case: f before G", {"fen", "X", 10, 1}, {"GIDA", "X", 999, 2}},
      {"ç between c and d, whatever the case", {"ÇEVRE", "X", 10, 1}, {"dil", "X", 999, 2}},
      {"a unit before its longer texts", {"FEN", "ZOOLOJİ", 10, 1}, {"FEN FAKÜLTESİ", "ALMANCA", 999, 2}},
      {"different departments of one unit by the Turkish order", {"FEN", "kimya", 10, 1}, {"FEN", "LİSANS", 999, 2}},
      {"a blank unit first", {"", "", 0, 9}, {" ", "A", 999, 1}},
  };
  const auto parts = resolve_key(SON::layout(), SON::layout().keys[KODKEY]);
  auto key = [&](const Side& s) {
    const SON r = result(s.number, s.total, s.unit, s.department);
    return encode_key(parts, &r);
  };
  for (const Case& c : cases) {
    EXPECT_LT(key(c.first), key(c.second)) << c.what;
  }
  EXPECT_EQ(key({"FEN  ", "MATEMATİK ", 50, 1}), key({"FEN", "MATEMATİK", 50, 1})) << "trailing spaces never count";
}

// A key of names alone (surname, first name) keeps every case for the full
// tie: "ÇAKIR Veli" and "çakır Ali" are neighbours by first name.
TEST(KeyCodec, AKeyOfNamesAloneLeavesCaseToTheFullTie) {
  const KeyDef def{"K", {{"OGRSOY", Order::Collated, false}, {"OGRADI", Order::Collated, false}}, false};
  const auto parts = resolve_key(SON::layout(), def);
  auto key = [&](const char* surname, const char* first) {
    SON r;
    r.OGRSOY = from_utf8(surname);
    r.OGRADI = from_utf8(first);
    return encode_key(parts, &r);
  };
  EXPECT_LT(key("çakır", "Ali"), key("ÇAKIR", "Ayşe"));
  EXPECT_LT(key("ÇAKIR", "Ayşe"), key("ÇAKIR", "Veli"));
  EXPECT_LT(key("ÇAKIR", "Veli"), key("çakır", "Zeki"));
  EXPECT_LT(key("ÇAKIR", "Ali"), key("çakır", "Ali")) << "case settles the full tie";
}

// Files whose keys an earlier version wrote: with case in each text (version
// 0, the order of today's unit key) and with all case last (versions 1 and
// 2, where "FEN" and "fen" interleave by total). next() reads each in its
// own order; a pass over the results reads both in today's order, from the
// position asked; a writer's open rebuilds the keys in today's form.
TEST_F(TempDirTest, FilesOfEarlierKeyFormsAreListedInTodaysUnitOrderAndRebuiltByAWriter) {
  const auto add_all = [](File<SON>& file) {
    ASSERT_TRUE(file.add(result(1, 50, "FEN", "B")));
    ASSERT_TRUE(file.add(result(2, 70, "fen", "A")));
    ASSERT_TRUE(file.add(result(3, 90, "FEN", "A")));
    ASSERT_TRUE(file.add(result(4, 60, "fen", "b")));
  };
  const auto walk = [](File<SON>& file) {
    std::vector<long long> out;
    SON at;
    at.TOPLAM = 2000;
    EXPECT_TRUE(file.set(KODKEY, at));
    SON r;
    while (file.next(r)) out.push_back(r.OGRNO.number());
    return out;
  };
  const auto pass = [](Results& results, const SON& from) {
    std::vector<long long> out;
    const FieldSet only(SON::layout(), {"OGRNO"});
    const Status s = results.for_each(KODKEY, from, only, [&](const SON& r) {
      out.push_back(r.OGRNO.number());
      return true;
    });
    EXPECT_TRUE(s.is(Code::NoRecord)) << s.text();
    return out;
  };
  SON from_start;
  from_start.TOPLAM = 2000;
  const SON from_fen_a = result(0, 2000, "fen", "A");
  const std::vector<long long> now = {3, 1, 2, 4};  // FEN A, FEN B, fen A, fen b
  struct Case {
    KeyForm form;
    int version;
    std::vector<long long> own_order;
  } cases[] = {
      {KeyForm::CaseInEachText, 0, now}, {KeyForm::CaseLast, 2, {3, 2, 4, 1}},  // A: 90, 70; B: 60, 50
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    std::filesystem::remove("Sonuc.tps");
    ASSERT_EQ(key_form_of(c.version), c.form);
    {
      File<SON> earlier{result_file_kind(), Environment{.layout_version = c.version}};
      earlier.set_name("Sonuc.tps");
      ASSERT_TRUE(earlier.create());
      ASSERT_TRUE(earlier.open());
      add_all(earlier);
    }
    {
      File<SON> reader{result_file_kind()};
      reader.set_name("Sonuc.tps");
      ASSERT_TRUE(reader.open_for_reading());
      EXPECT_EQ(walk(reader), c.own_order);
      SON key = result(2, 70, "fen", "A");
      EXPECT_TRUE(reader.get(KODKEY, key)) << "a look-up in the file's own form";
    }
    {
      Results reader;
      reader.set_name("Sonuc.tps");
      ASSERT_TRUE(reader.open_for_reading());
      EXPECT_EQ(pass(reader, from_start), now);
      EXPECT_EQ(pass(reader, from_fen_a), (std::vector<long long>{2, 4})) << "from the position asked";
    }
    {
      File<SON> writer{result_file_kind()};
      writer.set_name("Sonuc.tps");
      ASSERT_TRUE(writer.open());
      EXPECT_EQ(walk(writer), now);
      ASSERT_TRUE(writer.add(result(5, 80, "Fen", "a")));
      EXPECT_EQ(walk(writer), (std::vector<long long>{3, 1, 5, 2, 4}));
    }
    File<SON> again{result_file_kind()};
    again.set_name("Sonuc.tps");
    ASSERT_TRUE(again.open_for_reading());
    EXPECT_EQ(walk(again), (std::vector<long long>{3, 1, 5, 2, 4}));
  }
}

TEST_F(ResultStoreTest, ReplaceAndDeleteTheRecordLastFetched) {
  ASSERT_TRUE(f.add(result(1, 10)));
  ASSERT_TRUE(f.add(result(2, 20)));
  SON r;
  r.OGRNO.set_number(2);
  ASSERT_TRUE(f.get(NOKEY, r));
  r.OGRADI = "MEHMET";
  r.TOPLAM = 5;
  ASSERT_TRUE(f.put(r));
  SON at2000;
  at2000.TOPLAM = 2000;
  EXPECT_EQ(walk(NOTKEY, at2000), (std::vector<long long>{1, 2}));
  r.OGRNO.set_number(1);
  ASSERT_TRUE(f.get(NOKEY, r));
  ASSERT_TRUE(f.remove());
  EXPECT_TRUE(f.remove().is(Code::RecordNotFound));
  r.OGRNO.set_number(1);
  EXPECT_TRUE(f.get(NOKEY, r).is(Code::RecordNotFound));
  // Changing a number into one that exists is a duplicate.
  ASSERT_TRUE(f.add(result(3, 1)));
  r.OGRNO.set_number(3);
  ASSERT_TRUE(f.get(NOKEY, r));
  r.OGRNO.set_number(2);
  EXPECT_TRUE(f.put(r).is(Code::DuplicateKey));
}

// next() steps on from the record it read last; whatever is done to the file
// between two reads, the walk goes on from that record in key order.
TEST_F(ResultStoreTest, AWalkGoesOnFromItsLastRecordWhateverHappensBetweenTwoReads) {
  for (int i = 1; i <= 5; ++i) ASSERT_TRUE(f.add(result(i * 10, i)));
  ASSERT_TRUE(f.set(NOKEY, SON{}));
  SON r;
  auto next = [&]() -> long long {
    const Status s = f.next(r);
    if (s.is(Code::NoRecord)) return -1;
    EXPECT_TRUE(s) << s.text();
    return r.OGRNO.number();
  };
  EXPECT_EQ(next(), 10);
  EXPECT_EQ(next(), 20);
  ASSERT_TRUE(f.remove());  // the record just read
  EXPECT_EQ(next(), 30);
  r.OGRNO.set_number(60);  // moves the record just read further on: met again
  ASSERT_TRUE(f.put(r));
  EXPECT_EQ(next(), 40);
  ASSERT_TRUE(f.add(result(45, 1)));  // after the position: met
  ASSERT_TRUE(f.add(result(5, 1)));   // before it: not
  EXPECT_EQ(next(), 45);
  SON g;
  g.OGRNO.set_number(10);
  ASSERT_TRUE(f.get(NOKEY, g));  // a look-up moves the position to its record
  EXPECT_EQ(next(), 40);
  EXPECT_EQ(next(), 45);
  EXPECT_EQ(next(), 50);
  EXPECT_EQ(next(), 60);
  EXPECT_EQ(next(), -1);
  ASSERT_TRUE(f.add(result(70, 1)));  // added after the end: the next read finds it
  EXPECT_EQ(next(), 70);
  EXPECT_EQ(next(), -1);
}

TEST_F(ResultStoreTest, AReadOfSomeFieldsFillsThoseAndLeavesTheOthers) {
  SON a = result(1, 10);
  a.ISAD = "stored";
  ASSERT_TRUE(f.add(a));
  ASSERT_TRUE(f.add(result(2, 20, "EĞİTİM FAKÜLTESİ")));
  const FieldSet some(SON::layout(), {"TOPLAM", "OGRNO", "BIRADI"});
  SON r;
  r.OGRADI = "LEFT";
  r.ISAD = "as it was";
  ASSERT_TRUE(f.set(NOKEY, SON{}));
  ASSERT_TRUE(f.next(r, some));
  EXPECT_EQ(r.OGRNO.number(), 1);
  EXPECT_EQ(r.TOPLAM, 10);
  EXPECT_EQ(to_utf8(r.BIRADI.value()), "FEN FAKÜLTESİ");
  EXPECT_EQ(r.OGRADI.value(), "LEFT");
  EXPECT_EQ(r.ISAD.value(), "as it was");
  // A whole read goes on from there, then one of some fields again.
  ASSERT_TRUE(f.next(r));
  EXPECT_EQ(r.OGRADI.value(), "AHMET");
  ASSERT_TRUE(f.set(NOKEY, SON{}));
  ASSERT_TRUE(f.next(r));
  ASSERT_TRUE(f.next(r, some));
  EXPECT_EQ(r.OGRNO.number(), 2);
  EXPECT_EQ(to_utf8(r.BIRADI.value()), "EĞİTİM FAKÜLTESİ");
  EXPECT_EQ(r.ISAD.value(), "stored");
  // The record read so is the one put and remove act on.
  ASSERT_TRUE(f.remove());
  long long n = 0;
  ASSERT_TRUE(f.count(n));
  EXPECT_EQ(n, 1);
  // Fields of another layout are refused.
  const FieldSet other(RAP::layout(), {"OGRNO"});
  ASSERT_TRUE(f.set(NOKEY, SON{}));
  EXPECT_TRUE(f.next(r, other).is(Code::Io));
}

// Reading on to the end at once hands on the records next() would read one
// by one, in the same order, from wherever the position is; stopped early,
// next() goes on after the record last handed on.
TEST_F(ResultStoreTest, ReadingToTheEndAtOnceGivesWhatNextGivesOneByOne) {
  const char* units[] = {"FEN FAKÜLTESİ", "EĞİTİM FAKÜLTESİ", "İKTİSAT FAKÜLTESİ"};
  for (int i = 1; i <= 40; ++i) ASSERT_TRUE(f.add(result((i * 37) % 101, (i * 7) % 5 * 10, units[i % 3])));
  SON r;
  ASSERT_TRUE(f.set(NOKEY, SON{}));
  ASSERT_TRUE(f.next(r));
  ASSERT_TRUE(f.remove());  // not handed on
  const FieldSet some(SON::layout(), {"OGRNO", "TOPLAM"});
  SON at2000, blank, at20;
  at2000.TOPLAM = 2000;
  at20.TOPLAM = 20;
  at20.OGRNO.set_number(50);
  const struct {
    int key;
    const SON* at;
  } cases[] = {{NOKEY, &blank}, {NOTKEY, &at2000}, {NOTKEY, &at20}, {KODKEY, &at2000}, {kRecordOrder, &blank}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    std::vector<std::pair<long long, int>> one, all;
    ASSERT_TRUE(f.set(c.key, *c.at));
    while (f.next(r, some)) one.emplace_back(r.OGRNO.number(), r.TOPLAM);
    ASSERT_TRUE(f.set(c.key, *c.at));
    const Status s = f.next_all(r, some, [&] {
      all.emplace_back(r.OGRNO.number(), r.TOPLAM);
      return true;
    });
    EXPECT_TRUE(s.is(Code::NoRecord)) << s.text();
    EXPECT_EQ(all, one);
    EXPECT_GT(one.size(), 10u);

    // Stopped after the tenth: next() reads the eleventh, and reading on at
    // once from there gives the rest.
    ASSERT_TRUE(f.set(c.key, *c.at));
    std::size_t n = 0;
    ASSERT_TRUE(f.next_all(r, some, [&] { return ++n < 10; }));
    ASSERT_TRUE(f.next(r, some));
    EXPECT_EQ(r.OGRNO.number(), one[10].first);
    std::vector<std::pair<long long, int>> rest;
    (void)f.next_all(r, some, [&] {
      rest.emplace_back(r.OGRNO.number(), r.TOPLAM);
      return true;
    });
    EXPECT_EQ(rest, (std::vector<std::pair<long long, int>>(one.begin() + 11, one.end())));
  }
}

// The sequence that keeps the order of addition: new files take the next
// number after the highest; files of earlier builds count on in the table
// SQLite keeps for that. Either way a record added after the last one went
// comes last.
TEST_F(TempDirTest, RecordOrderIsOrderOfAdditionInNewFilesAndInThoseOfEarlierBuilds) {
  for (const char* name : {"NEW.tps", "EARLIER.tps"}) {
    SCOPED_TRACE(name);
    File<RAP> r{ranking_file_kind()};
    r.set_name(name);
    ASSERT_TRUE(r.create());
    if (std::string_view(name) == "EARLIER.tps") {
      // The records table as earlier builds made it, its indexes again.
      sqlite3* db = nullptr;
      ASSERT_EQ(sqlite3_open(name, &db), SQLITE_OK);
      std::vector<std::string> ddl;
      sqlite3_stmt* st = nullptr;
      sqlite3_prepare_v2(db, "SELECT sql FROM sqlite_master WHERE tbl_name = 'records' ORDER BY type DESC", -1, &st,
                         nullptr);
      while (sqlite3_step(st) == SQLITE_ROW)
        ddl.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
      sqlite3_finalize(st);
      ASSERT_EQ(ddl.size(), 2u);
      const std::string plain = "seq INTEGER PRIMARY KEY";
      ASSERT_NE(ddl[0].find(plain), std::string::npos) << ddl[0];
      ddl[0].replace(ddl[0].find(plain), plain.size(), plain + " AUTOINCREMENT");
      ASSERT_EQ(sqlite3_exec(db, ("DROP TABLE records;" + ddl[0] + ";" + ddl[1]).c_str(), nullptr, nullptr, nullptr),
                SQLITE_OK);
      sqlite3_close(db);
    }
    ASSERT_TRUE(r.open());
    RAP x;
    for (int i : {1, 2, 3}) {
      x.OGRNO.set_number(i);
      x.OGRAD = i == 3 ? from_utf8("AYŞE") : "ZEYNEP";
      ASSERT_TRUE(r.add(x));
    }
    RAP at;
    at.OGRAD = from_utf8("AYŞE");
    ASSERT_TRUE(r.set(ADKEY, at));
    ASSERT_TRUE(r.next(x));
    ASSERT_EQ(x.OGRNO.number(), 3);
    ASSERT_TRUE(r.remove());  // the last one added
    for (int i : {4, 5}) {
      x.OGRNO.set_number(i);
      ASSERT_TRUE(r.add(x));
    }
    std::vector<long long> order;
    ASSERT_TRUE(r.set(kRecordOrder, x));
    while (r.next(x)) order.push_back(x.OGRNO.number());
    EXPECT_EQ(order, (std::vector<long long>{1, 2, 4, 5}));
  }
}

// A staged file is written as one whole: what was added is there once it is
// published, closed first or not, and no journal is left beside it.
TEST_F(TempDirTest, AStagedFileIsPublishedWithEverythingAddedToIt) {
  for (const bool close_first : {false, true}) {
    SCOPED_TRACE(close_first);
    File<RAP> r{ranking_file_kind()};
    r.set_name("SSONUC");
    ASSERT_TRUE(r.create_staged());
    ASSERT_TRUE(r.open());
    RAP x;
    // Its failures name the file it will become, not its temporary name.
    EXPECT_EQ(r.get(99, x).file(), "SSONUC.tps");
    for (int i = 1; i <= 300; ++i) {
      x.OGRNO.set_number(i);
      ASSERT_TRUE(r.add(x));
      if (i % 20 == 0) {
        ASSERT_TRUE(r.commit());
      }
    }
    if (close_first) r.close();
    ASSERT_TRUE(r.publish());
    EXPECT_FALSE(std::filesystem::exists("SSONUC.tps-wal"));
    ASSERT_TRUE(r.open());
    long long n = 0;
    ASSERT_TRUE(r.count(n));
    EXPECT_EQ(n, 300);
    r.close();
    for (const auto& e : std::filesystem::directory_iterator(".")) {
      EXPECT_EQ(e.path().filename().string().rfind(".SSONUC", 0), std::string::npos) << e.path();
    }
  }
}

TEST_F(TempDirTest, OperationsOnAnUnopenedFile) {
  File<SON> f{result_file_kind()};
  f.set_name("Sonuc.tps");
  SON r;
  long long n;
  for (const Status& s :
       {f.add(r), f.get(NOKEY, r), f.set(NOKEY, r), f.next(r), f.put(r), f.remove(), f.commit(), f.count(n)}) {
    EXPECT_TRUE(s.is(Code::NotOpen));
    EXPECT_FALSE(s.text().empty());
    EXPECT_EQ(s.file(), "Sonuc.tps");
  }
  EXPECT_TRUE(f.open().is(Code::FileNotFound));
  f.close();  // closing a file that is not open does nothing
}

TEST_F(TempDirTest, OpenTwiceIsAlreadyOpen) {
  File<SON> f{result_file_kind()};
  f.set_name("Sonuc.tps");
  ASSERT_TRUE(f.create());
  ASSERT_TRUE(f.open());
  EXPECT_TRUE(f.open().is(Code::AlreadyOpen));
  EXPECT_TRUE(f.is_open());
}

TEST_F(TempDirTest, BareNameGetsTheStoreExtension) {
  File<RAP> r{ranking_file_kind()};
  r.set_name("SSONUC");
  EXPECT_EQ(r.file_name(), "SSONUC.tps");
  r.set_name("SSONUC.TPS");
  EXPECT_EQ(r.file_name(), "SSONUC.TPS");
}

TEST_F(TempDirTest, ForeignFilesAreReportedAndLeftAlone) {
  // A result file of another layout: a ranking file under the result name.
  {
    File<RAP> other{ranking_file_kind()};
    other.set_name("rapor.tps");
    ASSERT_TRUE(other.create());
  }
  std::string sqlite_other;
  {
    sqlite3* db = nullptr;
    sqlite3_open("plain.db", &db);
    sqlite3_exec(db, "CREATE TABLE t(x); INSERT INTO t VALUES(1);", nullptr, nullptr, nullptr);
    sqlite3_close(db);
  }
  std::string random(3000, '\0');
  for (std::size_t i = 0; i < random.size(); ++i) random[i] = static_cast<char>((i * 7919u + 13u) % 251u);
  const std::string whole = read_file("rapor.tps");
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"random bytes", random},
      {"text", "merhaba\r\n"},
      {"empty", ""},
      {"other sqlite database", read_file("plain.db")},
      {"other layout", whole},
      {"truncated", whole.substr(0, 1500)},
  };
  for (const auto& c : cases) {
    test::write_file("Sonuc.tps", c.bytes);
    File<SON> f{result_file_kind()};
    f.set_name("Sonuc.tps");
    Status s = f.open();
    EXPECT_FALSE(s) << c.what;
    EXPECT_FALSE(s.is(Code::FileNotFound)) << c.what;
    EXPECT_FALSE(s.text().empty()) << c.what;
    EXPECT_TRUE(f.create().is(Code::NotOurs) || !f.create()) << c.what;
    EXPECT_EQ(read_file("Sonuc.tps"), c.bytes) << c.what;
    EXPECT_FALSE(std::filesystem::exists("Sonuc.tps-wal")) << c.what;
  }
}

TEST_F(TempDirTest, SecondWriterIsToldTheFileIsInUseWhileReadersRead) {
  File<SON> a{result_file_kind()};
  a.set_name("Sonuc.tps");
  ASSERT_TRUE(a.create());
  ASSERT_TRUE(a.open());
  ASSERT_TRUE(a.add(result(42, 77)));

  // Another program: a child process.
  const pid_t pid = ::fork();
  if (pid == 0) {
    File<SON> b{result_file_kind()};
    b.set_name("Sonuc.tps");
    Status s = b.open();
    ::_exit(s.is(Code::InUse) ? 0 : 1);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  // A plain SQLite reader still reads.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2("Sonuc.tps", &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT OGRNO, TOPLAM FROM records", -1, &st, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "00000000042");
  EXPECT_EQ(sqlite3_column_int(st, 1), 77);
  sqlite3_finalize(st);
  sqlite3_close(db);

  // Once closed, the file can be opened again.
  a.close();
  EXPECT_TRUE(a.open());
}

TEST_F(TempDirTest, AnAddThatSucceededSurvivesAKill) {
  {
    File<SON> f{result_file_kind()};
    f.set_name("Sonuc.tps");
    ASSERT_TRUE(f.create());
  }
  int pipefd[2];
  ASSERT_EQ(::pipe(pipefd), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    File<SON> f{result_file_kind()};
    f.set_name("Sonuc.tps");
    if (!f.open()) ::_exit(1);
    for (int i = 1; i <= 25; ++i) {
      if (!f.add(result(i, i))) ::_exit(2);
      if (i == 20 && !f.commit()) ::_exit(4);
    }
    const char ok = 'k';
    (void)::write(pipefd[1], &ok, 1);
    ::pause();  // killed here, without closing anything
    ::_exit(3);
  }
  ::close(pipefd[1]);
  char c = 0;
  ASSERT_EQ(::read(pipefd[0], &c, 1), 1);
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  ::close(pipefd[0]);

  File<SON> f{result_file_kind()};
  f.set_name("Sonuc.tps");
  ASSERT_TRUE(f.open());
  long long n = 0;
  ASSERT_TRUE(f.count(n));
  EXPECT_EQ(n, 25);
}

TEST_F(TempDirTest, RankingFileIsCreatedAnewAndReadInRecordOrder) {
  File<RAP> r{ranking_file_kind()};
  r.set_name("SSONUC");
  ASSERT_TRUE(r.create());
  ASSERT_TRUE(r.open());
  RAP x;
  x.OGRAD = "ZEYNEP";
  x.OGRNO.set_number(1);
  ASSERT_TRUE(r.add(x));
  x.OGRAD = "ALİ";
  x.OGRNO.set_number(2);
  ASSERT_TRUE(r.add(x));
  x.OGRNO.set_number(3);
  ASSERT_TRUE(r.add(x));  // same first name: the key allows duplicates
  RAP y;
  ASSERT_TRUE(r.set(kRecordOrder, y));
  std::vector<long long> order;
  while (r.next(y)) order.push_back(y.OGRNO.number());
  EXPECT_EQ(order, (std::vector<long long>{1, 2, 3}));
  ASSERT_TRUE(r.set(ADKEY, RAP{}));
  order.clear();
  while (r.next(y)) order.push_back(y.OGRNO.number());
  EXPECT_EQ(order, (std::vector<long long>{2, 3, 1}));
  r.close();
  ASSERT_TRUE(r.create());
  ASSERT_TRUE(r.open());
  long long n = -1;
  ASSERT_TRUE(r.count(n));
  EXPECT_EQ(n, 0);
}

TEST(KeyCodec, DescendingNumbersAndSelfDelimitingTexts) {
  KeyDef def{"K", {{"RPTKOD", Order::Collated, false}, {"TOPLAM", Order::Number, true}}, false};
  const auto parts = resolve_key(RAP::layout(), def);
  auto key = [&](std::string_view unit, int total) {
    RAP r;
    r.RPTKOD = unit;
    r.TOPLAM = total;
    return encode_key(parts, &r);
  };
  // A shorter text comes first whatever follows it; totals descend, negatives last.
  EXPECT_LT(key("AB", 0), key("ABC", 999));
  EXPECT_LT(key("AB", 120), key("AB", 95));
  EXPECT_LT(key("AB", 0), key("AB", -1));
  EXPECT_EQ(key("AB  ", 5), key("AB", 5));  // trailing spaces never count
  EXPECT_LT(key(" B", 5), key("A", 5));     // leading ones do
}

// What a file records of itself. A file written by an earlier build opens
// only while its kind, its layout signature and its key columns stay the same.
struct StoredKind {
  std::string kind;
  std::string layout;
  std::vector<std::string> indexes;  // the key indexes as SQLite holds them, by name
};

StoredKind stored_kind(const char* path) {
  StoredKind out;
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open_v2(path, &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "SELECT kind, layout FROM burs_meta", -1, &st, nullptr);
  if (sqlite3_step(st) == SQLITE_ROW) {
    out.kind = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    out.layout = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
  }
  sqlite3_finalize(st);
  sqlite3_prepare_v2(db, "SELECT sql FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL ORDER BY name", -1,
                     &st, nullptr);
  while (sqlite3_step(st) == SQLITE_ROW)
    out.indexes.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
  sqlite3_finalize(st);
  sqlite3_close(db);
  return out;
}

TEST_F(TempDirTest, FilesRecordTheKindLayoutAndKeysEarlierBuildsWrote) {
  File<SON> son{result_file_kind()};
  son.set_name("Sonuc.tps");
  ASSERT_TRUE(son.create());
  File<RAP> rap{ranking_file_kind()};
  rap.set_name("SSONUC.tps");
  ASSERT_TRUE(rap.create());

  const StoredKind s = stored_kind("Sonuc.tps");
  EXPECT_EQ(s.kind, "SONUC");
  EXPECT_EQ(s.layout,
            "OGRNO:2:11;OGRADI:0:20;OGRSOY:0:20;DOGYERAD:0:15;DOGTAR:0:11;BIRADI:0:40;BOLADI:0:40;MEMADR:0:121;"
            "MEMTLF:0:15;SRDADR:0:121;SRDTLF:0:15;ANNEBABA:0:2;BABAEGT:0:2;BABAMESLEK:0:2;ANNEEGT:0:2;"
            "ANNEMESLEK:0:2;SOSGUV:0:2;KARDES:0:2;K1AD:0:21;K1YAS:0:2;K1EGT:0:2;K1IS:0:15;K1MED:0:2;K2AD:0:21;"
            "K2YAS:0:2;K2EGT:0:2;K2IS:0:15;K2MED:0:2;K3AD:0:21;K3YAS:0:2;K3EGT:0:2;K3IS:0:15;K3MED:0:2;"
            "K4AD:1:20;K4YAS:0:2;K4EGT:0:2;K4IS:0:15;K4MED:0:2;K5AD:0:21;K5YAS:0:2;K5EGT:0:2;K5IS:0:15;"
            "K5MED:0:2;K6AD:0:21;K6YAS:0:2;K6EGT:0:2;K6IS:0:15;K6MED:0:2;GELIR:0:2;GEL1:0:1;GEL2:0:1;GEL3:0:1;"
            "GEL4:0:1;GEL5:0:1;GEL6:0:1;GID1:0:1;GID2:0:1;GID3:0:1;GID4:0:1;DGID:0:2;AYLIK:0:2;PARA1:0:1;"
            "PARA2:0:1;PARA3:0:1;PARA4:0:1;PARA5:0:1;PARA6:0:1;PARA7:0:1;PARA8:0:1;OBURS:0:51;ISI:0:1;"
            "ISAD:0:501;YDIL:0:1;YDILAD:0:2;YDILDUZEY:0:2;BILG:0:1;BILPROG:0:2;OGRBILGI:0:301;CGUN1:0:1;"
            "CGUN2:0:1;CGUN3:0:1;CGUN4:0:1;CGUN5:0:1;ODURUM:0:301;KABUL:0:1;BASTAR:5:0;BABAADI:0:20;"
            "BILDUZEY:0:2;MEMKODU:0:2;PARA9:0:1;PARA10:0:1;SRDTLF1:0:15;OZDUR:0:1;OZNED:0:51;K7AD:0:21;"
            "K7YAS:0:2;K7EGT:0:2;K7IS:0:15;K7MED:0:2;K8AD:0:21;K8YAS:0:2;K8EGT:0:2;K8IS:0:15;K8MED:0:2;G7:0:1;"
            "GELDIG:0:100;EV:0:1;EVDEG:0:20;GM:0:1;GMC1:0:1;GMC2:0:10;GMC3:0:1;GMDEG:0:20;GMC33:0:50;"
            "GID1MIK:0:30;GID2MIK:0:30;GID3MIK:0:30;GID4MIK:0:30;OTO:0:1;OTOMARKA:0:30;OTOMODEL:0:30;"
            "OTOYILI:0:30;KIRA:0:100;DIGPARA:0:50;ISSURE:0:200;CGUN11:0:30;CGUN22:0:30;CGUN33:0:30;CGUN44:0:30;"
            "CGUN55:0:30;HASTDUR:0:1;HASTNED:0:50;AYERLESIM:0:1;KALYER:0:1;AENGEL:0:1;AENGELNED:0:50;"
            "OGRCINS:0:1;TCKIMLIKNO:0:15;HDUR:3:0;HNED:0:50;DENE:0:1;DENENED:0:50;ANNEDUR:0:1;ANNEDUR1:0:50;"
            "BABADUR:0:1;BABADUR1:0:50;TOPLAM:5:0;|NOKEY;NOTKEY+d;KODKEY;");
  EXPECT_EQ(s.indexes, (std::vector<std::string>{R"(CREATE UNIQUE INDEX "i_KODKEY" ON records("k_KODKEY"))",
                                                 R"(CREATE UNIQUE INDEX "i_NOKEY" ON records("k_NOKEY"))",
                                                 R"(CREATE INDEX "i_NOTKEY" ON records("k_NOTKEY",seq))",
                                                 "CREATE INDEX i_journal_number ON journal(number, seq)"}));

  const StoredKind r = stored_kind("SSONUC.tps");
  EXPECT_EQ(r.kind, "RAPOR");
  EXPECT_EQ(r.layout, "OGRNO:2:11;OGRAD:0:20;OGRSOYAD:0:20;TOPLAM:5:0;RPTKOD:0:81;|ADKEY+d;");
  EXPECT_EQ(r.indexes, (std::vector<std::string>{R"(CREATE INDEX "i_ADKEY" ON records("k_ADKEY",seq))"}));
}

}  // namespace
}  // namespace burs::store
