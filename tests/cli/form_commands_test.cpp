// add, correct and delete refuse what the search screen's form refuses, with
// its words, before anything is stored: exit status 1.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/cli_fixture.h"
#include "cli/commands.h"
#include "support/result_file.h"

namespace burs::cli {
namespace {

using test::Outcome;

class FormCommandsTest : public burs::test::ResultFileTest {
 protected:
  void SetUp() override {
    ResultFileTest::SetUp();
    SON r = test::result_record(10, "Ayşe", "Çelik", 95, "FEN FAKÜLTESİ", "FİZİK");
    ASSERT_TRUE(p.SONUC.add_evaluated(r));
    p.SONUC.close();  // the tool opens the file itself
  }
  Outcome run(std::vector<std::string> words) {
    words.insert(words.begin(), {"--dir", dir_});
    return test::run_batch(std::move(words));
  }
  // What the file holds afterwards: its numbers, and result 10's names and total.
  std::string held() {
    EXPECT_TRUE(p.SONUC.open());
    std::string s = std::to_string(stored_count());
    SON r;
    if (stored(10, r))
      s += ' ' + to_utf8(r.OGRADI.value()) + " " + to_utf8(r.OGRSOY.value()) + " " + std::to_string(r.TOPLAM);
    p.SONUC.close();
    return s;
  }
};

TEST_F(FormCommandsTest, RefusedEntriesAreSaidAndNothingIsStored) {
  const std::string too_long(201, 'x');
  struct Case {
    std::vector<std::string> words;
    const char* err;
  };
  for (const Case& c : {
           Case{{"add", "OGRADI=Ali"}, "Öğrenci numarası boş ya da sıfır olamaz"},
           Case{{"add", "OGRNO=000", "OGRADI=Ali"}, "Öğrenci numarası boş ya da sıfır olamaz"},
           Case{{"add", "OGRNO=11", "OGRADI=Əli"}, "Adı: 'Ə' karakteri sonuç dosyasında tutulamaz"},
           Case{{"correct", "10", "OGRSOY=日本語"}, "Soyadı: '日' karakteri sonuç dosyasında tutulamaz"},
           Case{{"correct", "10", "OGRADI=Ali → Veli", "TOPLAM=1"}, "Adı: '→' karakteri sonuç dosyasında tutulamaz"},
           Case{{"correct", "10", "OGRNO=0"}, "Öğrenci numarası boş ya da sıfır olamaz"},
           Case{{"correct", "10", "TOPLAM=1", "--reason", too_long}, "Gerekçe en çok 200 karakter olabilir"},
           Case{{"delete", "10", "--reason", too_long}, "Gerekçe en çok 200 karakter olabilir"},
       }) {
    SCOPED_TRACE(c.words[0] + " " + c.words[1]);
    const Outcome o = run(c.words);
    EXPECT_EQ(o.rc, kExitStopped);
    EXPECT_NE(o.err.find(c.err), std::string::npos) << o.err;
    EXPECT_EQ(held(), "1 Ayşe Çelik 95");
  }
  EXPECT_EQ(run({"journal", "10"}).out.find("DÜZELT"), std::string::npos) << "nothing refused reaches the journal";
}

// Above the scoring's highest total the batch tool ends at the stop prompt
// unless told to go on.
TEST_F(FormCommandsTest, AScoreAboveTheHighestTotalGoesOnOnlyWithGoOn) {
  Outcome o = run({"add", "OGRNO=11", "TOPLAM=900"});
  EXPECT_EQ(o.rc, kExitStopped);
  EXPECT_NE(o.err.find("en yüksek toplam 861"), std::string::npos) << o.err;
  o = run({"correct", "10", "TOPLAM=862"});
  EXPECT_EQ(o.rc, kExitStopped);
  EXPECT_EQ(held(), "1 Ayşe Çelik 95");

  EXPECT_EQ(run({"--go-on", "add", "OGRNO=11", "TOPLAM=900"}).rc, kExitOk);
  EXPECT_EQ(run({"--go-on", "correct", "10", "TOPLAM=862"}).rc, kExitOk);
  EXPECT_EQ(run({"correct", "10", "TOPLAM=861"}).rc, kExitOk);
  EXPECT_EQ(held(), "2 Ayşe Çelik 861");
}

}  // namespace
}  // namespace burs::cli
