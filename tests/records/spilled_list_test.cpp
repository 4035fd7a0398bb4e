#include "records/spilled_list.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "records/list_records.h"

namespace burs {
namespace {

KONQUE_ENTRY entry_of(std::size_t n) {
  KONQUE_ENTRY e;
  e.OGRNO = std::to_string(n + 1);
  e.OGRADI = "CAGRI";
  e.TOPLAM = std::to_string(n % 862);
  return e;
}

// Entries past the block in memory come back from the scratch file as they
// were appended, whatever order they are read in; an emptied list starts
// again from nothing.
TEST(SpilledList, EntriesComeBackFromEveryBlockInAnyOrderAndClearStartsAnew) {
  constexpr std::size_t kBlock = SpilledBlocks::kBlockEntries;
  for (const std::size_t n : {std::size_t{1}, kBlock, kBlock + 1, 3 * kBlock + 17}) {
    SpilledList<KONQUE_ENTRY> list;
    for (std::size_t i = 0; i < n; ++i) {
      list.buf = entry_of(i);
      list.append();
    }
    ASSERT_EQ(list.count(), n);
    // Last to first, so that every block is read back after a later one.
    for (std::size_t i = n; i-- > 0;) {
      const KONQUE_ENTRY e = list[i];
      ASSERT_EQ(e.OGRNO.value(), std::to_string(i + 1)) << n << " " << i;
      ASSERT_EQ(e.TOPLAM.value(), std::to_string(i % 862)) << n << " " << i;
      ASSERT_EQ(e.OGRADI.value(), "CAGRI");
    }
    list.clear();
    EXPECT_EQ(list.count(), 0u);
    list.append(entry_of(41));
    EXPECT_EQ(list[0].OGRNO.value(), "42");
  }
}

}  // namespace
}  // namespace burs
