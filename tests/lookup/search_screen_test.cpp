#include "lookup/search_screen.h"
#include "lookup/change_history.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "support/recorder.h"
#include "support/result_file.h"

namespace burs::lookup {
namespace {

using burs::test::number_text;

// The list window as the logic sees it; the form's answers come from a script.
class FakeView : public ResultListView {
 public:
  using FormScript = std::function<bool(FormEntries&)>;

  void refresh() override { ++refreshes; }
  std::size_t selected() const override { return row; }
  void select(std::size_t r) override { row = r; }
  void show_count(std::int64_t n) override { count = n; }
  // Each "KABUL" that the check refuses leaves the form open: the next
  // script step goes on from the entries as they were left.
  bool run_form(FormAction action, FormEntries& entries, const FormCheck& check) override {
    actions.push_back(action);
    shown.push_back(entries);
    while (!script.empty()) {
      FormScript answer = script.front();
      script.pop_front();
      if (!answer(entries)) return false;
      if (check(entries)) return true;
      ++refused;
    }
    return false;
  }

  std::size_t row = 0;
  int refreshes = 0;
  std::int64_t count = -1;
  int refused = 0;  // "KABUL"s that left the form open
  std::vector<FormAction> actions;
  std::vector<FormEntries> shown;  // the entries as each form opened
  std::deque<FormScript> script;
};

FakeView::FormScript cancel() {
  return [](FormEntries&) { return false; };
}
FakeView::FormScript accept(std::function<void(FormEntries&)> edit = {}) {
  return [edit](FormEntries& e) {
    if (edit) edit(e);
    return true;
  };
}

class SearchScreenTest : public burs::test::ResultFileTest {
 protected:
  void SetUp() override {
    ResultFileTest::SetUp();
    add(30, "Ayşe", "Çelik", 7, "FEN FAKÜLTESİ", "FİZİK");
    add(10, "Mehmet Ali", "Öztürk", 120, "TIP FAKÜLTESİ", "TIP");
    add(20, "Zeynep", "Işık", 95);
    ASSERT_TRUE(screen.opened());
  }

  std::string listed_numbers() const {
    std::string s;
    for (const auto& e : p.SONUCQUE.items()) s += std::to_string(e.OGRNO.number()) + " ";
    return s;
  }

  ui::Recorder ui;
  FakeView view;
  SearchScreen screen{p, ui, view};
};

TEST_F(SearchScreenTest, OpeningLoadsTheListAndHighlightsTheFirstRow) {
  EXPECT_EQ(listed_numbers(), "10 20 30 ");
  EXPECT_EQ(view.row, 1u);
  EXPECT_EQ(view.count, 3);
  EXPECT_GE(view.refreshes, 1);
  EXPECT_EQ(ui.of(ui::Event::Type::OpenWindow).at(0).window, "QUEUE DOLDURMA EKRANI");
}

TEST_F(SearchScreenTest, SortKeepsTheHighlightOnTheSamePerson) {
  view.row = 3;  // 30, the lowest score
  screen.sort(SortColumn::Score);
  EXPECT_EQ(listed_numbers(), "10 20 30 ");
  screen.sort(SortColumn::Surname);  // Çelik, Işık, Öztürk
  EXPECT_EQ(listed_numbers(), "30 20 10 ");
  EXPECT_EQ(view.row, 1u);
}

TEST_F(SearchScreenTest, InsertionStoresTheFormAndReloadsInNumberOrder) {
  screen.sort(SortColumn::Score);
  view.script.push_back(accept([](FormEntries& e) {
    e.number = "15";
    e.score = "0042";
    e.first_name = "Şükrü";
    e.surname = "Ünal";
  }));
  ASSERT_TRUE(screen.insert());

  ASSERT_EQ(view.actions, std::vector<FormAction>{FormAction::Insert});
  // The form opens on a cleared screen record.
  EXPECT_EQ(view.shown[0].number, "00000000000");
  EXPECT_EQ(view.shown[0].score, "0000");
  EXPECT_EQ(view.shown[0].first_name, "");
  SON r;
  ASSERT_TRUE(stored(15, r));
  EXPECT_EQ(to_utf8(r.OGRADI.value()), "Şükrü");
  EXPECT_EQ(to_utf8(r.OGRSOY.value()), "Ünal");
  EXPECT_EQ(r.TOPLAM, 42);
  EXPECT_TRUE(r.BIRADI.blank());
  EXPECT_EQ(listed_numbers(), "10 15 20 30 ");
  EXPECT_EQ(view.count, 4);
  EXPECT_EQ(view.row, 2u);  // the new result
  EXPECT_TRUE(ui.messages().empty());
}

TEST_F(SearchScreenTest, InsertionOfAStoredNumberIsRefusedAndTheListReloaded) {
  screen.sort(SortColumn::Score);
  view.script.push_back(accept([](FormEntries& e) {
    e.number = "00000000020";
    e.first_name = "Başka";
  }));
  ASSERT_TRUE(screen.insert());
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_FALSE(ui.messages()[0].empty());
  EXPECT_EQ(stored_count(), 3);
  SON r;
  ASSERT_TRUE(stored(20, r));
  EXPECT_EQ(to_utf8(r.OGRADI.value()), "Zeynep");
  EXPECT_EQ(listed_numbers(), "10 20 30 ");
  EXPECT_EQ(view.count, 3);
}

// EKLE refuses what the result file should never hold, says why, and keeps
// the form open with the entries as typed; mended, they are stored.
TEST_F(SearchScreenTest, InsertionRefusesAMissingNumberAndLettersTheFileCannotHold) {
  struct Case {
    const char* number;
    const char* first_name;
    const char* surname;
    const char* said;
  };
  for (const Case& c : {
           Case{"", "Ali", "Kaya", "Öğrenci numarası boş ya da sıfır olamaz"},
           Case{"00000000000", "Ali", "Kaya", "Öğrenci numarası boş ya da sıfır olamaz"},
           Case{"15", "Əli", "Kaya", "Adı: 'Ə' karakteri sonuç dosyasında tutulamaz"},
           Case{"15", "Ali", "日本語", "Soyadı: '日' karakteri sonuç dosyasında tutulamaz"},
           Case{"15", "Ali → Veli", "Kaya", "Adı: '→' karakteri sonuç dosyasında tutulamaz"},
       }) {
    SCOPED_TRACE(c.said);
    ui.events.clear();
    view.refused = 0;
    view.script.push_back(accept([&](FormEntries& e) {
      e.number = c.number;
      e.first_name = c.first_name;
      e.surname = c.surname;
    }));
    view.script.push_back(cancel());
    ASSERT_TRUE(screen.insert());
    EXPECT_EQ(view.refused, 1);
    EXPECT_EQ(ui.messages(), std::vector<std::string>{c.said});
    EXPECT_EQ(stored_count(), 3);
  }
  ASSERT_TRUE(p.SONUC.journal("", [](const store::JournalEntry& e) { EXPECT_EQ(e.kind, "EKLE"); }));

  // Mended in the open form, the entries are stored.
  view.script.push_back(accept([](FormEntries& e) { e.first_name = "Əli"; }));
  view.script.push_back(accept([](FormEntries& e) {
    e.number = "15";
    e.first_name = "Eli";
  }));
  ASSERT_TRUE(screen.insert());
  SON r;
  ASSERT_TRUE(stored(15, r));
  EXPECT_EQ(to_utf8(r.OGRADI.value()), "Eli");
}

// A score above what the scoring can give asks the stop prompt: going on
// stores it, ending stores nothing. A correction that leaves such a score as
// it was asks nothing.
TEST_F(SearchScreenTest, AScoreAboveTheHighestTotalAsksTheStopPrompt) {
  for (const ui::StopAnswer answer : {ui::StopAnswer::End, ui::StopAnswer::GoOn}) {
    SCOPED_TRACE(answer == ui::StopAnswer::End ? "end" : "go on");
    ui.events.clear();
    ui.stop_answers = {answer};
    view.script.push_back(accept([](FormEntries& e) {
      e.number = "15";
      e.score = "0862";
    }));
    EXPECT_EQ(screen.insert(), answer == ui::StopAnswer::GoOn);
    ASSERT_EQ(ui.stops().size(), 1u);
    EXPECT_NE(ui.stops()[0].find("Not 862"), std::string::npos) << ui.stops()[0];
    EXPECT_NE(ui.stops()[0].find("en yüksek toplam 861"), std::string::npos) << ui.stops()[0];
    SON r;
    EXPECT_EQ(stored(15, r), answer == ui::StopAnswer::GoOn);
    p.end_requested = false;
  }
  ui.events.clear();
  view.select(2);  // 15, in number order
  view.script.push_back(accept([](FormEntries& e) { e.surname = "Kaya"; }));
  ASSERT_TRUE(screen.correct());
  view.script.push_back(accept([](FormEntries& e) { e.score = "0861"; }));
  ASSERT_TRUE(screen.correct());
  EXPECT_TRUE(ui.stops().empty());
  view.script.push_back(accept([](FormEntries& e) { e.score = "9999"; }));
  ASSERT_TRUE(screen.correct());
  EXPECT_EQ(ui.stops().size(), 1u);
  SON r;
  ASSERT_TRUE(stored(15, r));
  EXPECT_EQ(r.TOPLAM, 9999);
}

// The reason is kept whole up to its longest; a longer one is refused, said,
// and the form stays open.
TEST_F(SearchScreenTest, AReasonLongerThanTheJournalTakesIsRefused) {
  const std::string longest(kReasonMostChars - 1, 'x');
  for (auto handler : {&SearchScreen::correct, &SearchScreen::remove}) {
    view.select(1);
    ui.events.clear();
    view.refused = 0;
    view.script.push_back(accept([&](FormEntries& e) {
      e.score = "0001";
      e.reason = longest + "ğü";  // one over, in letters of two bytes
    }));
    view.script.push_back(accept([&](FormEntries& e) { e.reason = longest + "ğ"; }));
    ASSERT_TRUE((screen.*handler)());
    EXPECT_EQ(view.refused, 1);
    EXPECT_EQ(ui.messages(), std::vector<std::string>{"Gerekçe en çok 200 karakter olabilir (yazılan 201 karakter)"});
  }
  std::vector<std::string> reasons;
  ASSERT_TRUE(p.SONUC.journal("10", [&](const store::JournalEntry& e) { reasons.push_back(e.reason); }));
  EXPECT_EQ(reasons, (std::vector<std::string>{"", longest + "ğ", longest + "ğ"}));
}

TEST_F(SearchScreenTest, CancelledFormsChangeNothing) {
  view.row = 2;
  for (auto handler : {&SearchScreen::insert, &SearchScreen::correct, &SearchScreen::remove}) {
    view.script.push_back(cancel());
    ASSERT_TRUE((screen.*handler)());
  }
  EXPECT_EQ(view.actions, (std::vector<FormAction>{FormAction::Insert, FormAction::Correct, FormAction::Delete}));
  EXPECT_EQ(stored_count(), 3);
  EXPECT_EQ(listed_numbers(), "10 20 30 ");
  EXPECT_EQ(view.row, 2u);
  EXPECT_TRUE(ui.messages().empty());
}

TEST_F(SearchScreenTest, CorrectionRewritesFileAndRowButKeepsTheUnitText) {
  screen.sort(SortColumn::Score);  // 10 20 30
  view.row = 3;                    // Ayşe Çelik, FEN FAKÜLTESİ FİZİK
  view.script.push_back(accept([](FormEntries& e) {
    e.first_name = "Ayşegül";
    e.score = "0008";
  }));
  ASSERT_TRUE(screen.correct());

  ASSERT_EQ(view.shown.size(), 1u);
  EXPECT_EQ(view.shown[0].number, "00000000030");
  EXPECT_EQ(view.shown[0].score, "0007");
  EXPECT_EQ(view.shown[0].first_name, "Ayşe");
  EXPECT_EQ(view.shown[0].surname, "Çelik");

  SON r;
  ASSERT_TRUE(stored(30, r));
  EXPECT_EQ(to_utf8(r.OGRADI.value()), "Ayşegül");
  EXPECT_EQ(r.TOPLAM, 8);
  // Every field the form does not show is kept.
  EXPECT_EQ(to_utf8(r.BOLADI.value()), "FİZİK");
  EXPECT_EQ(r.BABAEGT.str(), "03");

  const SONUCQUE_ENTRY& e = p.SONUCQUE[2];
  EXPECT_EQ(to_utf8(e.OGRADI.value()), "Ayşegül");
  EXPECT_EQ(std::string(e.TOPLAM.view()), "0008");
  EXPECT_EQ(to_utf8(e.RPTKOD.value()), "FEN FAKÜLTESİ FİZİK");
  EXPECT_EQ(view.row, 3u);
  EXPECT_EQ(view.count, 3);
}

TEST_F(SearchScreenTest, CorrectionKeepsAFirstNameLongerThanTheList) {
  add(40, "Abdurrahmanşerefet", "Kaya", 50);
  ASSERT_TRUE(screen.opened());
  view.row = 4;
  view.script.push_back(accept([](FormEntries& e) { e.surname = "Kayalı"; }));
  ASSERT_TRUE(screen.correct());
  SON r;
  ASSERT_TRUE(stored(40, r));
  EXPECT_EQ(to_utf8(r.OGRADI.value()), "Abdurrahmanşerefet");
  EXPECT_EQ(to_utf8(p.SONUCQUE[3].OGRADI.value()), "Abdurrahmanşere");
  EXPECT_EQ(to_utf8(p.SONUCQUE[3].OGRSOY.value()), "Kayalı");
}

TEST_F(SearchScreenTest, FailedCorrectionLeavesFileAndRowAsTheyWere) {
  view.row = 1;             // 10
  ui.ask_answers = {true};  // the new number is meant
  view.script.push_back(accept([](FormEntries& e) {
    e.number = "20";  // already stored
    e.first_name = "Değişti";
  }));
  ASSERT_TRUE(screen.correct());
  ASSERT_EQ(ui.messages().size(), 1u);
  SON r;
  ASSERT_TRUE(stored(10, r));
  EXPECT_EQ(to_utf8(r.OGRADI.value()), "Mehmet Ali");
  ASSERT_TRUE(stored(20, r));
  EXPECT_EQ(to_utf8(r.OGRADI.value()), "Zeynep");
  EXPECT_EQ(listed_numbers(), "10 20 30 ");
  EXPECT_EQ(to_utf8(p.SONUCQUE[0].OGRADI.value()), "Mehmet Ali");
}

// A new number is stored only after a "Evet" to the question that names
// both numbers; "Hayır" leaves the form open with what was typed.
TEST_F(SearchScreenTest, CorrectionChangesTheNumberOnlyWhenAskedAndMeant) {
  view.row = 1;
  ui.ask_answers = {false, true};
  view.script.push_back(accept([](FormEntries& e) { e.number = "11"; }));
  // Still open after "Hayır": a second "KABUL" of the same entries.
  view.script.push_back([&](FormEntries& e) {
    SON r;
    EXPECT_TRUE(stored(10, r)) << "nothing stored at Hayır";
    EXPECT_EQ(e.number, "11") << "the form keeps what was typed";
    return true;
  });
  ASSERT_TRUE(screen.correct());
  EXPECT_EQ(view.refused, 1);
  EXPECT_EQ(ui.questions(),
            std::vector<std::string>(2,
                                     "Öğrenci numarası değişecek: 00000000010 → 00000000011. Sonucun numarası "
                                     "değiştirilsin mi?"));
  SON r;
  EXPECT_FALSE(stored(10, r));
  ASSERT_TRUE(stored(11, r));
  EXPECT_EQ(to_utf8(r.OGRADI.value()), "Mehmet Ali");
  EXPECT_EQ(std::string(p.SONUCQUE[0].OGRNO.view()), number_text(11));

  // Without a new number no question: the same number in other digits.
  view.script.push_back(accept([](FormEntries& e) {
    e.number = "11";
    e.score = "0100";
  }));
  ASSERT_TRUE(screen.correct());
  EXPECT_EQ(ui.questions().size(), 2u);
  ASSERT_TRUE(stored(11, r));
  EXPECT_EQ(r.TOPLAM, 100);
}

TEST_F(SearchScreenTest, DeletionRemovesResultAndRowAndLowersTheCount) {
  view.row = 2;  // 20
  view.script.push_back(accept());
  ASSERT_TRUE(screen.remove());
  EXPECT_EQ(view.shown.at(0).first_name, "Zeynep");
  SON r;
  EXPECT_FALSE(stored(20, r));
  EXPECT_EQ(stored_count(), 2);
  EXPECT_EQ(listed_numbers(), "10 30 ");
  EXPECT_EQ(view.count, 2);
  EXPECT_EQ(p.GLO.I, 2);
  EXPECT_EQ(view.row, 2u);  // the highlight stays at its place

  view.script.push_back(accept());
  ASSERT_TRUE(screen.remove());  // the last row: the highlight moves up
  EXPECT_EQ(listed_numbers(), "10 ");
  EXPECT_EQ(view.row, 1u);
}

TEST_F(SearchScreenTest, FailedDeletionLeavesTheRowAndTheCount) {
  view.row = 2;
  // The file goes away while the form is open.
  view.script.push_back([this](FormEntries&) {
    p.SONUC.close();
    return true;
  });
  ASSERT_TRUE(screen.remove());
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_FALSE(ui.messages()[0].empty());
  EXPECT_EQ(listed_numbers(), "10 20 30 ");
  EXPECT_EQ(view.count, 3);
  ASSERT_TRUE(p.SONUC.open());
  EXPECT_EQ(stored_count(), 3);
}

// The reason given in the form ("Gerekçe") reaches the journal with the
// change; the record's fields never hold it.
TEST_F(SearchScreenTest, TheReasonOfACorrectionAndADeletionIsJournaled) {
  view.select(1);  // 10, the list in number order
  view.script.push_back(accept([](FormEntries& e) {
    e.score = "0121";
    e.reason = "itiraz";
  }));
  ASSERT_TRUE(screen.correct());
  view.select(1);
  view.script.push_back(accept([](FormEntries& e) { e.reason = "mükerrer"; }));
  ASSERT_TRUE(screen.remove());
  std::vector<std::string> seen;
  ASSERT_TRUE(p.SONUC.journal("10", [&](const store::JournalEntry& e) { seen.push_back(e.kind + "|" + e.reason); }));
  EXPECT_EQ(seen, (std::vector<std::string>{"EKLE|", "DÜZELT|itiraz", "SİL|mükerrer"})) << "the fixture added it";
}

// "DEĞİŞİKLİK GEÇMİŞİ": newest first, one number's entries when asked (as
// typed, with or without its zeros), the chain's state below.
TEST_F(SearchScreenTest, TheChangeHistoryNewestFirstAndByNumber) {
  ChangeHistory h;
  ASSERT_TRUE(load_change_history(p.SONUC, "", h));
  std::string numbers;
  for (const HistoryRow& r : h.rows) numbers += r.number + " ";
  EXPECT_EQ(numbers, "20 10 30 ") << "the fixture added 30, 10, 20";
  EXPECT_TRUE(h.sound);
  EXPECT_NE(h.chain.find("sağlam"), std::string::npos) << h.chain;
  for (const char* typed : {"10", "00000000010"}) {
    ASSERT_TRUE(load_change_history(p.SONUC, typed, h));
    ASSERT_EQ(h.rows.size(), 1u) << typed;
    EXPECT_EQ(h.rows[0].kind, "EKLE");
  }
}

TEST_F(SearchScreenTest, FailedLookUpGoesToTheStopPromptAndOpensNoForm) {
  // The result disappears from the file behind the list.
  SON r;
  ASSERT_TRUE(stored(20, r));
  ASSERT_TRUE(p.SONUC.remove(r.OGRNO.view()));
  view.row = 2;

  ASSERT_TRUE(screen.correct());
  ASSERT_EQ(ui.stops().size(), 1u);
  EXPECT_EQ(ui.stops()[0].rfind("SONUC DOSYASINDAN BILGI ALINAMIYOR...: ", 0), 0u);
  EXPECT_GT(ui.stops()[0].size(), std::string("SONUC DOSYASINDAN BILGI ALINAMIYOR...: ").size());
  EXPECT_TRUE(view.actions.empty());
  EXPECT_EQ(listed_numbers(), "10 20 30 ");

  // Ending the program there: the handler says so and the window closes.
  ui.stop_answers.push_back(ui::StopAnswer::End);
  EXPECT_FALSE(screen.remove());
  EXPECT_TRUE(p.end_requested);
  EXPECT_TRUE(view.actions.empty());
}

TEST_F(SearchScreenTest, NothingHighlightedNothingDone) {
  view.row = 0;
  EXPECT_TRUE(screen.correct());
  EXPECT_TRUE(screen.remove());
  EXPECT_TRUE(view.actions.empty());
  EXPECT_TRUE(ui.stops().empty());
}

TEST_F(SearchScreenTest, ClosingEmptiesTheList) {
  screen.closed();
  EXPECT_EQ(p.SONUCQUE.count(), 0u);
}

TEST(FormEntries, PicturesOfNumberAndScore) {
  SON scr;
  scr.OGRNO.set_number(123);
  scr.TOPLAM = 57;
  FormEntries e = form_entries_of(scr);
  EXPECT_EQ(e.number, "00000000123");
  EXPECT_EQ(e.score, "0057");
  e.number = "98765432101";
  e.score = "";
  apply_form_entries(e, scr);
  EXPECT_EQ(std::string(scr.OGRNO.view()), "98765432101");
  EXPECT_EQ(scr.TOPLAM, 0);
}

}  // namespace
}  // namespace burs::lookup
