// The result store on the tests' own PostgreSQL and MariaDB servers: records
// come back byte for byte, the passes in each key's order are the result
// file's, two clerks correct at once, every client's entries form one
// chain, a second evaluation is refused naming the first, and a transaction
// whose connection is lost leaves nothing.

#include "serverstore/server_results.h"

#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "records/cp1254.h"
#include "records/layout.h"
#include "server_fixture.h"
#include "store/results.h"
#include "support/result_record.h"
#include "support/temp_dir.h"

namespace burs::serverstore {
namespace {

using test::ServerKind;

// Every text field holds Turkish letters and its full width where it can,
// every number kind its extremes.
SON full_record(int i) {
  SON r;
  const auto& fields = SON::layout().fields;
  // (With what an array or a statement would take for its own.)
  static const std::string letters = from_utf8("ÇĞİÖŞÜçğıöşü âîû İıIi\"\\{},'?");
  for (const Field& f : fields) {
    switch (f.kind) {
      case Kind::Text:
      case Kind::CStr: {
        std::string t;
        for (int j = 0; static_cast<int>(t.size()) < f.width; ++j)
          t += letters[static_cast<std::size_t>((i + j) % static_cast<int>(letters.size()))];
        // A leading blank and a text shorter than its field keep as they are.
        if (f.width > 2 && i % 2 == 0) t = " " + t.substr(0, static_cast<std::size_t>(f.width / 2));
        set_field_text(&r, f, t);
        break;
      }
      case Kind::Pic:
        break;
      case Kind::U8:
        set_field_int(&r, f, 255 - i % 3);
        break;
      case Kind::I16:
        set_field_int(&r, f, -32768 + i);
        break;
      case Kind::I32:
      case Kind::Date:
        set_field_int(&r, f, i % 2 ? 2147483647 - i : -2147483647 + i);
        break;
    }
  }
  r.OGRNO.set_number(1000 + i);
  return r;
}

bool same_bytes(const SON& a, const SON& b) {
  for (const Field& f : SON::layout().fields) {
    if (std::memcmp(reinterpret_cast<const char*>(&a) + f.offset, reinterpret_cast<const char*>(&b) + f.offset,
                    f.size) != 0)
      return false;
  }
  return true;
}

class ServerResultsTest : public ::testing::TestWithParam<ServerKind> {
 protected:
  void SetUp() override {
    if (!test::ServerDatabase::available(GetParam())) GTEST_SKIP() << test::ServerDatabase::skip_reason(GetParam());
    store_ = std::make_unique<test::ServerStore>(GetParam());
    conn_ = store_->connect();
    ASSERT_TRUE(create_result_set(*conn_, store_->dialect(), "2026-Güz", store_->schema()));
    results_ = open_results(*conn_);
  }
  std::unique_ptr<ServerResults> open_results(database::OdbcConnection& c) {
    auto r = std::make_unique<ServerResults>(c, store_->dialect(), store_->schema());
    EXPECT_TRUE(r->open("2026-Güz"));
    return r;
  }
  void add_all(ServerResults& r, const std::vector<SON>& records) {
    ASSERT_TRUE(r.begin_change());
    std::vector<bool> stored;
    Status s = r.insert_batch(records, stored);
    if (s) s = r.append_entry(store::kEntryRunPart, "", "kaydedilen " + std::to_string(records.size()), "");
    ASSERT_TRUE(r.end_change(s)) << s.text();
  }
  long long stored_count(database::OdbcConnection& c) {
    auto r = open_results(c);
    long long n = -1;
    EXPECT_TRUE(r->count(n));
    return n;
  }

  std::unique_ptr<test::ServerStore> store_;
  std::unique_ptr<database::OdbcConnection> conn_;
  std::unique_ptr<ServerResults> results_;
};

TEST_P(ServerResultsTest, RecordsComeBackByteForByte) {
  std::vector<SON> records;
  for (int i = 0; i < 6; ++i) records.push_back(full_record(i));
  // The file's own record: the test's result with the code page's bytes
  // that stand for no letter.
  SON odd = test::result_record(77, "Ayşe", "Işık", 861, "İİBF", "İŞLETME");
  odd.OGRSOY = "\x81\x8d";
  records.push_back(odd);
  add_all(*results_, records);

  // The same records through a result file: the server gives what it gives.
  test::TempDir dir;
  store::Results file;
  file.set_name(dir.file("Sonuc"));
  ASSERT_TRUE(file.create());
  ASSERT_TRUE(file.open());
  for (const SON& r : records) ASSERT_TRUE(file.add(r));
  for (const SON& r : records) {
    SON from_server, from_file;
    long long version = 0;
    ASSERT_TRUE(results_->fetch(r.OGRNO.value(), from_server, version));
    ASSERT_TRUE(file.look_up(r.OGRNO.value(), from_file));
    EXPECT_TRUE(same_bytes(from_server, from_file)) << r.OGRNO.str();
    EXPECT_EQ(version, 1);
  }
  SON first;
  long long version = 0;
  ASSERT_TRUE(results_->fetch(records[1].OGRNO.value(), first, version));
  EXPECT_TRUE(same_bytes(first, records[1]));
  EXPECT_TRUE(results_->fetch("99999999999", first, version).is(Code::RecordNotFound));

  // A record changed behind the program's back is refused as damaged.
  test::OdbcConnection raw(store_->connection());
  raw.exec("UPDATE " + store_->schema() + ".RESULTS SET OGRADI = 'Mehmet' WHERE OGRNO = ?",
           {std::string(records[2].OGRNO.value())});
  const Status damaged = results_->fetch(records[2].OGRNO.value(), first, version);
  EXPECT_FALSE(damaged);
  EXPECT_NE(damaged.text().find("olan kayıt bozuk"), std::string::npos) << damaged.text();
}

TEST_P(ServerResultsTest, ANumberStoredAlreadyOrTwiceIsPassedOverAndTheBatchGoesOn) {
  add_all(*results_, {test::result_record(5, "Ali", "Kaya", 300, "FEN", "FİZİK")});
  ASSERT_TRUE(results_->begin_change());
  std::vector<bool> stored;
  const std::vector<SON> batch = {
      test::result_record(4, "A", "B", 1, "FEN", "FİZİK"), test::result_record(5, "Başka", "Kayıt", 2, "FEN", "FİZİK"),
      test::result_record(6, "C", "D", 3, "FEN", "FİZİK"), test::result_record(4, "İkinci", "Kez", 4, "FEN", "FİZİK")};
  Status s = results_->insert_batch(batch, stored);
  EXPECT_EQ(stored, (std::vector<bool>{true, false, true, false}));
  if (s) s = results_->insert(test::result_record(6, "E", "F", 5, "FEN", "FİZİK"));
  EXPECT_TRUE(s.is(Code::DuplicateKey)) << s.text();
  ASSERT_TRUE(results_->end_change(Status::ok()));
  SON r;
  long long version = 0;
  ASSERT_TRUE(results_->fetch("00000000005", r, version));
  EXPECT_EQ(r.OGRADI.str(), "Ali");
  ASSERT_TRUE(results_->fetch("00000000004", r, version));
  EXPECT_EQ(r.TOPLAM, 1);
  EXPECT_EQ(stored_count(*conn_), 3);
}

TEST_P(ServerResultsTest, EachKeysOrderIsTheResultFilesFromAnyPlace) {
  // Units and names that a server collation would order otherwise (case,
  // the dotted and dotless i, Ç), totals that tie, numbers out of order.
  const char* units[] = {"İİBF", "iibf", "Çevre", "cevre", "Işık", "ILIK", "Zeytin", "ıslak"};
  std::vector<SON> records;
  for (int i = 0; i < 90; ++i) {
    const int number = (i * 37) % 97 + 1;
    records.push_back(test::result_record(number, "Ad", "Soyad", (i * 13) % 9 * 50, units[i % 8], units[(i / 8) % 8]));
  }
  // Two batches, so that the ties of the total come from both.
  add_all(*results_, std::vector<SON>(records.begin(), records.begin() + 45));
  add_all(*results_, std::vector<SON>(records.begin() + 45, records.end()));

  test::TempDir dir;
  store::Results file;
  file.set_name(dir.file("Sonuc"));
  ASSERT_TRUE(file.create());
  ASSERT_TRUE(file.open());
  for (const SON& r : records) ASSERT_TRUE(file.add(r));

  const store::FieldSet only(SON::layout(), {"OGRNO"});
  for (const int key : {int(store::NOKEY), int(store::NOTKEY), int(store::KODKEY), store::kRecordOrder}) {
    for (const SON& from : {SON{}, records[30]}) {
      std::vector<std::string> server, local;
      const Status s = results_->for_each(
          key, from, &only,
          [&](const SON& r) {
            server.push_back(r.OGRNO.str());
            return true;
          },
          7);
      EXPECT_TRUE(s.is(Code::NoRecord)) << s.text();
      if (key == store::kRecordOrder && !from.OGRNO.blank()) continue;  // no place in the order of addition
      (void)file.for_each(key, from, only, [&](const SON& r) {
        local.push_back(r.OGRNO.str());
        return true;
      });
      EXPECT_EQ(server, local) << "key " << key;
      // (A blank total stands last on the total's key.)
      if (from.OGRNO.blank() && (key == store::NOKEY || key == store::kRecordOrder)) {
        EXPECT_EQ(server.size(), records.size());
      }
    }
  }
  // Stopped by the caller: ok, nothing after.
  int seen = 0;
  EXPECT_TRUE(results_->for_each(
      store::NOTKEY, SON{}, nullptr, [&](const SON&) { return ++seen < 10; }, 4));
  EXPECT_EQ(seen, 10);
}

TEST_P(ServerResultsTest, TwoClerksDifferentResultsBothTheSameTheSecondRefusedNamingTheFirst) {
  add_all(*results_, {test::result_record(1, "Ali", "Kaya", 300, "FEN", "FİZİK"),
                      test::result_record(2, "Ayşe", "Işık", 400, "FEN", "FİZİK")});
  auto conn_b = store_->connect();
  auto clerk_a = open_results(*conn_);
  auto clerk_b = open_results(*conn_b);
  const std::string one = "00000000001", two = "00000000002";
  SON a1, b1, b2;
  long long va1 = 0, vb1 = 0, vb2 = 0;
  ASSERT_TRUE(clerk_a->fetch(one, a1, va1));
  ASSERT_TRUE(clerk_b->fetch(one, b1, vb1));
  ASSERT_TRUE(clerk_b->fetch(two, b2, vb2));

  auto correct = [](ServerResults& r, const std::string& number, long long version, SON now) {
    if (Status s = r.begin_change(); !s) return s;
    Status s = r.replace(number, version, now);
    if (s) s = r.append_entry(store::kEntryCorrect, number, "TOPLAM: 300 → 500", "Belge geldi");
    return r.end_change(s);
  };
  a1.TOPLAM = 500;
  ASSERT_TRUE(correct(*clerk_a, one, va1, a1));
  b2.TOPLAM = 450;
  ASSERT_TRUE(correct(*clerk_b, two, vb2, b2));

  b1.TOPLAM = 600;
  const Status refused = correct(*clerk_b, one, vb1, b1);
  EXPECT_TRUE(refused.is(Code::InUse));
  store::JournalEntry first;
  ASSERT_TRUE(clerk_a->read_entries(one, [&](const store::JournalEntry& e) { first = e; }));
  EXPECT_EQ(refused.text(), "Öğrenci numarası 00000000001 olan sonuç siz okuduktan sonra değiştirilmiş (DÜZELT: " +
                                first.user + ", " + first.host + " bilgisayarında, " + first.time +
                                "); değişikliğiniz kaydedilmedi. Sonucu yeniden okuyun.");
  SON now;
  long long version = 0;
  ASSERT_TRUE(clerk_b->fetch(one, now, version));
  EXPECT_EQ(now.TOPLAM, 500);
  EXPECT_EQ(version, 2);
  // The refused change left no entry.
  int entries = 0;
  ASSERT_TRUE(clerk_b->read_entries(one, [&](const store::JournalEntry&) { ++entries; }));
  EXPECT_EQ(entries, 1);

  // A deletion of what was read before a change is refused the same way;
  // one of what is current goes through, and then the result is gone.
  ASSERT_TRUE(clerk_a->begin_change());
  EXPECT_TRUE(clerk_a->erase(one, 1).is(Code::InUse));
  Status s = clerk_a->erase(one, 2);
  if (s) s = clerk_a->append_entry(store::kEntryRemove, one, "silindi", "");
  ASSERT_TRUE(clerk_a->end_change(s));
  ASSERT_TRUE(clerk_b->begin_change());
  EXPECT_TRUE(clerk_b->replace(one, 2, b1).is(Code::RecordNotFound));
  ASSERT_TRUE(clerk_b->end_change(Status::ok()));
}

TEST_P(ServerResultsTest, InterleavedWritersMakeOneSoundChain) {
  constexpr int kEach = 15;
  // A long entry, such as a deletion's whole record, comes back whole.
  const std::string long_content(9000, 'x');
  auto writer = [&](int who) {
    auto c = store_->connect();
    auto r = open_results(*c);
    for (int i = 0; i < kEach; ++i) {
      Status s = r->begin_change();
      if (!s) {
        ADD_FAILURE() << s.text();
        return;
      }
      SON rec = test::result_record(who * 1000 + i, "Ad", "Soyad", i, "FEN", "FİZİK");
      s = r->insert(rec);
      if (s) s = r->append_entry(store::kEntryAdd, rec.OGRNO.value(), i == 3 ? long_content : "ekleme", "Çağrı");
      s = r->end_change(s);
      if (!s) ADD_FAILURE() << s.text();
    }
  };
  std::thread a(writer, 1), b(writer, 2);
  a.join();
  b.join();

  store::ChainState state;
  ASSERT_TRUE(results_->check_journal(state));
  EXPECT_TRUE(state.sound()) << state.text();
  EXPECT_EQ(state.entries, 2 * kEach);
  EXPECT_EQ(state.results, 2 * kEach);
  long long seq = 0;
  int longs = 0;
  ASSERT_TRUE(results_->read_entries({}, [&](const store::JournalEntry& e) {
    EXPECT_EQ(e.seq, ++seq);
    EXPECT_EQ(e.reason, "Çağrı");
    if (e.content == long_content) ++longs;
  }));
  EXPECT_EQ(longs, 2);

  // An entry changed, or the last ones cut off, break the chain there.
  test::OdbcConnection raw(store_->connection());
  const std::string journal = store_->schema() + ".JOURNAL";
  raw.exec("UPDATE " + journal + " SET REASON = 'başka' WHERE SEQ = 7");
  ASSERT_TRUE(results_->check_journal(state));
  EXPECT_EQ(state.first_bad, 7);
  raw.exec("UPDATE " + journal + " SET REASON = 'Çağrı' WHERE SEQ = 7");
  raw.exec("DELETE FROM " + journal + " WHERE SEQ > 28");
  ASSERT_TRUE(results_->check_journal(state));
  EXPECT_EQ(state.first_bad, 29);
}

TEST_P(ServerResultsTest, ASecondEvaluationIsRefusedNamingTheFirst) {
  auto lock_a = store_->connect();
  auto lock_b = store_->connect();
  auto conn_b = store_->connect();
  auto run_b = open_results(*conn_b);
  ASSERT_TRUE(results_->begin_run(*lock_a));
  const Status refused = run_b->begin_run(*lock_b);
  EXPECT_TRUE(refused.is(Code::InUse));
  const store::JournalEntry me = store::file_internals::entry_now();
  EXPECT_EQ(
      refused.text().rfind(
          "Bu sonuç kümesinde başka bir değerlendirme sürüyor: " + me.user + ", " + me.host + " bilgisayarında, ", 0),
      0u)
      << refused.text();
  EXPECT_NE(refused.text().find("zamanından beri (" + me.program + "). Değerlendirme başlatılmadı."),
            std::string::npos);
  ASSERT_TRUE(results_->end_run());
  ASSERT_TRUE(run_b->begin_run(*lock_b));
  // A run whose connection ends without a word lets the lock go with it.
  lock_b->disconnect();
  auto lock_c = store_->connect();
  EXPECT_TRUE(results_->begin_run(*lock_c));
  ASSERT_TRUE(results_->end_run());
}

TEST_P(ServerResultsTest, AConnectionLostMidBatchLeavesNothing) {
  std::vector<SON> records;
  for (int i = 0; i < 600; ++i) records.push_back(test::result_record(i + 1, "Ad", "Soyad", i, "FEN", "FİZİK"));
  ASSERT_TRUE(results_->begin_change());
  std::vector<bool> stored;
  const Status added = results_->insert_batch(records, stored);
  ASSERT_TRUE(added) << added.text();
  ASSERT_TRUE(results_->append_entry(store::kEntryRunPart, "", "kaydedilen 600", ""));
  // The server ends the connection before the commit.
  test::OdbcConnection killer(store_->connection());
  test::OdbcConnection self_probe(store_->connection());
  {
    database::OdbcStatement st(*conn_);
    ASSERT_TRUE(st.allocate());
    const bool pg = GetParam() == ServerKind::PostgreSql;
    ASSERT_TRUE(st.execute_direct(pg ? "SELECT pg_backend_pid()" : "SELECT CONNECTION_ID()", ""));
    const auto rows = st.text_rows(40);
    ASSERT_EQ(rows.size(), 1u);
    const std::string id = *rows[0][0];
    killer.exec(pg ? "SELECT pg_terminate_backend(" + id + ")" : "KILL CONNECTION " + id);
  }
  EXPECT_FALSE(results_->end_change(Status::ok()));
  auto fresh = store_->connect();
  EXPECT_EQ(stored_count(*fresh), 0);
  auto r = open_results(*fresh);
  store::ChainState state;
  ASSERT_TRUE(r->check_journal(state));
  EXPECT_EQ(state.entries, 0);
  EXPECT_TRUE(state.sound());
}

INSTANTIATE_TEST_SUITE_P(Servers, ServerResultsTest, test::kServers, test::server_name);

}  // namespace
}  // namespace burs::serverstore
