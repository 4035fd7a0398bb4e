// The evaluation run through the real applicant table over ODBC, against the
// tests' PostgreSQL server (skipped when BURS_TEST_PG_CONN is not set).

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "database/odbc_applicant_table.h"
#include "evaluation/evaluation_run.h"
#include "records/cp1254.h"
#include "support/program_fixture.h"
#include "support/recorder.h"
#include "support/test_postgres.h"

namespace burs::evaluation {
namespace {

using test::PgDatabase;

// The real table, with a hook before each read.
class WatchedTable : public database::Applicants {
 public:
  explicit WatchedTable(std::unique_ptr<database::Applicants> inner) : inner_(std::move(inner)) {}
  std::function<void(int)> before_read;
  int reads = 0;

  Status open(std::string_view connection) override { return inner_->open(connection); }
  void close() override { inner_->close(); }
  bool is_open() const override { return inner_->is_open(); }
  Status select(std::string_view sql) override { return inner_->select(sql); }
  Status prepare(std::string_view sql) override { return inner_->prepare(sql); }
  Status execute(const std::vector<std::string>& p) override { return inner_->execute(p); }
  Status next(BRS& rec) override {
    if (before_read) before_read(++reads);
    return inner_->next(rec);
  }
  std::string_view number_as_read() const override { return inner_->number_as_read(); }

 private:
  std::unique_ptr<database::Applicants> inner_;
};

class EvaluationPg : public test::ProgramTest<WatchedTable> {
 protected:
  void SetUp() override {
    if (!PgDatabase::available()) GTEST_SKIP() << PgDatabase::skip_reason();
    db = std::make_unique<PgDatabase>();
    ASSERT_NO_FATAL_FAILURE(make_program(std::make_unique<WatchedTable>(database::make_odbc_applicant_table())));
    window = rec.open_progress_window("DEGERLENDIRME", 0, 100, 3);
  }
  void TearDown() override {
    window.reset();
    program.reset();
    db.reset();
  }
  std::unique_ptr<EvaluationRun> run_once(const std::string& connection) {
    auto run = std::make_unique<EvaluationRun>(*program, *window, rec, connection);
    run->opened();
    return run;
  }
  bool stored(const char* number, SON& s) {
    s.OGRNO = number;
    return program->SONUC.get(store::NOKEY, s).is_ok();
  }

  std::unique_ptr<PgDatabase> db;
  ui::Recorder rec;
  std::unique_ptr<ui::Window> window;
};

TEST_F(EvaluationPg, EvaluatesTheFixtureTable) {
  db->exec(
      "ALTER TABLE ogr.burs ALTER COLUMN ogradi TYPE text, ALTER COLUMN ogrsoy TYPE text, "
      "ALTER COLUMN ogrno TYPE text");
  // Scored answers through the real columns: 30 (father 29) + 50 (mother 29) + 100 + 6 + 10 (K1IS),
  // and 10 for EV, which the full row fills with "E".
  auto scored = PgDatabase::full_row("00000000001");
  PgDatabase::set(scored, "BABAMESLEK", "29");
  PgDatabase::set(scored, "ANNEMESLEK", "29");
  PgDatabase::set(scored, "GELIR", "01");
  PgDatabase::set(scored, "KIRA", "4");
  PgDatabase::set(scored, "K1IS", "HAYIR");
  PgDatabase::set(scored, "OGRADI", "ÇağlarŞükrüİsmailÖzgürĞün");  // 25 characters
  PgDatabase::set(scored, "OGRSOY", "Жан€");
  db->insert(scored);
  db->insert({{"OGRNO", "2"}, {"HDUR", "1"}});  // NULLs everywhere else
  db->insert({{"OGRNO", "12AB"}, {"HDUR", "1"}});
  db->insert({{"OGRNO", "123456789012"}, {"HDUR", "1"}});  // one digit too many
  db->insert({{"OGRNO", "00000000004"}, {"HDUR", "1"}, {"OZDUR", "E"}});
  db->insert({{"OGRNO", "00000000005"}, {"HDUR", "0"}, {"OZDUR", "E"}});
  db->insert({{"OGRNO", "00000000006"}, {"HDUR", "2"}});
  db->insert({{"OGRNO", "00000000007"}});
  // Already in the result file with another total.
  SON earlier;
  earlier.OGRNO = "00000000004";
  earlier.TOPLAM = 777;
  ASSERT_TRUE(program->SONUC.add(earlier));

  auto run = run_once(db->connection());
  EXPECT_TRUE(rec.stops().empty());
  EXPECT_FALSE(run->read_failed());
  EXPECT_EQ(run->count(), 5);
  EXPECT_EQ(stored_count(), 3);

  SON s;
  ASSERT_TRUE(stored("00000000001", s));
  EXPECT_EQ(s.TOPLAM, 206);
  EXPECT_EQ(s.OGRADI.value(), from_utf8("ÇağlarŞükrüİsmailÖzg"));
  EXPECT_EQ(s.OGRSOY.value(), "???\x80");
  EXPECT_EQ(s.KIRA.value(), "4");
  ASSERT_TRUE(stored("00000000002", s));
  EXPECT_EQ(s.TOPLAM, 0);
  EXPECT_TRUE(s.OGRADI.blank());
  ASSERT_TRUE(stored("00000000004", s));
  EXPECT_EQ(s.TOPLAM, 777);
  EXPECT_FALSE(stored("00000000005", s));

  const auto m = rec.messages();
  ASSERT_EQ(m.size(), 6u);
  EXPECT_NE(m[0].find("\"12AB\""), std::string::npos) << m[0];
  EXPECT_NE(m[1].find("\"123456789012\""), std::string::npos) << m[1];
  EXPECT_EQ(m[3], "00000000004 numaralı öğrencinin bilgileri önceden bulunmaktadır...");
  EXPECT_EQ(m[4], "00000000004 777");
  EXPECT_EQ(m[5], "Önceden kaydedilmiş 1 öğrencinin bilgileri değiştirilmedi; bu öğrenciler önceki puanlarını korudu.");

  // Rows come in the database's order; look them up by number.
  ASSERT_EQ(program->KONQUE.count(), 3u);
  for (const auto& row : program->KONQUE.items()) {
    if (row.OGRNO.view() == "00000000004") {
      EXPECT_EQ(row.TOPLAM.view(), "100");
    }
    if (row.OGRNO.view() == "00000000001") {
      EXPECT_EQ(row.OGRSOY.value(), "???\x80");
    }
  }
}

TEST_F(EvaluationPg, LostServerEndsTheRunAndKeepsWhatWasStored) {
  for (int i = 1; i <= 60; ++i) {
    db->insert({{"OGRNO", std::to_string(i)}, {"HDUR", "1"}, {"GELIR", "0" + std::to_string(1 + i % 9)}});
  }
  // Rows fetched ten at a time, so that the run still reads from the server
  // when the connection goes.
  const std::string connection = db->connection() + ";UseDeclareFetch=1;Fetch=10";
  table->before_read = [&](int n) {
    if (n == 25) {
      db->exec("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = '" + db->name() +
               "' AND pid <> pg_backend_pid()");
    }
  };
  auto run = run_once(connection);
  EXPECT_TRUE(run->read_failed());
  const auto m = rec.messages();
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].rfind("BURS DOSYASI OKUNAMADI...: ", 0), 0u) << m[0];
  EXPECT_GT(m[0].size(), std::string("BURS DOSYASI OKUNAMADI...: ").size());
  EXPECT_EQ(m[0].find(connection), std::string::npos);
  EXPECT_GE(run->count(), 24);
  EXPECT_LT(run->count(), 60);
  EXPECT_EQ(table->reads, run->count() + 1) << "the failed read is not repeated";

  // What was stored stays, also after the file is closed and opened again.
  const std::int64_t stored_before = run->stored();
  EXPECT_EQ(stored_before, run->count());
  program->SONUC.close();
  ASSERT_TRUE(program->SONUC.open());
  EXPECT_EQ(stored_count(), stored_before);
}

}  // namespace
}  // namespace burs::evaluation
