#include "store/results.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "records/cp1254.h"
#include "support/temp_dir.h"

namespace burs::store {
namespace {

using test::TempDirTest;

SON result(long long no, int total, std::string_view name = "AHMET") {
  SON s;
  s.OGRNO.set_number(no);
  s.OGRADI = burs::from_utf8(name);
  s.TOPLAM = total;
  return s;
}

class ResultsTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    ASSERT_TRUE(results.create());
    ASSERT_TRUE(results.open());
  }
  // "number:total" of each result handed on, in the order of `key`.
  static std::string listed(Results& r, int key, const SON& from = SON()) {
    std::string out;
    const Status s = r.for_each(key, from, [&](const SON& each) {
      out += std::to_string(each.OGRNO.number()) + ":" + std::to_string(each.TOPLAM) + " ";
      return true;
    });
    EXPECT_TRUE(s.is(Code::NoRecord)) << s.text();
    return out;
  }
  Results results;
};

TEST_F(ResultsTest, AddCorrectRemoveAndLookUpByNumber) {
  ASSERT_TRUE(results.add(result(1, 10)));
  ASSERT_TRUE(results.add(result(2, 20)));
  EXPECT_TRUE(results.add(result(2, 99)).is(Code::DuplicateKey));

  SON r = result(0, 0, "BOŞ");
  ASSERT_TRUE(results.look_up("00000000002", r));
  EXPECT_EQ(r.TOPLAM, 20);
  SON missing = result(7, 70);
  EXPECT_TRUE(results.look_up("00000000009", missing).is(Code::RecordNotFound));
  EXPECT_EQ(missing.OGRNO.number(), 7) << "left as it was";

  // A correction may give the result another number.
  ASSERT_TRUE(results.correct("00000000002", result(3, 30, "AYŞE")));
  EXPECT_EQ(listed(results, NOKEY), "1:10 3:30 ");
  ASSERT_TRUE(results.look_up("00000000003", r));
  EXPECT_EQ(to_utf8(r.OGRADI.value()), "AYŞE");

  ASSERT_TRUE(results.remove("00000000001"));
  EXPECT_EQ(listed(results, NOKEY), "3:30 ");
  for (const Status& s : {results.correct("00000000001", result(1, 1)), results.remove("00000000001")})
    EXPECT_TRUE(s.is(Code::RecordNotFound)) << s.text();
  EXPECT_EQ(listed(results, NOKEY), "3:30 ");
}

TEST_F(ResultsTest, ForEachGoesInTheKeysOrderFromAStartAndStopsWhenAsked) {
  for (const auto& [no, total] : std::vector<std::pair<int, int>>{{1, 50}, {2, 90}, {3, 70}, {4, 90}})
    ASSERT_TRUE(results.add(result(no, total)));
  SON from;
  from.TOPLAM = 9999;  // the total key runs from the highest down
  EXPECT_EQ(listed(results, NOTKEY, from), "2:90 4:90 3:70 1:50 ");
  from.TOPLAM = 70;
  EXPECT_EQ(listed(results, NOTKEY, from), "3:70 1:50 ");

  static const FieldSet number_only(SON::layout(), {"OGRNO"});
  for (const auto reading : {Results::Reading::OneByOne, Results::Reading::Gathered}) {
    std::vector<long long> seen;
    SON blank;
    blank.TOPLAM = -1;  // not read: every result hands it on as it was
    const Status s = results.for_each(
        NOKEY, blank, number_only,
        [&](const SON& each) {
          EXPECT_EQ(each.TOPLAM, -1);
          seen.push_back(each.OGRNO.number());
          return seen.size() < 3;
        },
        reading);
    EXPECT_TRUE(s) << s.text();
    EXPECT_EQ(seen, (std::vector<long long>{1, 2, 3}));
  }
}

TEST_F(ResultsTest, TwoCanBeOpenAtOnce) {
  ASSERT_TRUE(results.add(result(1, 10)));
  ASSERT_TRUE(results.commit());
  Results copy;
  copy.set_name("Onceki.tps");
  ASSERT_TRUE(copy.create());
  ASSERT_TRUE(copy.open());
  ASSERT_TRUE(copy.add(result(5, 50)));
  Results reader;
  ASSERT_TRUE(reader.open_for_reading());  // "Sonuc.tps" beside its writer

  std::string both;
  const Status s = results.for_each(NOKEY, SON(), [&](const SON& each) {
    both += std::to_string(each.OGRNO.number()) + "/" + listed(copy, NOKEY) + listed(reader, NOKEY);
    return true;
  });
  EXPECT_TRUE(s.is(Code::NoRecord)) << s.text();
  EXPECT_EQ(both, "1/5:50 1:10 ");
  EXPECT_TRUE(reader.add(result(9, 9)).is(Code::Io)) << "a reader writes nothing";
}

}  // namespace
}  // namespace burs::store
