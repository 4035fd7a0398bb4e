// The export's look-up against each real server of the tests through ODBC
// (PostgreSQL, MariaDB with its default settings): the unqualified table
// name, the exact number whatever else begins with it, the key's index, and
// the same BILGI.TXT as on SQLite after an evaluation and a row changed since.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "database/applicant_schema.h"
#include "database/applicants.h"
#include "database/demo_data.h"
#include "database/odbc_applicant_table.h"
#include "evaluation/evaluation_run.h"
#include "outputs/ascii_export.h"
#include "outputs_fixture.h"
#include "support/odbc_connection.h"
#include "support/recorder.h"
#include "support/test_servers.h"

namespace burs::outputs {
namespace {

using burs::test::OutputsTest;
using test::PgDatabase;
using test::ServerKind;

class AsciiExportServers : public test::TempDirTest, public ::testing::WithParamInterface<ServerKind> {
 protected:
  void SetUp() override {
    if (!test::ServerDatabase::available(GetParam())) GTEST_SKIP() << test::ServerDatabase::skip_reason(GetParam());
    TempDirTest::SetUp();
    db = test::ServerDatabase::make(GetParam());
    new_program();
  }
  void TearDown() override {
    if (!db) return;
    p.reset();
    db.reset();
    TempDirTest::TearDown();
  }
  void new_program() {
    p.reset();
    std::filesystem::remove("Sonuc.tps");
    std::filesystem::remove("Sonuc.tps-checked");
    p = std::make_unique<Program>(database::make_odbc_applicant_table());
    p->registry_file = dir_ + "/registry.reg";
    ASSERT_TRUE(p->SONUC.create());
    ASSERT_TRUE(p->SONUC.open());
  }
  void add(std::string_view number, std::int32_t total) {
    SON s;
    s.OGRNO = number;
    s.TOPLAM = total;
    s.BABAEGT = "03";
    ASSERT_TRUE(p->SONUC.add(s));
  }
  // Runs the export on the open table; the messages it showed.
  std::vector<std::string> run_export(std::int64_t* found = nullptr) {
    ui::Recorder ui;
    auto window = ui.open_progress_window("ASCII DOSYASI", 0, 100, 3);
    AsciiExport report(*p, *window, ui);
    report.opened();
    if (found) *found = report.found();
    EXPECT_TRUE(ui.stops().empty());
    return ui.messages();
  }
  bool postgres() const { return GetParam() == ServerKind::PostgreSql; }

  std::unique_ptr<test::ServerDatabase> db;
  std::unique_ptr<Program> p;
};

TEST_P(AsciiExportServers, LooksEachResultUpByItsExactNumber) {
  auto row = PgDatabase::full_row("00000000123");
  PgDatabase::set(row, "BABAEGT", "05");
  db->insert(row);
  db->insert(PgDatabase::full_row("12345678901"));
  db->insert(PgDatabase::full_row("00000001123"));
  add("00000000123", 90);
  add("123", 80);          // finds 12345678901 by its prefix only
  add("0000000_123", 70);  // '_' is no wildcard: finds nothing
  ASSERT_TRUE(p->BURS().open(db->connection()));
  std::int64_t found = 0;
  const auto messages = run_export(&found);
  EXPECT_TRUE(messages.empty()) << messages.at(0);
  EXPECT_EQ(found, 1);
  const auto lines = OutputsTest::lines_of(OutputsTest::read_file("BILGI.TXT"));
  ASSERT_EQ(lines.size(), 4u);
  const Field& egt = ASC::layout().field("BABAEGT");
  EXPECT_EQ(lines[1].substr(egt.offset, 2), "05");
  EXPECT_EQ(lines[1].substr(ASC::layout().field("HDUR").offset, 1), "1");
  EXPECT_EQ(lines[2].substr(egt.offset, 2), "03");
  EXPECT_EQ(lines[3].substr(egt.offset, 2), "03");
}

// The column as a database's owner may have declared it: the rows that the
// number begins with are the same, blanks at its end or not.
TEST_P(AsciiExportServers, CopiesTheRowOfExactlyTheNumberWhateverTheColumnsType) {
  add("12345678901", 90);
  add("00000000555", 80);
  add("00000000123", 70);
  // MariaDB keys no TEXT column without a length.
  std::vector<std::string> types = {"varchar(12)", "char(12)"};
  if (postgres()) types.push_back("text");
  for (const std::string& type : types) {
    SCOPED_TRACE(type);
    db->exec("DELETE FROM OGR.BURS");
    db->set_type("OGRNO", type);
    for (const auto& [number, egt] : std::vector<std::pair<std::string, std::string>>{
             {"12345678901", "05"}, {"123456789012", "07"}, {"000000005551", "07"}, {"00000000123 ", "05"}}) {
      auto row = PgDatabase::full_row(number);
      PgDatabase::set(row, "BABAEGT", egt);
      db->insert(row);
    }
    ASSERT_TRUE(p->BURS().open(db->connection()));
    std::int64_t found = 0;
    const auto messages = run_export(&found);
    p->BURS().close();
    EXPECT_TRUE(messages.empty()) << messages.at(0);
    EXPECT_EQ(found, 2);
    const auto lines = OutputsTest::lines_of(OutputsTest::read_file("BILGI.TXT"));
    ASSERT_EQ(lines.size(), 4u);
    const Field& egt = ASC::layout().field("BABAEGT");
    EXPECT_EQ(lines[1].substr(egt.offset, 2), "05");
    EXPECT_EQ(lines[2].substr(egt.offset, 2), "03");
    EXPECT_EQ(lines[3].substr(egt.offset, 2), "05");
  }
}

// A student number held as a number cannot be looked up by the result's
// text: the export says so once, naming the column, and writes the results.
TEST_P(AsciiExportServers, NumericStudentNumberIsRefusedByName) {
  db->set_type("OGRNO", postgres() ? "numeric(11)" : "decimal(11)");
  db->insert(PgDatabase::full_row("123"));
  add("00000000123", 90);
  ASSERT_TRUE(p->BURS().open(db->connection()));
  std::int64_t found = -1;
  const auto messages = run_export(&found);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].rfind("BURS DOSYASI OKUNAMADI...: Öğrenci numarası sütunu metin değil: OGRNO (", 0), 0u)
      << messages[0];
  EXPECT_EQ(found, 0);
  EXPECT_EQ(OutputsTest::lines_of(OutputsTest::read_file("BILGI.TXT")).size(), 2u);
}

// The export reads the table that the evaluation read, OGR.BURS, whatever
// table BURS the account's default schema leads to: on PostgreSQL without a
// search_path, BURS is public.burs.
TEST_P(AsciiExportServers, LooksUpTheTableTheEvaluationRead) {
  if (!postgres()) GTEST_SKIP() << "MariaDB names the table by its database alone";
  auto row = PgDatabase::full_row("00000000123");
  PgDatabase::set(row, "BABAEGT", "05");
  db->insert(row);
  std::string other = database::create_table_sql(database::Dialect::PostgreSql);
  other.replace(other.find("ogr.burs"), 8, "public.burs");
  db->exec(other);
  db->exec("INSERT INTO public.burs (ogrno, babaegt, hdur) VALUES ('00000000123', '09', 1)");
  // The role's own search_path (ogr) set aside for this database alone.
  const auto current = test::OdbcConnection(db->connection()).rows("SELECT current_user, current_database()");
  ASSERT_EQ(current.size(), 1u);
  db->exec("ALTER ROLE " + current[0][0] + " IN DATABASE " + current[0][1] + " SET search_path = \"$user\", public");
  ASSERT_EQ(test::OdbcConnection(db->connection()).rows("SELECT babaegt FROM burs").at(0).at(0), "09");

  add("00000000123", 90);
  ASSERT_TRUE(p->BURS().open(db->connection()));
  std::int64_t found = 0;
  const auto messages = run_export(&found);
  EXPECT_TRUE(messages.empty()) << messages.at(0);
  EXPECT_EQ(found, 1);
  const auto lines = OutputsTest::lines_of(OutputsTest::read_file("BILGI.TXT"));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1].substr(ASC::layout().field("BABAEGT").offset, 2), "05");
}

// A table that fails part-way: the second look-up of the export meets an
// error of the server (a view whose later rows cannot be computed). The
// earlier BILGI.TXT stays as it was and the export reports the failure.
TEST_P(AsciiExportServers, TableFailingPartWayLeavesTheEarlierFile) {
  if (!postgres()) GTEST_SKIP() << "MariaDB gives NULL for a division by zero";
  for (int i = 1; i <= 150; ++i) {
    const std::string number = std::string(8, '0') + std::to_string(100 + i);
    db->insert(PgDatabase::full_row(number));
    add(number, 1000 - i);  // looked up in the numbers' order, 100 at a time
  }
  db->exec("ALTER TABLE ogr.burs RENAME TO burs_rows");
  std::string columns;
  for (const Field& f : BRS::layout().fields) {
    std::string name = f.name;
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (!columns.empty()) columns += ", ";
    // Computed only for a row that is read: the numbers after the first 100.
    columns += name == "babaegt" ? "CASE WHEN ogrno > '00000000200' THEN (1 / (length(ogrno) - 11))::text "
                                   "ELSE babaegt END AS babaegt"
                                 : name;
  }
  db->exec("CREATE VIEW ogr.burs AS SELECT " + columns + " FROM ogr.burs_rows");
  std::ofstream("BILGI.TXT", std::ios::binary) << "earlier\r\n";

  ASSERT_TRUE(p->BURS().open(db->connection()));
  ui::Recorder ui;
  auto window = ui.open_progress_window("ASCII DOSYASI", 0, 100, 3);
  AsciiExport report(*p, *window, ui);
  report.opened();
  EXPECT_TRUE(ui.stops().empty());
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_EQ(ui.messages()[0].rfind("BURS DOSYASI OKUNAMADI...: ", 0), 0u) << ui.messages()[0];
  EXPECT_NE(ui.messages()[0].find("BILGI.TXT yazılmadı"), std::string::npos) << ui.messages()[0];
  EXPECT_GT(report.failures(), 0);
  EXPECT_EQ(report.written(), 0);
  EXPECT_EQ(OutputsTest::read_file("BILGI.TXT"), "earlier\r\n");
}

// On a table of 5,000 applicants each range of the look-up goes through the
// key's index; a scan of the whole table per look-up makes the export grow
// with the square of the results.
TEST_P(AsciiExportServers, LookUpIsServedByTheKeysIndex) {
  if (postgres()) {
    db->exec(
        "INSERT INTO ogr.burs (ogrno, hdur) SELECT lpad(i::text, 11, '0'), 1 FROM generate_series(1, 5000) AS s(i)");
  } else {
    db->exec(
        "SET STATEMENT max_recursive_iterations = 10000 FOR INSERT INTO OGR.BURS (OGRNO, HDUR) WITH RECURSIVE s(i) AS "
        "(SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < "
        "5000) SELECT LPAD(i, 11, '0'), 1 FROM s");
  }
  std::vector<std::string> numbers;
  for (int i = 1; i <= 100; ++i) numbers.push_back(std::string(8, '0') + std::to_string(100 + i * 37));
  const std::vector<std::string> params = database::look_up_params(numbers);
  std::vector<std::string> types = {"varchar(11)", "char(11)"};
  if (postgres()) types.push_back("text");
  for (const std::string& type : types) {
    db->set_type("OGRNO", type);
    db->exec(postgres() ? "ANALYZE ogr.burs" : "ANALYZE TABLE OGR.BURS");
    test::OdbcConnection conn(db->connection());
    std::string plan;
    for (const auto& row : conn.rows("EXPLAIN " + database::look_up_sql(), params)) {
      for (const std::string& cell : row) plan += cell + " ";
      plan += "\n";
    }
    if (postgres()) {
      EXPECT_EQ(plan.find("Seq Scan"), std::string::npos) << type << ":\n" << plan;
      EXPECT_NE(plan.find("Index"), std::string::npos) << type << ":\n" << plan;
    } else {
      // MariaDB's row: id, select_type, table, type, possible_keys, key, ...
      EXPECT_NE(plan.find(" range "), std::string::npos) << type << ":\n" << plan;
      EXPECT_NE(plan.find("PRIMARY"), std::string::npos) << type << ":\n" << plan;
    }
  }
}

// The applicants of the test that compares the databases: varied answers,
// Turkish letters, NULLs, one number followed by blanks.
std::vector<PgDatabase::Row> comparison_rows() {
  std::vector<PgDatabase::Row> rows;
  for (int i = 1; i <= 240; ++i) {
    std::string number = std::to_string(20200000000LL + i * 7);
    auto row = PgDatabase::full_row(number);
    PgDatabase::set(row, "HDUR", i % 11 == 0 ? "0" : "1");
    PgDatabase::set(row, "BABAEGT", '0' + std::to_string(i % 7));
    PgDatabase::set(row, "ANNEMESLEK", std::to_string(10 + i % 20));
    PgDatabase::set(row, "GELIR", '0' + std::to_string(1 + i % 9));
    PgDatabase::set(row, "KIRA", std::to_string(i % 5));
    PgDatabase::set(row, "OGRADI", i % 2 ? "Şükrü" : "Ayşe Gül");
    PgDatabase::set(row, "OGRSOY", "Çağlayanoğlu");
    PgDatabase::set(row, "MEMADR", "İnönü Mah. " + std::to_string(i) + ". Sok. Ödemiş");
    PgDatabase::set(row, "BASTAR", "2024-09-" + std::to_string(10 + i % 18));
    if (i % 13 == 0) PgDatabase::set(row, "SRDADR", std::nullopt);
    if (i % 17 == 0) PgDatabase::set(row, "BASTAR", std::nullopt);
    rows.push_back(std::move(row));
  }
  return rows;
}

// The demo's database kind, SQLite through its ODBC driver, as the yardstick.
class SqliteTable {
 public:
  explicit SqliteTable(const std::string& path) {
    const std::string driver = database::find_sqlite_odbc_driver();
    if (driver.empty()) throw std::runtime_error("the SQLite ODBC driver (libsqliteodbc) is not installed");
    connection_ = database::demo_connection_text(driver, path);
    conn_ = std::make_unique<test::OdbcConnection>(connection_);
    conn_->exec(database::create_table_sql(database::Dialect::Sqlite));
  }
  const std::string& connection() const { return connection_; }
  void exec(const std::string& sql, const test::OdbcConnection::Params& params = {}) { conn_->exec(sql, params); }
  void insert(const PgDatabase::Row& row) {
    std::string cols, marks;
    test::OdbcConnection::Params values;
    for (const auto& [name, value] : row) {
      cols += (cols.empty() ? "" : ", ") + name;
      marks += marks.empty() ? "?" : ", ?";
      values.push_back(value);
    }
    conn_->exec("INSERT INTO BURS (" + cols + ") VALUES (" + marks + ")", values);
  }

 private:
  std::string connection_;
  std::unique_ptr<test::OdbcConnection> conn_;
};

// What the office sees on each server: the evaluation, then a row changed
// in the table, then the export, byte for byte as on SQLite.
TEST_P(AsciiExportServers, EvaluationAndExportGiveTheBytesOfSqlite) {
  const auto rows = comparison_rows();
  // Bound, as the office's own tools would send it: a text in the
  // statement passes through each driver's conversion of statements.
  const std::string changed = "UPDATE OGR.BURS SET MEMADR = ?, BABAEGT = ? WHERE OGRNO = ?";
  const test::OdbcConnection::Params values = {"Yeni adres: Kızılay", "09", "20200000014"};
  // Runs the evaluation and the export on a table; BILGI.TXT's bytes.
  auto evaluate_and_export = [&](const std::string& connection, const std::function<void()>& change) {
    new_program();
    ui::Recorder ui;
    auto window = ui.open_progress_window("DEGERLENDIRME", 0, 100, 3);
    evaluation::EvaluationRun run(*p, *window, ui, connection);
    run.opened();
    EXPECT_TRUE(ui.stops().empty()) << ui.stops().at(0);
    EXPECT_TRUE(ui.messages().empty()) << ui.messages().at(0);
    EXPECT_EQ(run.stored(), 219);
    change();
    const auto messages = run_export();
    EXPECT_TRUE(messages.empty()) << messages.at(0);
    p->BURS().close();
    return OutputsTest::read_file("BILGI.TXT");
  };

  SqliteTable sqlite(dir_ + "/ogr_burs.db");
  for (const auto& row : rows) sqlite.insert(row);
  const std::string want = evaluate_and_export(sqlite.connection(), [&] {
    sqlite.exec("UPDATE BURS" + changed.substr(std::string("UPDATE OGR.BURS").size()), values);
  });
  ASSERT_NE(want.find("Yeni adres: K\xFDz\xFDlay"), std::string::npos) << "the changed row reached the file";

  for (const auto& row : rows) db->insert(row);
  const std::string got = evaluate_and_export(db->connection(), [&] { db->exec(changed, values); });
  EXPECT_EQ(got.size(), want.size());
  EXPECT_TRUE(got == want) << "BILGI.TXT differs from SQLite's at byte "
                           << std::mismatch(got.begin(), got.end(), want.begin(), want.end()).first - got.begin();
}

INSTANTIATE_TEST_SUITE_P(Servers, AsciiExportServers, test::kServers, test::server_name);

}  // namespace
}  // namespace burs::outputs
