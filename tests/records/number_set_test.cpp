#include "records/number_set.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <set>

namespace burs {
namespace {

// The set agrees with std::set through its growth, on a faculty's run of
// numbers, the ends of the range and numbers added twice.
TEST(NumberSet, HoldsWhatWasAddedAndNothingElse) {
  NumberSet set;
  std::set<std::int64_t> expected;
  std::mt19937_64 random(7);
  const auto add = [&](std::int64_t n) { EXPECT_EQ(set.insert(n), expected.insert(n).second) << n; };
  add(0);
  add(99999999999);
  for (std::int64_t n = 20230100001; n < 20230100001 + 5000; ++n) add(n);
  for (int i = 0; i < 20000; ++i) add(static_cast<std::int64_t>(random() % 100000000000));
  for (std::int64_t n = 20230100001; n < 20230100001 + 5000; n += 3) add(n);
  EXPECT_EQ(set.size(), expected.size());
  for (std::int64_t n = 20230100001 - 10; n < 20230100001 + 5010; ++n)
    EXPECT_EQ(set.contains(n), expected.count(n) == 1) << n;
  for (const std::int64_t n : expected) EXPECT_TRUE(set.contains(n)) << n;
  EXPECT_TRUE(set.contains(0));
  EXPECT_FALSE(set.contains(1));

  // A value below 0 is no number: never kept, never found.
  EXPECT_FALSE(set.insert(-1));
  EXPECT_FALSE(set.contains(-1));
  EXPECT_EQ(set.size(), expected.size());

  set.clear();
  EXPECT_EQ(set.size(), 0u);
  EXPECT_FALSE(set.contains(0));
  EXPECT_TRUE(set.insert(0));
}

}  // namespace
}  // namespace burs
