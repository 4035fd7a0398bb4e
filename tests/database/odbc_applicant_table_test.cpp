#include "database/odbc_applicant_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "records/calendar.h"
#include "records/cp1254.h"
#include "support/test_postgres.h"

namespace burs::database {
namespace {

using test::PgDatabase;

class OdbcApplicantTable : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!PgDatabase::available()) GTEST_SKIP() << PgDatabase::skip_reason();
    db_ = std::make_unique<PgDatabase>();
    table_ = make_odbc_applicant_table();
  }
  void open() { ASSERT_TRUE(table_->open(db_->connection()).is_ok()); }

  std::unique_ptr<PgDatabase> db_;
  std::unique_ptr<Applicants> table_;
  BRS rec;
};

TEST_F(OdbcApplicantTable, FillsEveryFieldByColumnNameWhateverTheCase) {
  auto row = PgDatabase::full_row("00000000002");
  PgDatabase::set(row, "K7MED", "07");
  PgDatabase::set(row, "K8MED", "08");
  PgDatabase::set(row, "OGRADI", "Ayşe");
  PgDatabase::set(row, "BABAMESLEK", "29");
  db_->insert(row);
  db_->insert(PgDatabase::full_row("00000000001"));
  open();
  // PostgreSQL reports the column names in lower case.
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

TEST_F(OdbcApplicantTable, NullGivesBlankFields) {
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

TEST_F(OdbcApplicantTable, LongTextsAreCutAndForeignCharactersBecomeQuestionMarks) {
  db_->exec(
      "ALTER TABLE ogr.burs ALTER COLUMN ogradi TYPE text, ALTER COLUMN ogrsoy TYPE text, "
      "ALTER COLUMN k1is TYPE text, ALTER COLUMN isad TYPE text");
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

TEST_F(OdbcApplicantTable, NumbersAndDatesReadFromTextColumns) {
  db_->exec("ALTER TABLE ogr.burs ALTER COLUMN bastar TYPE varchar(20), ALTER COLUMN hdur TYPE varchar(5)");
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

TEST_F(OdbcApplicantTable, RowsWithoutColumnsOfTheRecordAreRefusedByName) {
  db_->insert({{"OGRNO", "00000000001"}});
  db_->exec("ALTER TABLE ogr.burs DROP COLUMN k8med, DROP COLUMN hdur");
  open();
  Status st = table_->select("SELECT * FROM OGR.BURS");
  EXPECT_TRUE(st.is(Code::Io));
  EXPECT_NE(st.text().find("K8MED, HDUR"), std::string::npos) << st.text();
  EXPECT_EQ(st.text().find("K7MED"), std::string::npos) << st.text();
  EXPECT_TRUE(table_->next(rec).is(Code::NoRecord)) << "no statement is left to read";
}

TEST_F(OdbcApplicantTable, OnlyActiveApplicationsAndAnEmptySelect) {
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

TEST_F(OdbcApplicantTable, PreparedStatementRunsAgainWithNewValues) {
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
  db_->exec("UPDATE ogr.burs SET ogradi = 'Ayşe Işık' WHERE ogrno = '00000000002'");
  ASSERT_TRUE(table_->prepare("SELECT * FROM OGR.BURS WHERE OGRADI = ?"));
  ASSERT_TRUE(table_->execute({from_utf8("Ayşe Işık")}));
  ASSERT_TRUE(table_->next(rec));
  EXPECT_EQ(rec.OGRNO.value(), "00000000002");
  EXPECT_TRUE(table_->next(rec).is(Code::NoRecord));

  // A run the database refuses keeps the statement for the next one.
  ASSERT_TRUE(table_->prepare("SELECT * FROM OGR.BURS WHERE HDUR = CAST(? AS INTEGER)"));
  const Status refused = table_->execute({"bir"});
  EXPECT_TRUE(refused.is(Code::Io));
  EXPECT_TRUE(table_->next(rec).is(Code::NoRecord));
  ASSERT_TRUE(table_->execute({"1"})) << "after the refused run";
  int rows = 0;
  while (table_->next(rec)) ++rows;
  EXPECT_EQ(rows, 3);

  ASSERT_TRUE(table_->select("SELECT * FROM OGR.BURS"));
  EXPECT_FALSE(table_->execute({"1"})) << "a select replaces the prepared statement";
}

TEST_F(OdbcApplicantTable, OpenTwiceCloseTwice) {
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

TEST_F(OdbcApplicantTable, FailuresCarryTheDatabasesTextButNeverTheConnectionText) {
  const std::string password = "YanlisParola123";
  std::string wrong = db_->connection();
  wrong = wrong.substr(0, wrong.find(";Pwd=")) + ";Pwd=" + password;
  const Status st = table_->open(wrong);
  EXPECT_TRUE(st.is(Code::Io));
  EXPECT_FALSE(table_->is_open());
  EXPECT_NE(st.text().find("password authentication failed"), std::string::npos) << st.text();
  EXPECT_EQ(st.text().find(wrong), std::string::npos);
  EXPECT_EQ(st.text().find(password), std::string::npos);

  const Status empty = table_->open("");
  EXPECT_TRUE(empty.is(Code::Io));
  EXPECT_FALSE(empty.text().empty());

  open();
  const Status bad = table_->select("SELECT * FROM OGR.YOK");
  EXPECT_TRUE(bad.is(Code::Io));
  EXPECT_NE(bad.text().find("yok"), std::string::npos) << bad.text();
  EXPECT_EQ(bad.text().find(db_->connection()), std::string::npos);
  EXPECT_TRUE(table_->select("SELECT * FROM OGR.BURS")) << "the table stays usable";
  for (const Status& s : {st, bad}) EXPECT_EQ(s.text().find_first_of("\t\r\n"), std::string::npos) << s.text();
}

}  // namespace
}  // namespace burs::database
