// The evaluation run through the real applicant table over ODBC, against
// each real server of the tests (PostgreSQL, MariaDB; each skipped when its
// server is not running).

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "database/odbc_applicant_table.h"
#include "evaluation/evaluation_run.h"
#include "records/cp1254.h"
#include "support/program_fixture.h"
#include "support/recorder.h"
#include "support/test_servers.h"

namespace burs::evaluation {
namespace {

using test::PgDatabase;
using test::ServerKind;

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
  std::vector<std::string> non_text_columns() const override { return inner_->non_text_columns(); }

 private:
  std::unique_ptr<database::Applicants> inner_;
};

class EvaluationServers : public test::ProgramTest<WatchedTable>, public ::testing::WithParamInterface<ServerKind> {
 protected:
  void SetUp() override {
    if (!test::ServerDatabase::available(GetParam())) GTEST_SKIP() << test::ServerDatabase::skip_reason(GetParam());
    db = test::ServerDatabase::make(GetParam());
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
    return program->SONUC.look_up(s.OGRNO.view(), s).is_ok();
  }

  bool postgres() const { return GetParam() == ServerKind::PostgreSql; }

  std::unique_ptr<test::ServerDatabase> db;
  ui::Recorder rec;
  std::unique_ptr<ui::Window> window;
};

TEST_P(EvaluationServers, EvaluatesTheFixtureTable) {
  db->set_type("OGRADI", "text");
  db->set_type("OGRSOY", "text");
  db->set_type("OGRNO", postgres() ? "text" : "varchar(20)");  // MariaDB keys no TEXT without a length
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

  // The rows, and so the messages about them, come in the server's order.
  const auto m = rec.messages();
  ASSERT_EQ(m.size(), 7u);
  auto shown = [&](const std::string& part) {
    return std::count_if(m.begin(), m.end(), [&](const std::string& t) { return t.find(part) != std::string::npos; });
  };
  EXPECT_EQ(shown("\"12AB\""), 1);
  EXPECT_EQ(shown("\"123456789012\""), 1);
  EXPECT_EQ(shown("00000000004 numaralı öğrencinin bilgileri önceden bulunmaktadır..."), 1);
  EXPECT_EQ(shown("00000000004 777"), 1);
  EXPECT_EQ(m[5], "Önceden kaydedilmiş 1 öğrencinin bilgileri değiştirilmedi; bu öğrenciler önceki puanlarını korudu.");
  EXPECT_EQ(m[6],
            "Öğrenci numarası geçersiz olan 2 etkin başvuru değerlendirilmedi (numara 1 ile 11 arası rakam olmalı).");

  // Rows come in the database's order; look them up by number.
  ASSERT_EQ(program->KONQUE.count(), 3u);
  for (std::size_t i = 0; i < program->KONQUE.count(); ++i) {
    const KONQUE_ENTRY row = program->KONQUE[i];
    if (row.OGRNO.view() == "00000000004") {
      EXPECT_EQ(row.TOPLAM.view(), "100");
    }
    if (row.OGRNO.view() == "00000000001") {
      EXPECT_EQ(row.OGRSOY.value(), "???\x80");
    }
  }
}

// Codes kept as numbers arrive without their leading zeros and would change
// the scores: the columns are named in one stop prompt before anything is
// scored; going on scores as read, ending stores nothing.
TEST_P(EvaluationServers, TextColumnsHoldingNumbersAreNamedBeforeScoring) {
  const std::string number_type = postgres() ? "numeric(2)" : "decimal(2)";
  db->set_type("BABAMESLEK", number_type);
  db->set_type("GELIR", number_type);
  auto row = PgDatabase::full_row("00000000001");
  PgDatabase::set(row, "BABAMESLEK", "29");
  PgDatabase::set(row, "GELIR", "01");
  db->insert(row);
  for (const ui::StopAnswer answer : {ui::StopAnswer::End, ui::StopAnswer::GoOn}) {
    SCOPED_TRACE(answer == ui::StopAnswer::End ? "end" : "go on");
    rec.events.clear();
    program->BURS().close();  // each run opens the table
    rec.stop_answers = {answer};
    program->end_requested = false;
    auto run = run_once(db->connection());
    const auto stops = rec.stops();
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_EQ(stops[0].rfind("Başvuru tablosunun şu sütunları metin değil: BABAMESLEK (", 0), 0u) << stops[0];
    EXPECT_NE(stops[0].find(", GELIR ("), std::string::npos) << stops[0];
    EXPECT_NE(stops[0].find("CHAR ya da VARCHAR"), std::string::npos) << stops[0];
    EXPECT_EQ(run->count(), answer == ui::StopAnswer::End ? 0 : 1);
    EXPECT_EQ(stored_count(), answer == ui::StopAnswer::End ? 0 : 1);
  }
  SON s;
  ASSERT_TRUE(stored("00000000001", s));
  EXPECT_EQ(s.GELIR.value(), "1") << "scored as read";
}

INSTANTIATE_TEST_SUITE_P(Servers, EvaluationServers, test::kServers, test::server_name);

// The server ends the connection during the run (PostgreSQL's own means).
class EvaluationPg : public EvaluationServers {};

TEST_P(EvaluationPg, LostServerEndsTheRunAndKeepsWhatWasStored) {
  auto& pg = static_cast<test::PgServerDatabase&>(*db).pg();
  for (int i = 1; i <= 60; ++i) {
    db->insert({{"OGRNO", std::to_string(i)}, {"HDUR", "1"}, {"GELIR", '0' + std::to_string(1 + i % 9)}});
  }
  // Rows fetched ten at a time, so that the run still reads from the server
  // when the connection goes.
  const std::string connection = db->connection() + ";UseDeclareFetch=1;Fetch=10";
  table->before_read = [&](int n) {
    if (n == 25) {
      pg.exec("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = '" + pg.name() +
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

INSTANTIATE_TEST_SUITE_P(Server, EvaluationPg, ::testing::Values(ServerKind::PostgreSql), test::server_name);

}  // namespace
}  // namespace burs::evaluation
