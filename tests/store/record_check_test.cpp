// Every record proves itself when it is read: its checksum against its
// stored values and keys, and each key against the key its fields give. A
// damaged record is refused by every read that reaches it, named by its
// number, and never handed on with wrong data; the whole check finds every
// damaged record and goes on past it.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "records/cp1254.h"
#include "records/result_records.h"
#include "store/indexed_file.h"
#include "store/results.h"
#include "support/temp_dir.h"

namespace burs::store {
namespace {

using test::TempDirTest;

void exec(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  char* msg = nullptr;
  const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &msg);
  EXPECT_EQ(rc, SQLITE_OK) << (msg ? msg : "") << " in " << sql;
  sqlite3_free(msg);
  sqlite3_close(db);
}

// Three results; the second, 20200000002, is the one damaged.
void three_results() {
  Results f;
  ASSERT_TRUE(f.create());
  ASSERT_TRUE(f.open());
  const char* surnames[] = {"AKSOY", "KORKMAZ", "ÇELİK"};
  for (int i = 0; i < 3; ++i) {
    SON r;
    r.OGRNO.set_number(20200000001 + i);
    r.OGRADI = "AYŞE";
    r.OGRSOY = from_utf8(surnames[i]);
    r.BIRADI = from_utf8("TIP FAKÜLTESİ");
    r.TOPLAM = 300 - 100 * i;
    ASSERT_TRUE(f.add(r));
  }
}

// The reads a job makes, each to the end of the file or to the record it
// looks up: the numbers handed on and the status that ended the read.
struct Read {
  const char* name;
  Status (*run)(Results& f, std::vector<long long>& seen);
};

Status pass(Results& f, int key, Results::Reading how, std::vector<long long>& seen) {
  SON from;
  from.TOPLAM = 9999;
  const FieldSet only(SON::layout(), {"OGRNO", "OGRSOY", "TOPLAM"});
  return f.for_each(
      key, from, only,
      [&](const SON& r) {
        seen.push_back(r.OGRNO.number());
        return true;
      },
      how);
}

const Read kReads[] = {
    {"look-up by number",
     [](Results& f, std::vector<long long>& seen) {
       SON r;
       const Status s = f.look_up("20200000002", r);
       if (s) seen.push_back(r.OGRNO.number());
       return s;
     }},
    {"every field, number key",
     [](Results& f, std::vector<long long>& seen) {
       return f.for_each(NOKEY, SON(), [&](const SON& r) {
         seen.push_back(r.OGRNO.number());
         return true;
       });
     }},
    {"some fields one by one, total key",
     [](Results& f, std::vector<long long>& seen) { return pass(f, NOTKEY, Results::Reading::OneByOne, seen); }},
    {"gathered, total key",
     [](Results& f, std::vector<long long>& seen) { return pass(f, NOTKEY, Results::Reading::Gathered, seen); }},
    {"gathered, unit key",
     [](Results& f, std::vector<long long>& seen) { return pass(f, KODKEY, Results::Reading::Gathered, seen); }},
};

// A damage of the second record, made with SQL behind the program's back.
struct Damage {
  const char* name;
  const char* sql;
};
const Damage kDamages[] = {
    {"a letter of the surname", "UPDATE records SET OGRSOY='K\"RKMAZ' WHERE OGRNO='20200000002'"},
    {"the total", "UPDATE records SET TOPLAM=TOPLAM+1 WHERE OGRNO='20200000002'"},
    {"the number key", "UPDATE records SET k_NOKEY=CAST(k_NOKEY||x'00' AS BLOB) WHERE OGRNO='20200000002'"},
    {"the total key, another record's",
     "UPDATE records SET k_NOTKEY=(SELECT k_NOTKEY FROM records WHERE OGRNO='20200000001') "
     "WHERE OGRNO='20200000002'"},
};

TEST_F(TempDirTest, ARecordDamagedInAFieldOrAKeyIsRefusedByEveryReadThatReachesIt) {
  for (const Damage& d : kDamages) {
    three_results();
    exec("Sonuc.tps", d.sql);
    for (const Read& read : kReads) {
      for (const bool writer : {false, true}) {
        SCOPED_TRACE(std::string(d.name) + " / " + read.name + (writer ? " / writer" : " / reader"));
        Results f;
        ASSERT_TRUE(writer ? f.open() : f.open_for_reading()) << "the open looks at no record";
        std::vector<long long> seen;
        const Status s = read.run(f, seen);
        // A damaged key may hide the record from a look-up by that key: it is
        // then not found, never handed on.
        if (s.is(Code::RecordNotFound)) continue;
        EXPECT_TRUE(s.is(Code::Io)) << s.text();
        EXPECT_NE(s.text().find("Öğrenci numarası 20200000002 olan kayıt bozuk"), std::string::npos) << s.text();
        EXPECT_EQ(std::count(seen.begin(), seen.end(), 20200000002LL), 0) << "handed on with wrong data";
      }
    }
    Results f;
    ASSERT_TRUE(f.open_for_reading());
    WholeCheck found;
    std::vector<std::string> said;
    const Status whole = f.check_whole(found, [&](const Status& s) { said.push_back(s.text()); });
    EXPECT_FALSE(whole) << d.name;
    EXPECT_TRUE(found.structure) << d.name << ": " << found.structure.text();
    EXPECT_EQ(found.records, 3);
    EXPECT_EQ(found.damaged, 1) << d.name;
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find("20200000002"), std::string::npos) << said[0];
    f.close();
    std::filesystem::remove("Sonuc.tps");
  }
}

// A key rewritten as a text, which SQLite orders before every key: the
// record drops out of every pass on that key unseen, and only the whole
// check finds it.
TEST_F(TempDirTest, AKeyThatHidesItsRecordIsFoundByTheWholeCheck) {
  three_results();
  exec("Sonuc.tps", "UPDATE records SET k_NOTKEY=CAST(k_NOTKEY AS TEXT) WHERE OGRNO='20200000002'");
  Results f;
  ASSERT_TRUE(f.open_for_reading());
  std::vector<long long> seen;
  EXPECT_TRUE(pass(f, NOTKEY, Results::Reading::OneByOne, seen).is(Code::NoRecord));
  EXPECT_EQ(seen, (std::vector<long long>{20200000001, 20200000003})) << "left out unseen by a pass";
  WholeCheck found;
  std::vector<std::string> said;
  EXPECT_FALSE(f.check_whole(found, [&](const Status& s) { said.push_back(s.text()); }));
  ASSERT_EQ(said.size(), 1u);
  EXPECT_NE(said[0].find("20200000002"), std::string::npos) << said[0];
}

// One byte flipped inside a record's surname in the file itself: the file
// opens and every other record reads, but that one is refused.
TEST_F(TempDirTest, AByteFlippedInTheFileIsRefusedWhenItsRecordIsRead) {
  three_results();
  std::string bytes = test::read_file("Sonuc.tps");
  // The record's own bytes, and those of its journal entry.
  std::size_t flipped = 0;
  for (std::size_t at = bytes.find("KORKMAZ"); at != std::string::npos; at = bytes.find("KORKMAZ", at + 1)) {
    bytes[at + 1] = '"';
    ++flipped;
  }
  ASSERT_GT(flipped, 0u);
  test::write_file("Sonuc.tps", bytes);
  Results f;
  ASSERT_TRUE(f.open_for_reading());
  SON r;
  EXPECT_TRUE(f.look_up("20200000001", r));
  EXPECT_TRUE(f.look_up("20200000003", r));
  const Status s = f.look_up("20200000002", r);
  EXPECT_NE(s.text().find("Öğrenci numarası 20200000002 olan kayıt bozuk"), std::string::npos) << s.text();
  EXPECT_EQ(r.OGRNO.number(), 20200000003) << "the record given is left as it was";
}

// A key rewritten in a file of the earlier layout, whose records carry no
// checksum, is caught by the key its fields give.
TEST_F(TempDirTest, AKeyRewrittenInAFileWithoutChecksumsIsCaught) {
  std::filesystem::copy_file(std::string(BURS_TEST_DATA) + "/layout_v3/Sonuc.tps", "Sonuc.tps");
  std::filesystem::permissions("Sonuc.tps", std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  exec("Sonuc.tps",
       "UPDATE records SET k_NOTKEY=(SELECT k_NOTKEY FROM records ORDER BY k_NOTKEY LIMIT 1) "
       "WHERE OGRNO='20200000007'");
  Results f;
  ASSERT_TRUE(f.open_for_reading());
  std::vector<long long> seen;
  const Status s = pass(f, NOTKEY, Results::Reading::OneByOne, seen);
  EXPECT_NE(s.text().find("Öğrenci numarası 20200000007 olan kayıt bozuk"), std::string::npos) << s.text();
  EXPECT_EQ(std::count(seen.begin(), seen.end(), 20200000007LL), 0);
}

}  // namespace
}  // namespace burs::store
