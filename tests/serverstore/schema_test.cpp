// The server store's schema on each server, its statements for the
// administrator, and the result sets: made, listed in the Turkish order,
// their names checked before they reach the server.

#include "serverstore/schema.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "server_fixture.h"
#include "support/odbc_connection.h"

namespace burs::serverstore {
namespace {

using test::ServerKind;

class SchemaOnServer : public ::testing::TestWithParam<ServerKind> {
 protected:
  void SetUp() override {
    if (!test::ServerDatabase::available(GetParam())) GTEST_SKIP() << test::ServerDatabase::skip_reason(GetParam());
    store_ = std::make_unique<test::ServerStore>(GetParam());
    conn_ = store_->connect();
  }
  std::unique_ptr<test::ServerStore> store_;
  std::unique_ptr<database::OdbcConnection> conn_;
};

TEST_P(SchemaOnServer, SetsMadeAndListedInTheTurkishOrderByteForByte) {
  const Dialect d = store_->dialect();
  const std::string& schema = store_->schema();
  // Names a server collation would order (or even equate) otherwise: the
  // dotless ı before i, Ç after C, case apart.
  const std::vector<std::string> made = {"2026-Güz", "ılık", "İzmir", "izmir", "Çağ", "cam", "Cam", "2026_Bahar"};
  for (const std::string& name : made) ASSERT_TRUE(create_result_set(*conn_, d, name, schema)) << name;

  std::vector<std::string> names;
  ASSERT_TRUE(list_result_sets(*conn_, d, names, schema));
  // (Byte for byte "izmir" would come before "Çağ", "İzmir" before "ılık".)
  EXPECT_EQ(names, (std::vector<std::string>{"2026-Güz", "2026_Bahar", "Cam", "cam", "Çağ", "ılık", "izmir", "İzmir"}));

  const Status again = create_result_set(*conn_, d, "İzmir", schema);
  EXPECT_TRUE(again.is(Code::DuplicateKey));
  EXPECT_EQ(again.text(), "Sunucuda 'İzmir' adlı sonuç kümesi zaten var");

  long long first = 0, second = 0;
  ASSERT_TRUE(find_result_set(*conn_, d, "İzmir", first, schema));
  ASSERT_TRUE(find_result_set(*conn_, d, "izmir", second, schema));
  EXPECT_NE(first, second);
  const Status none = find_result_set(*conn_, d, "Yok", first, schema);
  EXPECT_TRUE(none.is(Code::RecordNotFound));
  EXPECT_EQ(none.text(), "Sunucuda 'Yok' adlı sonuç kümesi yok");
}

TEST_P(SchemaOnServer, ANameThatIsNoNameReachesNothing) {
  const Dialect d = store_->dialect();
  for (const std::string& name :
       std::vector<std::string>{"x'; DROP TABLE SETS; --", "iki kelime", "", std::string(41, 'a'), "a\"b"}) {
    const Status s = create_result_set(*conn_, d, name, store_->schema());
    EXPECT_FALSE(s) << name;
  }
  std::vector<std::string> names;
  ASSERT_TRUE(list_result_sets(*conn_, d, names, store_->schema()));
  EXPECT_TRUE(names.empty());
}

INSTANTIATE_TEST_SUITE_P(Servers, SchemaOnServer, test::kServers, test::server_name);

TEST(ResultSetName, LettersDigitsDashAndUnderscoreUpToForty) {
  struct Case {
    std::string name;
    std::string problem;
  };
  const Case cases[] = {
      {"2026-Güz_ÇĞİÖŞÜçğıöşü", ""},
      {std::string(40, 'a'), ""},
      {"", "Sonuç kümesinin adı boş olamaz"},
      {std::string(41, 'a'), "Sonuç kümesinin adı en çok 40 karakter olabilir"},
      {"Güz 2026", "Sonuç kümesinin adında ' ' olamaz: yalnızca harf, rakam, '-' ve '_' olabilir"},
      {"a'b", "Sonuç kümesinin adında ''' olamaz: yalnızca harf, rakam, '-' ve '_' olabilir"},
      {"aƏ", "Sonuç kümesinin adında 'Ə' olamaz: yalnızca harf, rakam, '-' ve '_' olabilir"},
      {"a\xff", "Sonuç kümesinin adında '\xff' olamaz: yalnızca harf, rakam, '-' ve '_' olabilir"},
  };
  for (const Case& c : cases) EXPECT_EQ(result_set_name_problem(c.name), c.problem) << c.name;
}

TEST(SchemaStatements, RolesReadAndWriteOrReadOnlyOnEveryServer) {
  struct Case {
    Dialect d;
    std::string clerks, committee;
  };
  const Case cases[] = {
      {Dialect::PostgreSql, "GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA BURS_SONUC TO BURS_MEMUR",
       "GRANT SELECT ON ALL TABLES IN SCHEMA BURS_SONUC TO BURS_KURUL"},
      {Dialect::MariaDb, "GRANT SELECT, INSERT, UPDATE, DELETE ON BURS_SONUC.* TO BURS_MEMUR",
       "GRANT SELECT ON BURS_SONUC.* TO BURS_KURUL"},
      {Dialect::Oracle, "GRANT SELECT, INSERT, UPDATE, DELETE ON BURS_SONUC.JOURNAL TO BURS_MEMUR",
       "GRANT SELECT ON BURS_SONUC.JOURNAL TO BURS_KURUL"},
  };
  for (const Case& c : cases) {
    const auto all = schema_statements(c.d);
    EXPECT_NE(std::find(all.begin(), all.end(), c.clerks), all.end());
    EXPECT_NE(std::find(all.begin(), all.end(), c.committee), all.end());
    // The committee is given nothing that writes.
    for (const std::string& s : all) {
      if (s.find("BURS_KURUL") != std::string::npos && s.rfind("GRANT", 0) == 0) {
        EXPECT_EQ(s.find("INSERT"), std::string::npos) << s;
      }
    }
    SchemaOptions tables_only;
    tables_only.roles = false;
    const auto tables = schema_statements(c.d, tables_only);
    EXPECT_LT(tables.size(), all.size());
    for (const std::string& s : tables) EXPECT_EQ(s.find("ROLE"), std::string::npos) << s;
    // The keys are binary columns on each server.
    const std::string results = *std::find_if(tables.begin(), tables.end(), [](const std::string& s) {
      return s.find("TABLE BURS_SONUC.RESULTS") != std::string::npos;
    });
    const char* binary = c.d == Dialect::PostgreSql ? "NOKEY BYTEA"
                         : c.d == Dialect::MariaDb  ? "NOKEY VARBINARY"
                                                    : "NOKEY RAW";
    EXPECT_NE(results.find(binary), std::string::npos);
    const std::string script = schema_script(c.d);
    EXPECT_NE(script.find(c.clerks + ";\n"), std::string::npos);
  }
  SchemaOptions bad;
  bad.schema = "X; DROP";
  EXPECT_TRUE(schema_statements(Dialect::PostgreSql, bad).empty());
}

TEST(SchemaStatements, TheServerKnownByItsName) {
  EXPECT_EQ(dialect_of("PostgreSQL"), Dialect::PostgreSql);
  EXPECT_EQ(dialect_of("MariaDB"), Dialect::MariaDb);
  EXPECT_EQ(dialect_of("MySQL"), Dialect::MariaDb);
  EXPECT_EQ(dialect_of("Oracle"), Dialect::Oracle);
  EXPECT_EQ(dialect_of("SQLite"), std::nullopt);
}

}  // namespace
}  // namespace burs::serverstore
