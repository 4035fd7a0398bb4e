#include "lookup/result_sort.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "records/cp1254.h"

namespace burs::lookup {
namespace {

SONUCQUE_ENTRY entry(int number, const char* first, const char* surname, int score, const char* unit) {
  SONUCQUE_ENTRY e;
  e.OGRNO.set_number(number);
  e.OGRADI = from_utf8(first);
  e.OGRSOY = from_utf8(surname);
  e.TOPLAM.set_number(score);
  e.RPTKOD = from_utf8(unit);
  return e;
}

std::string numbers(const SonucQueue& q) {
  std::string s;
  for (const auto& e : q.items()) s += std::to_string(e.OGRNO.number()) + " ";
  return s;
}

TEST(ResultSort, EachColumnHasItsKeys) {
  SonucQueue q;
  // Entered in an order that no key gives.
  q.append(entry(5, "Ali", "Yılmaz", 95, "MÜHENDİSLİK İNŞAAT"));
  q.append(entry(2, "Çiğdem", "Acar", 7, "FEN FİZİK"));
  q.append(entry(4, "Ali", "Şahin", 120, "FEN FİZİK"));
  q.append(entry(1, "Cem", "Yılmaz", 95, "EDEBİYAT TARİH"));
  q.append(entry(3, "ali", "Şahin", 7, " TARİH"));
  q.append(entry(6, "Ali", "Şahin", 95, "ÇEVRE"));

  struct Case {
    SortColumn column;
    const char* order;
  };
  const std::vector<Case> cases = {
      {SortColumn::Number, "1 2 3 4 5 6 "},
      // Same first name without case ("Ali", "ali"): by surname (ş before
      // y), then by number; case never comes before the number; c before ç.
      {SortColumn::FirstName, "3 4 6 5 1 2 "},
      {SortColumn::Surname, "2 3 4 6 5 1 "},
      // Best first: 0120, then the three of 0095 by number, then the 0007s.
      {SortColumn::Score, "4 1 5 6 2 3 "},
      // A blank unit name first; ç between c and d; equal units by number.
      {SortColumn::Unit, "3 6 1 2 4 5 "},
  };
  for (const Case& c : cases) {
    sort_result_queue(q, c.column);
    EXPECT_EQ(numbers(q), c.order) << static_cast<int>(c.column);
  }
}

// Unit texts that differ only in case: each exact text stays together
// (by its bytes: "FEN" before "Fen" before "fen"), then by number.
TEST(ResultSort, TheUnitColumnKeepsEachExactUnitTextTogether) {
  SonucQueue q;
  q.append(entry(5, "A", "B", 1, "Fen Fizik"));
  q.append(entry(1, "A", "B", 1, "FEN FİZİK"));
  q.append(entry(4, "A", "B", 1, "fen fizik"));
  q.append(entry(2, "A", "B", 1, "Fen Fizik"));
  q.append(entry(3, "A", "B", 1, "FEN FİZİK"));
  q.append(entry(6, "A", "B", 1, "FEN KİMYA"));
  sort_result_queue(q, SortColumn::Unit);
  EXPECT_EQ(numbers(q), "1 3 2 5 4 6 ");
}

TEST(ResultSort, BatchNames) {
  EXPECT_EQ(sort_column_named("number"), SortColumn::Number);
  EXPECT_EQ(sort_column_named("name"), SortColumn::FirstName);
  EXPECT_EQ(sort_column_named("surname"), SortColumn::Surname);
  EXPECT_EQ(sort_column_named("score"), SortColumn::Score);
  EXPECT_EQ(sort_column_named("unit"), SortColumn::Unit);
  EXPECT_FALSE(sort_column_named("Score"));
  EXPECT_FALSE(sort_column_named(""));
}

}  // namespace
}  // namespace burs::lookup
