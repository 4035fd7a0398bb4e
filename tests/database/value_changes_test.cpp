// The values that the applicant table changes to fit the record are kept as
// they always were, and counted per column and way, on the demo database's
// kind (SQLite through its ODBC driver) and on the servers of the tests.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "database/applicant_schema.h"
#include "database/applicants.h"
#include "database/demo_data.h"
#include "database/odbc_applicant_table.h"
#include "records/calendar.h"
#include "records/cp1254.h"
#include "support/odbc_connection.h"
#include "support/temp_dir.h"

namespace burs::database {
namespace {

// In the record's field order, as value_changes gives them.
std::vector<ValueChangeCount> in_field_order(std::vector<ValueChangeCount> v) {
  std::stable_sort(v.begin(), v.end(), [](const ValueChangeCount& a, const ValueChangeCount& b) {
    return BRS::layout().index_of(a.column) < BRS::layout().index_of(b.column);
  });
  return v;
}

class ValueChangesSqlite : public test::TempDirTest {};

TEST_F(ValueChangesSqlite, HostileValuesKeepTheirReadingAndAreCountedPerColumn) {
  const std::string driver = find_sqlite_odbc_driver();
  ASSERT_FALSE(driver.empty()) << "the SQLite ODBC driver (libsqliteodbc) is not installed";
  const std::string connection = demo_connection_text(driver, dir_ + "/hostile.db");
  {
    test::OdbcConnection db(connection);
    db.exec(create_table_sql(Dialect::Sqlite));
    // A BLOB, a date that is none, a state that is no number, letters that
    // Windows-1254 has not; then the date of no calendar, another BLOB,
    // another script; then a row with nothing to change ('?' typed is none).
    // Texts bound, as the office's tools send them; the BLOBs as written.
    const char* insert = "INSERT INTO BURS (OGRNO, ISAD, BASTAR, HDUR, MEMADR, OGRADI) VALUES (?, ?, ?, ?, ?, ?)";
    db.exec(insert, {"00000000001", "x", "garbage", "x", "Жан", "Ali"});
    db.exec(insert, {"00000000002", "x", "2024-02-30", "1", "Ev", "日本"});
    db.exec(insert, {"00000000003", "Fabrika", "2024-09-02", "1", "Soru?", "Ayşe"});
    db.exec("UPDATE BURS SET ISAD = X'000102' WHERE OGRNO = '00000000001'");
    db.exec("UPDATE BURS SET ISAD = X'FF' WHERE OGRNO = '00000000002'");
  }
  auto table = make_odbc_applicant_table();
  ASSERT_TRUE(table->open(connection));
  ASSERT_TRUE(table->select("SELECT * FROM OGR.BURS ORDER BY OGRNO"));
  BRS rec;
  const struct {
    const char* isad;
    DayNumber bastar;
    int hdur;
  } want[] = {{"X'000102'", 0, 0}, {"X'FF'", 0, 1}, {"Fabrika", day_number(2024, 9, 2), 1}};
  for (const auto& w : want) {
    ASSERT_TRUE(table->next(rec));
    EXPECT_EQ(rec.ISAD.value(), w.isad);
    EXPECT_EQ(rec.BASTAR, w.bastar);
    EXPECT_EQ(rec.HDUR, w.hdur);
  }
  EXPECT_EQ(rec.MEMADR.value(), "Soru?");
  EXPECT_EQ(rec.OGRADI.value(), from_utf8("Ayşe"));
  EXPECT_TRUE(table->next(rec).is(Code::NoRecord));
  table->close();
  EXPECT_EQ(table->value_changes(), in_field_order({
                                        {"ISAD", ValueChange::Binary, 2},
                                        {"BASTAR", ValueChange::NotADate, 2},
                                        {"HDUR", ValueChange::NotANumber, 1},
                                        {"MEMADR", ValueChange::Unencodable, 1},
                                        {"OGRADI", ValueChange::Unencodable, 1},
                                    }))
      << "kept after the close, for the job's end";
  const std::string text = value_changes_text(table->value_changes());
  EXPECT_NE(text.find("BASTAR: 2 satırda tarih olmayan değer 0 alındı"), std::string::npos) << text;
  EXPECT_NE(text.find("ISAD: 2 satırda ikili değer (BLOB)"), std::string::npos) << text;

  // The next statement counts its own rows only.
  ASSERT_TRUE(table->open(connection));
  EXPECT_TRUE(table->value_changes().empty());
  ASSERT_TRUE(table->select("SELECT * FROM OGR.BURS WHERE OGRNO = '00000000001'"));
  ASSERT_TRUE(table->next(rec));
  EXPECT_EQ(table->value_changes().size(), 4u);
  ASSERT_TRUE(table->select("SELECT * FROM OGR.BURS WHERE OGRNO = '00000000003'"));
  ASSERT_TRUE(table->next(rec));
  EXPECT_TRUE(table->value_changes().empty());
  EXPECT_EQ(value_changes_text({}), "");
}

// What the reading of a text changed, from the driver's wide text and its
// Windows-1254 conversion. (The drivers of the tests cut a text at a NUL
// themselves and say so nowhere; a driver that hands the NUL over is seen.)
TEST(TextChange, NulQuestionMarksAndBinaryTexts) {
  const struct {
    std::u16string units;
    std::string cp1254;
    ValueChange want;
  } cases[] = {
      {u"Kaya", "Kaya", ValueChange::None},
      {std::u16string(u"Ka\0ya", 5), std::string("Ka\0ya", 5), ValueChange::CutAtNul},
      {u"Жан", "???", ValueChange::Unencodable},
      {u"Soru?", "Soru?", ValueChange::None},
      {u"\xFFFD", "?", ValueChange::Unencodable},
      {u"X'000102'", "X'000102'", ValueChange::Binary},
      {u"X'0'", "X'0'", ValueChange::None},
      {u"X'GG'", "X'GG'", ValueChange::None},
  };
  for (const auto& c : cases) EXPECT_EQ(text_change(c.units, c.cp1254), c.want) << c.cp1254;
}

}  // namespace
}  // namespace burs::database
