#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "database/odbc_applicant_table.h"
#include "records/cp1254.h"
#include "support/test_servers.h"

namespace burs::database {
namespace {

using test::PgDatabase;
using test::ServerKind;

// The server drivers hold a select's whole result: the program's selects of
// the whole table are read from them in pages of the key, which must give
// what one pass gives.
class PagedRead : public ::testing::TestWithParam<ServerKind> {
 protected:
  void SetUp() override {
    if (!test::ServerDatabase::available(GetParam())) GTEST_SKIP() << test::ServerDatabase::skip_reason(GetParam());
    db_ = test::ServerDatabase::make(GetParam());
  }
  bool postgres() const { return GetParam() == ServerKind::PostgreSql; }

  // Numbers of several lengths, so that the key's text order is not their
  // numeric one, put in shuffled; every third row inactive.
  void fill(int rows) {
    std::vector<int> order(static_cast<std::size_t>(rows));
    for (int i = 0; i < rows; ++i) order[static_cast<std::size_t>(i)] = i;
    std::shuffle(order.begin(), order.end(), std::mt19937(7));
    for (const int i : order) {
      auto row = PgDatabase::full_row(std::to_string(i * 37 + 5));
      PgDatabase::set(row, "OGRADI", "Öğrenci " + std::to_string(i));
      PgDatabase::set(row, "HDUR", i % 3 == 0 ? "0" : "1");
      db_->insert(row);
    }
  }

  // Every row of `sql` as the table reads it, each with all its fields.
  std::vector<std::string> read(std::size_t page_rows, std::string_view sql) {
    auto table = make_odbc_applicant_table(page_rows);
    const Status opened = table->open(db_->connection());
    EXPECT_TRUE(opened) << opened.text();
    const Status selected = table->select(sql);
    EXPECT_TRUE(selected) << selected.text();
    std::vector<std::string> rows;
    BRS rec;
    Status st;
    while ((st = table->next(rec))) {
      // The number as the database holds it first: the key's text.
      std::string row = std::string(table->number_as_read()) + "|";
      for (const Field& f : BRS::layout().fields) row += field_as_text(&rec, f) + "|";
      rows.push_back(row);
    }
    EXPECT_TRUE(st.is(Code::NoRecord)) << st.text();
    return rows;
  }

  std::unique_ptr<test::ServerDatabase> db_;
};

// The rows by their key's text, which comes first.
std::vector<std::string> by_key(std::vector<std::string> rows) {
  const auto key = [](const std::string& row) { return row.substr(0, row.find('|')); };
  std::stable_sort(rows.begin(), rows.end(), [&](const auto& a, const auto& b) { return key(a) < key(b); });
  return rows;
}

// The rows' student numbers, for a failure's message.
std::string keys(const std::vector<std::string>& rows) {
  std::string out;
  for (const std::string& row : rows) out += row.substr(0, row.find('|')) + " ";
  return out;
}

TEST_P(PagedRead, GivesTheRowsOfOnePassInTheKeysOrderAcrossPageBoundaries) {
  fill(23);  // 15 active
  for (const std::string_view sql : {std::string_view("SELECT * FROM OGR.BURS"), kSelectActive}) {
    const std::vector<std::string> one_pass = read(0, sql);
    ASSERT_EQ(one_pass.size(), sql == kSelectActive ? 15u : 23u);
    // MariaDB's table is kept in the key's order, and so is its one pass;
    // PostgreSQL's unordered one pass follows where the rows were put.
    if (postgres()) {
      EXPECT_FALSE(one_pass == by_key(one_pass)) << "the rows were put in shuffled";
    } else {
      EXPECT_TRUE(one_pass == by_key(one_pass)) << keys(one_pass);
    }
    for (const std::size_t page : {1u, 2u, 4u, 14u, 15u, 16u, 22u, 23u, 24u, 10000u}) {
      const std::vector<std::string> paged = read(page, sql);
      EXPECT_TRUE(paged == by_key(one_pass)) << sql << ", " << page << " rows a page: " << keys(paged);
    }
  }
}

TEST_P(PagedRead, AnEmptyTableGivesNoRow) {
  for (const std::size_t page : {0u, 1u, 3u}) EXPECT_TRUE(read(page, kSelectActive).empty()) << page;
}

// Pages of a key that is not unique would drop the rows of a number split
// between two pages: such a table is read in one pass.
TEST_P(PagedRead, ATableWhoseNumberIsNoKeyIsReadInOnePass) {
  db_->exec(postgres() ? "ALTER TABLE ogr.burs DROP CONSTRAINT pk_burs" : "ALTER TABLE OGR.BURS DROP PRIMARY KEY");
  for (const std::string number : {"11", "12", "12", "12", "13"}) db_->insert(PgDatabase::full_row(number));
  const std::vector<std::string> rows = read(2, kSelectActive);
  EXPECT_EQ(rows, read(0, kSelectActive));
  EXPECT_EQ(rows.size(), 5u);
}

// Statements of the program's own other than the whole table's keep their
// order and conditions.
TEST_P(PagedRead, OtherStatementsAreSentAsTheyStand) {
  fill(6);
  const std::string sql = "SELECT * FROM OGR.BURS ORDER BY OGRNO DESC";
  const std::vector<std::string> rows = read(2, sql);
  ASSERT_EQ(rows.size(), 6u);
  std::vector<std::string> descending = by_key(rows);
  std::reverse(descending.begin(), descending.end());
  EXPECT_TRUE(rows == descending) << keys(rows);
  EXPECT_TRUE(read(2, "SELECT * FROM OGR.BURS WHERE 1 = 0").empty());
}

INSTANTIATE_TEST_SUITE_P(Servers, PagedRead, test::kServers, test::server_name);

}  // namespace
}  // namespace burs::database
