#include "database/odbc_connection.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "database/utf16.h"
#include "support/test_servers.h"

namespace burs::database {
namespace {

using test::ServerKind;

class OdbcConnectionOnServers : public ::testing::TestWithParam<ServerKind> {
 protected:
  void SetUp() override {
    if (!test::ServerDatabase::available(GetParam())) GTEST_SKIP() << test::ServerDatabase::skip_reason(GetParam());
    db_ = test::ServerDatabase::make(GetParam());
    const Status st = conn_.connect(db_->connection());
    ASSERT_TRUE(st) << st.text();
  }

  // Runs `sql` with texts bound to its "?".
  Status run(const std::string& sql, const std::vector<std::optional<std::u16string>>& values = {}) {
    OdbcStatement st(conn_);
    Status s = st.allocate();
    if (s) s = st.prepare(sql, "hazırlanamadı: ");
    if (s) s = st.bind_texts(values, false, "bağlanamadı: ");
    if (s) s = st.execute("çalıştırılamadı: ");
    return s;
  }

  // The student numbers in the table, as a second connection sees them.
  std::vector<std::string> numbers() {
    test::OdbcConnection other(db_->connection());
    std::vector<std::string> out;
    for (const auto& row : other.rows("SELECT OGRNO FROM OGR.BURS ORDER BY OGRNO")) out.push_back(row.at(0));
    return out;
  }

  std::unique_ptr<test::ServerDatabase> db_;
  OdbcConnection conn_;
};

TEST_P(OdbcConnectionOnServers, RollbackUndoesCommitKeepsAndAutocommitComesBack) {
  const std::string insert = "INSERT INTO OGR.BURS (OGRNO, OGRADI) VALUES (?, ?)";
  ASSERT_TRUE(conn_.begin());
  ASSERT_TRUE(run(insert, {u"1", u"Ayşe"}));
  ASSERT_TRUE(conn_.rollback());
  EXPECT_TRUE(numbers().empty());

  ASSERT_TRUE(conn_.begin());
  ASSERT_TRUE(run(insert, {u"2", std::nullopt}));
  EXPECT_TRUE(numbers().empty()) << "not seen before the commit";
  ASSERT_TRUE(conn_.commit());
  EXPECT_EQ(numbers(), std::vector<std::string>{"2"});

  // Autocommit is on again: a statement stays without a commit.
  ASSERT_TRUE(run(insert, {u"3", u"Çağrı"}));
  EXPECT_EQ(numbers(), (std::vector<std::string>{"2", "3"}));
}

TEST_P(OdbcConnectionOnServers, BoundTextsAndColumnsCarryTurkishLettersAndNull) {
  ASSERT_TRUE(run("INSERT INTO OGR.BURS (OGRNO, OGRADI, OGRSOY) VALUES (?, ?, ?)", {u"7", u"İğneşöçü", std::nullopt}));
  OdbcStatement st(conn_);
  ASSERT_TRUE(st.allocate());
  ASSERT_TRUE(st.prepare("SELECT OGRADI, OGRSOY FROM OGR.BURS WHERE OGRNO = ?", ""));
  ASSERT_TRUE(st.bind_texts({u"7"}, false, ""));
  ASSERT_TRUE(st.execute(""));
  std::u16string name(32, u'\0');
  long name_length = 0, surname_length = 0;
  std::u16string surname(32, u'\0');
  ASSERT_TRUE(st.bind_column(1, BindAs::WideText, name.data(), 64, &name_length, ""));
  ASSERT_TRUE(st.bind_column(2, BindAs::WideText, surname.data(), 64, &surname_length, ""));
  ASSERT_EQ(st.fetch(), Fetched::Row);
  name.resize(static_cast<std::size_t>(name_length) / 2);
  EXPECT_EQ(utf16_to_utf8(name), "İğneşöçü");
  EXPECT_LT(surname_length, 0) << "NULL";
  EXPECT_EQ(st.fetch(), Fetched::End);
}

TEST_P(OdbcConnectionOnServers, AFailureSaysWhatFailedAndTheDriversText) {
  const Status st = run("SELECT * FROM OGR.YOK_BOYLE_TABLO");
  ASSERT_FALSE(st);
  EXPECT_TRUE(st.text().rfind("hazırlanamadı: [", 0) == 0 || st.text().rfind("çalıştırılamadı: [", 0) == 0)
      << st.text();
  EXPECT_EQ(st.text().find('\n'), std::string::npos) << "on one line";
}

INSTANTIATE_TEST_SUITE_P(Servers, OdbcConnectionOnServers, test::kServers, test::server_name);

// A connection that fails names no secret: the texts hidden from it are
// taken out of the driver's diagnostics.
TEST(OdbcConnection, AFailedConnectSaysSoInTurkishWithoutTheHiddenTexts) {
  const std::string text = "DRIVER={Yok Böyle Sürücü};PWD=gizli-parola";
  ConnectionSecrets secrets;
  secrets.remember(text);
  OdbcConnection conn;
  conn.hide_in_diagnostics(&secrets);
  const Status st = conn.connect(text);
  ASSERT_FALSE(st);
  EXPECT_EQ(st.text().rfind("Veritabanına bağlanılamadı: ", 0), 0u) << st.text();
  EXPECT_EQ(st.text().find("gizli-parola"), std::string::npos) << st.text();
  EXPECT_FALSE(conn.is_open());
  EXPECT_TRUE(conn.begin().is(Code::NotOpen));
}

}  // namespace
}  // namespace burs::database
