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
  EXPECT_EQ(collate(from_utf8("ali"), from_utf8("ALİ")), 0);
  EXPECT_NE(collate_exact(from_utf8("ali"), from_utf8("ALİ")), 0);
  EXPECT_TRUE(collate_less(from_utf8("ALİ"), from_utf8("ali")) != collate_less(from_utf8("ali"), from_utf8("ALİ")));
  // Case only breaks ties: "ALİ B" < "ali c" although 'A' and 'a' differ.
  EXPECT_LT(collate_exact(from_utf8("ali c"), from_utf8("ALİ D")), 0);
  EXPECT_LT(collate_exact(from_utf8("ALİ D"), from_utf8("ali e")), 0);
  EXPECT_EQ(collate_exact("ABC  ", "ABC"), 0);  // trailing spaces never count
  EXPECT_NE(collate(" ABC", "ABC"), 0);
  // The key orders like the comparison.
  const std::string a = from_utf8("çiçek"), b = from_utf8("Civan");
  EXPECT_EQ(collate(a, b) < 0, collation_key(a) < collation_key(b));
  EXPECT_EQ(collation_key("AB "), collation_key("AB"));
  EXPECT_EQ(collation_key(from_utf8("ÇAKIR")), collation_key(from_utf8("çakır")));
}

// An order of several fields compares every field without case before case
// decides: "ÇAKIR" and "çakır" form one run ordered by first name, and
// "Kılıç Ilgaz" comes before "KILIÇ İbrahim" (I before İ).
TEST(Collation, CaseDecidesOnlyAFullTieOfSeveralFields) {
  struct Name {
    const char* surname;
    const char* first;
  };
  std::vector<Name> names = {{"ÇAKIR", "Veli"}, {"çakır", "Ali"},     {"ÇAKIR", "Ayşe"},
                             {"çakır", "Zeki"}, {"KILIÇ", "İbrahim"}, {"Kılıç", "Ilgaz"}};
  std::sort(names.begin(), names.end(), [](const Name& x, const Name& y) {
    int c = collate(from_utf8(x.surname), from_utf8(y.surname));
    if (c == 0) c = collate(from_utf8(x.first), from_utf8(y.first));
    return c < 0;
  });
  std::string joined;
  for (const Name& n : names) joined += std::string(n.surname) + " " + n.first + ",";
  EXPECT_EQ(joined, "çakır Ali,ÇAKIR Ayşe,ÇAKIR Veli,çakır Zeki,Kılıç Ilgaz,KILIÇ İbrahim,");
}

}  // namespace
}  // namespace burs
