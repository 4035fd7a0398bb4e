#include "database/odbc_applicant_table.h"

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <string>
#include <vector>

#include "records/calendar.h"
#include "records/cp1254.h"
#include "support/test_servers.h"

namespace burs::database {
namespace {

using test::PgDatabase;
using test::ServerKind;

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Every test runs on each real server of the tests.
class OdbcApplicantTable : public ::testing::TestWithParam<ServerKind> {
 protected:
  void SetUp() override {
    if (!test::ServerDatabase::available(GetParam())) GTEST_SKIP() << test::ServerDatabase::skip_reason(GetParam());
    db_ = test::ServerDatabase::make(GetParam());
    table_ = make_odbc_applicant_table();
  }
  void open() { ASSERT_TRUE(table_->open(db_->connection()).is_ok()); }
  bool postgres() const { return GetParam() == ServerKind::PostgreSql; }

  std::unique_ptr<test::ServerDatabase> db_;
  std::unique_ptr<Applicants> table_;
  BRS rec;
};

TEST_P(OdbcApplicantTable, FillsEveryFieldByColumnNameWhateverTheCase) {
  auto row = PgDatabase::full_row("00000000002");
  PgDatabase::set(row, "K7MED", "07");
  PgDatabase::set(row, "K8MED", "08");
  PgDatabase::set(row, "OGRADI", "Ayşe");
  PgDatabase::set(row, "BABAMESLEK", "29");
  db_->insert(row);
  db_->insert(PgDatabase::full_row("00000000001"));
  open();
  // PostgreSQL reports the column names in lower case, MariaDB as created.
  ASSERT_TRUE(table_->select("SELECT * FROM OGR.BURS ORDER BY OGRNO"));
  ASSERT_TRUE(table_->next(rec));
  EXPECT_EQ(rec.OGRNO.value(), "00000000001");
  ASSERT_TRUE(table_->next(rec));
  EXPECT_EQ(rec.OGRNO.value(), "00000000002");
  EXPECT_EQ(rec.OGRADI.value(), from_utf8("Ayşe"));
  EXPECT_EQ(rec.BABAMESLEK.value(), "29");
  EXPECT_EQ(rec.K7MED.value(), "07");
  EXPECT_EQ(rec.K8MED.value(), "08");
  EXPECT_EQ(rec.BASTAR, day_number(2024, 9, 2));
  EXPECT_EQ(rec.HDUR, 1);
  EXPECT_EQ(rec.BABADUR1.value(), "BABADUR1");  // the last column
  EXPECT_EQ(rec.K1IS.view(), "K1IS           ");

  EXPECT_TRUE(table_->next(rec).is(Code::NoRecord));
  EXPECT_TRUE(table_->next(rec).is(Code::NoRecord)) << "and stays at the end";
}

TEST_P(OdbcApplicantTable, NullGivesBlankFields) {
  db_->insert({{"OGRNO", "00000000007"}});
  open();
  rec.OGRADI = "left over";
  rec.HDUR = 9;
  ASSERT_TRUE(table_->select("SELECT * FROM OGR.BURS"));
  ASSERT_TRUE(table_->next(rec));
  for (const Field& f : BRS::layout().fields) {
    if (std::string_view(f.name) == "OGRNO") continue;
    EXPECT_EQ(field_as_text(&rec, f), is_text(f.kind) ? "" : "0") << f.name;
  }
  EXPECT_EQ(rec.K1IS.view(), std::string(15, ' '));
}

TEST_P(OdbcApplicantTable, LongTextsAreCutAndForeignCharactersBecomeQuestionMarks) {
  for (const char* column : {"OGRADI", "OGRSOY", "K1IS", "ISAD"}) db_->set_type(column, "text");
  std::string emoji20;
  for (int i = 0; i < 25; ++i) emoji20 += "😀";
  std::string long_isad;
  for (int i = 0; i < 600; ++i) long_isad += "ğ";
  db_->insert({{"OGRNO", "00000000001"},
               {"OGRADI", "ÇağlarŞükrüİsmailÖzgürĞün"},  // 25 characters
               {"OGRSOY", "Жан日😀ş€"},
               {"K1IS", "HAYIRHAYIRHAYIRHAYIR"},
               {"ISAD", long_isad},
               {"OBURS", "x"}});
  db_->insert({{"OGRNO", "00000000002"}, {"OGRADI", emoji20}});
  open();
  ASSERT_TRUE(table_->select("SELECT * FROM OGR.BURS ORDER BY OGRNO"));
  ASSERT_TRUE(table_->next(rec));
  EXPECT_EQ(rec.OGRADI.value(), from_utf8("ÇağlarŞükrüİsmailÖzg"));
  EXPECT_EQ(rec.OGRSOY.value(), std::string(5, '?') + from_utf8("ş€")) << "Cyrillic, CJK and an emoji";
  EXPECT_EQ(rec.K1IS.view(), "HAYIRHAYIRHAYIR");
  EXPECT_EQ(rec.ISAD.value(), std::string(500, '\xF0'));
  ASSERT_TRUE(table_->next(rec));
  EXPECT_EQ(rec.OGRADI.value(), std::string(20, '?')) << "characters of two UTF-16 units each";
}

TEST_P(OdbcApplicantTable, NumbersAndDatesReadFromTextColumns) {
  db_->set_type("BASTAR", "varchar(20)");
  db_->set_type("HDUR", "varchar(5)");
  const struct {
    const char* ogrno;
    const char* bastar;
    const char* hdur;
    const char* want_ogrno;
    DayNumber want_bastar;
    int want_hdur;
  } cases[] = {
      {"1", "2024-09-02", " 1 ", "00000000001", day_number(2024, 9, 2), 1},
      {"2x", "02.09.2024", "x", "2x", 0, 0},
      {"3", "2024-02-30", "300", "00000000003", 0, 0},
      {"4", "2024-09-03 10:00:00", "2.00", "00000000004", day_number(2024, 9, 3), 2},
  };
  for (const auto& c : cases) db_->insert({{"OGRNO", c.ogrno}, {"BASTAR", c.bastar}, {"HDUR", c.hdur}});
  open();
  ASSERT_TRUE(table_->select("SELECT * FROM OGR.BURS ORDER BY OGRNO"));
  for (const auto& c : cases) {
    ASSERT_TRUE(table_->next(rec)) << c.ogrno;
    EXPECT_EQ(rec.OGRNO.value(), c.want_ogrno);
    EXPECT_EQ(rec.BASTAR, c.want_bastar) << c.bastar;
    EXPECT_EQ(rec.HDUR, c.want_hdur) << c.hdur;
  }
}

TEST_P(OdbcApplicantTable, RowsWithoutColumnsOfTheRecordAreRefusedByName) {
  db_->insert({{"OGRNO", "00000000001"}});
  db_->exec("ALTER TABLE OGR.BURS DROP COLUMN K8MED, DROP COLUMN HDUR");
  open();
  Status st = table_->select("SELECT * FROM OGR.BURS");
  EXPECT_TRUE(st.is(Code::Io));
  EXPECT_NE(st.text().find("K8MED, HDUR"), std::string::npos) << st.text();
  EXPECT_EQ(st.text().find("K7MED"), std::string::npos) << st.text();
  EXPECT_TRUE(table_->next(rec).is(Code::NoRecord)) << "no statement is left to read";
}

TEST_P(OdbcApplicantTable, OnlyActiveApplicationsAndAnEmptySelect) {
  const char* states[] = {"0", "2", nullptr, "1"};
  int n = 0;
  for (const char* s : states) {
    auto row = PgDatabase::full_row("0000000000" + std::to_string(++n));
    PgDatabase::set(row, "HDUR", s ? std::optional<std::string>(s) : std::nullopt);
    db_->insert(row);
  }
  open();
  ASSERT_TRUE(table_->select("SELECT * FROM OGR.BURS WHERE HDUR = 1"));
  ASSERT_TRUE(table_->next(rec));
  EXPECT_EQ(rec.OGRNO.value(), "00000000004");
  EXPECT_TRUE(table_->next(rec).is(Code::NoRecord));
  ASSERT_TRUE(table_->select("SELECT * FROM OGR.BURS WHERE HDUR = 5"));
  EXPECT_TRUE(table_->next(rec).is(Code::NoRecord));
}

TEST_P(OdbcApplicantTable, PreparedStatementRunsAgainWithNewValues) {
  for (const char* no : {"00000000001", "00000000002", "00000000003"}) db_->insert(PgDatabase::full_row(no));
  open();
  EXPECT_FALSE(table_->execute({"1"})) << "nothing prepared";
  ASSERT_TRUE(table_->prepare("SELECT * FROM OGR.BURS WHERE OGRNO >= ? AND OGRNO < ? ORDER BY OGRNO"));
  const struct {
    std::vector<std::string> params;
    std::vector<std::string> numbers;
    bool read_all;
  } runs[] = {
      {{"00000000001", "00000000003"}, {"00000000001"}, false},  // one row left unread
      {{"00000000002", "00000000009"}, {"00000000002", "00000000003"}, true},
      {{"x' OR '1'='1", "y"}, {}, true},  // the value never changes the statement
      {{"00000000003", "00000000004"}, {"00000000003"}, true},
  };
  for (const auto& r : runs) {
    ASSERT_TRUE(table_->execute(r.params)) << r.params[0];
    for (const std::string& n : r.numbers) {
      ASSERT_TRUE(table_->next(rec)) << n;
      EXPECT_EQ(rec.OGRNO.value(), n);
    }
    if (r.read_all) {
      EXPECT_TRUE(table_->next(rec).is(Code::NoRecord)) << r.params[0];
    }
  }

  // A record text reaches the database as its characters.
  db_->exec("UPDATE OGR.BURS SET OGRADI = 'Ayşe Işık' WHERE OGRNO = '00000000002'");
  ASSERT_TRUE(table_->prepare("SELECT * FROM OGR.BURS WHERE OGRADI = ?"));
  ASSERT_TRUE(table_->execute({from_utf8("Ayşe Işık")}));
  ASSERT_TRUE(table_->next(rec));
  EXPECT_EQ(rec.OGRNO.value(), "00000000002");
  EXPECT_TRUE(table_->next(rec).is(Code::NoRecord));

  // A run the database refuses keeps the statement for the next one
  // (MariaDB takes "bir" for 0 with a warning).
  if (postgres()) {
    ASSERT_TRUE(table_->prepare("SELECT * FROM OGR.BURS WHERE HDUR = CAST(? AS INTEGER)"));
    const Status refused = table_->execute({"bir"});
    EXPECT_TRUE(refused.is(Code::Io));
    EXPECT_TRUE(table_->next(rec).is(Code::NoRecord));
    ASSERT_TRUE(table_->execute({"1"})) << "after the refused run";
    int rows = 0;
    while (table_->next(rec)) ++rows;
    EXPECT_EQ(rows, 3);
  }

  ASSERT_TRUE(table_->select("SELECT * FROM OGR.BURS"));
  EXPECT_FALSE(table_->execute({"1"})) << "a select replaces the prepared statement";
}

TEST_P(OdbcApplicantTable, OpenTwiceCloseTwice) {
  open();
  const Status again = table_->open(db_->connection());
  EXPECT_TRUE(again.is(Code::AlreadyOpen));
  EXPECT_EQ(again.text(), "Başvuru tablosu zaten açık");
  EXPECT_TRUE(table_->is_open());
  table_->close();
  table_->close();
  EXPECT_FALSE(table_->is_open());
  EXPECT_TRUE(table_->select("SELECT * FROM OGR.BURS").is(Code::NotOpen));
  EXPECT_TRUE(table_->next(rec).is(Code::NotOpen));
  open();  // and opens again
}

TEST_P(OdbcApplicantTable, FailuresCarryTheDatabasesTextButNeverTheConnectionText) {
  const std::string password = "YanlisParola123";
  std::string wrong = db_->connection();
  wrong = wrong.substr(0, wrong.find(";Pwd=")) + ";Pwd=" + password;
  const Status st = table_->open(wrong);
  EXPECT_TRUE(st.is(Code::Io));
  EXPECT_FALSE(table_->is_open());
  EXPECT_NE(st.text().find(postgres() ? "password authentication failed" : "Access denied"), std::string::npos)
      << st.text();
  EXPECT_EQ(st.text().find(wrong), std::string::npos);
  EXPECT_EQ(st.text().find(password), std::string::npos);

  const Status empty = table_->open("");
  EXPECT_TRUE(empty.is(Code::Io));
  EXPECT_FALSE(empty.text().empty());

  open();
  const Status bad = table_->select("SELECT * FROM OGR.YOK");
  EXPECT_TRUE(bad.is(Code::Io));
  EXPECT_NE(lower(bad.text()).find("yok"), std::string::npos) << bad.text();
  EXPECT_EQ(bad.text().find(db_->connection()), std::string::npos);
  EXPECT_TRUE(table_->select("SELECT * FROM OGR.BURS")) << "the table stays usable";
  for (const Status& s : {st, bad}) EXPECT_EQ(s.text().find_first_of("\t\r\n"), std::string::npos) << s.text();
}

// The application date as a server may hold it: a time of day, a NULL.
TEST_P(OdbcApplicantTable, DateWithATimeOfDayOrNull) {
  db_->set_type("BASTAR", postgres() ? "timestamp" : "datetime");
  db_->insert({{"OGRNO", "00000000001"}, {"BASTAR", "2024-09-02 23:59:58"}, {"HDUR", "1"}});
  db_->insert({{"OGRNO", "00000000002"}, {"HDUR", "1"}});
  open();
  ASSERT_TRUE(table_->select_active());
  EXPECT_TRUE(table_->non_text_columns().empty());
  std::map<std::string, DayNumber> got;
  while (table_->next(rec)) got[std::string(rec.OGRNO.value())] = rec.BASTAR;
  EXPECT_EQ(got, (std::map<std::string, DayNumber>{{"00000000001", day_number(2024, 9, 2)}, {"00000000002", 0}}));
}

// Codes kept as numbers lose their leading zeros: the columns that the
// record reads as texts but the server holds otherwise are named, each
// with its type, in the record's order; the row is still read.
TEST_P(OdbcApplicantTable, NamesTheTextColumnsThatHoldNumbers) {
  db_->set_type("OGRNO", postgres() ? "numeric(11)" : "decimal(11)");
  db_->set_type("BABAEGT", postgres() ? "numeric(2)" : "decimal(2)");
  db_->set_type("KIRA", "integer");
  auto row = PgDatabase::full_row("123");
  PgDatabase::set(row, "BABAEGT", "02");
  PgDatabase::set(row, "KIRA", "4");
  db_->insert(row);
  open();
  ASSERT_TRUE(table_->select_active());
  const std::vector<std::string> columns = table_->non_text_columns();
  ASSERT_EQ(columns.size(), 3u) << ::testing::PrintToString(columns);
  EXPECT_EQ(columns[0].rfind("OGRNO (", 0), 0u) << columns[0];
  EXPECT_NE(lower(columns[0]).find(postgres() ? "numeric" : "decimal"), std::string::npos) << columns[0];
  EXPECT_EQ(columns[1].rfind("BABAEGT (", 0), 0u) << columns[1];
  EXPECT_EQ(columns[2].rfind("KIRA (", 0), 0u) << columns[2];
  ASSERT_TRUE(table_->next(rec));
  EXPECT_EQ(rec.OGRNO.value(), "00000000123");
  EXPECT_EQ(rec.BABAEGT.value(), "2") << "what the warning is about";

  // The export's look-up cannot compare such a number with a result's text:
  // it is refused by the column's name.
  std::vector<std::string> others{"left over"};
  const Status refused = table_->prepare_look_up(others);
  EXPECT_TRUE(others.empty()) << "the export reads no row of this table";
  EXPECT_TRUE(refused.is(Code::Io));
  EXPECT_EQ(refused.text().rfind("Öğrenci numarası sütunu metin değil: OGRNO (", 0), 0u) << refused.text();
}

// The export's look-up with its prefix rules: several numbers in one run,
// each finding only the rows that carry exactly it (alone or followed by
// blanks), whatever else begins with it; wildcards are plain characters.
TEST_P(OdbcApplicantTable, LookUpFindsExactlyEachNumberOfTheBatch) {
  db_->set_type("OGRNO", "varchar(14)");
  const struct {
    const char* number;
    const char* egt;
  } rows[] = {
      {"12345678901", "01"}, {"123456789012", "02"}, {"1234567890!", "03"},  {"00000000123", "04"},
      {"0000000_123", "05"}, {"00000000555 ", "06"}, {"000000005551", "07"}, {"00000000777", "08"},
      {"00000000999", "09"}, {"0000000%999", "10"},
  };
  for (const auto& r : rows) {
    auto row = PgDatabase::full_row(r.number);
    PgDatabase::set(row, "BABAEGT", r.egt);
    db_->insert(row);
  }
  open();
  std::vector<std::string> others;
  ASSERT_TRUE(table_->prepare_look_up(others));
  EXPECT_TRUE(others.empty());
  const std::vector<std::string> numbers = {"12345678901", "00000000123", "0000000_123", "123",
                                            "00000000555", "0000000%999", "00000000888"};
  for (int round = 0; round < 2; ++round) {  // the statement runs again
    SCOPED_TRACE(round);
    ASSERT_TRUE(table_->look_up(numbers));
    std::map<std::string, std::string> found;
    std::size_t which = 0;
    Status s;
    while ((s = table_->next_found(rec, which))) {
      ASSERT_LT(which, numbers.size());
      EXPECT_TRUE(found.emplace(numbers[which], rec.BABAEGT.value()).second) << numbers[which];
    }
    EXPECT_TRUE(s.is(Code::NoRecord)) << s.text();
    EXPECT_EQ(found, (std::map<std::string, std::string>{{"12345678901", "01"},
                                                         {"00000000123", "04"},
                                                         {"0000000_123", "05"},
                                                         {"00000000555", "06"},
                                                         {"0000000%999", "10"}}));
  }
  // One number, the others' places filled: the same answer for it.
  ASSERT_TRUE(table_->look_up({"00000000777"}));
  std::size_t which = 9;
  ASSERT_TRUE(table_->next_found(rec, which));
  EXPECT_EQ(which, 0u);
  EXPECT_EQ(rec.BABAEGT.value(), "08");
  EXPECT_TRUE(table_->next_found(rec, which).is(Code::NoRecord));
}

INSTANTIATE_TEST_SUITE_P(Servers, OdbcApplicantTable, test::kServers, test::server_name);

}  // namespace
}  // namespace burs::database
