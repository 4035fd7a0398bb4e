#include "records/collation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "records/cp1254.h"

namespace burs {
namespace {

TEST(Collation, TurkishAlphabeticalOrder) {
  std::vector<std::string> names;
  for (const char* n :
       {"Zeynep", "ışık", "İpek", "ceren", "Çağla",   "Ömer",   "oya",   "Şule", "selin", "Ümit", "Uğur", "ılgın",
        "Irmak",  "Gül",  "Ğ",    "hakan", "Quentin", "Wagner", "Xenia", "âlim", "Ali",   " Ali", "10",   "2"}) {
    names.push_back(from_utf8(n));
  }
  std::sort(names.begin(), names.end(), collate_less);
  std::string joined;
  for (const auto& n : names) joined += to_utf8(n) + ",";
  // Blanks and digits before letters; I/ı then İ/i; â as a (ties by bytes).
  EXPECT_EQ(joined,
            " Ali,10,2,Ali,âlim,ceren,Çağla,Gül,Ğ,hakan,ılgın,Irmak,ışık,İpek,oya,Ömer,Quentin,selin,Şule,Uğur,Ümit,"
            "Wagner,Xenia,Zeynep,");
}

TEST(Collation, CaseEqualAtFirstButDifferentTextsNeverEqual) {
  EXPECT_NE(collate(from_utf8("ali"), from_utf8("ALİ")), 0);
  // Case only breaks ties: "ALİ B" < "ali c" although 'A' and 'a' differ.
  EXPECT_LT(collate(from_utf8("ali c"), from_utf8("ALİ D")), 0);
  EXPECT_LT(collate(from_utf8("ALİ D"), from_utf8("ali e")), 0);
  EXPECT_EQ(collate("ABC  ", "ABC"), 0);  // trailing spaces never count
  EXPECT_NE(collate(" ABC", "ABC"), 0);
  // The key orders like the comparison.
  const std::string a = from_utf8("çiçek"), b = from_utf8("Civan");
  EXPECT_EQ(collate(a, b) < 0, collation_key(a) < collation_key(b));
  EXPECT_EQ(collation_key("AB "), collation_key("AB"));
}

}  // namespace
}  // namespace burs
