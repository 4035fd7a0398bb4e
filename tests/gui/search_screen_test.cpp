#include "gui/search_screen_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <functional>

#include "gui/list_view.h"
#include "gui/qt_frontend.h"
#include "gui/search_form_dialog.h"
#include "support/result_file.h"

namespace burs::qt {
namespace {

class SearchScreenWindowTest : public burs::test::ResultFileTest {
 protected:
  void SetUp() override {
    ResultFileTest::SetUp();
    add(30, "Ayşe", "Çelik", 7, "FEN FAKÜLTESİ", "FİZİK");
    add(10, "Mehmet", "Öztürk", 120, "TIP FAKÜLTESİ", "TIP");
    add(40, "Ali", "Kaya", 95, "HUKUK FAKÜLTESİ", "HUKUK");
    add(20, "Zeynep", "Işık", 95, "EĞİTİM FAKÜLTESİ", "TARİH");
    ui.scripted = true;
    window = std::make_unique<SearchScreenWindow>(p, ui);
    // The loader's window shows while the list loads; its first redraw lets
    // this look at it.
    QTimer::singleShot(0, &context, [this] {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() != "progress_window" || !w->isVisible()) continue;
        loader.seen = true;
        loader.caption = w->windowTitle();
        loader.parent = w->parentWidget();
        loader.modality = w->windowModality();
        loader.transient_parent = w->windowHandle() ? w->windowHandle()->transientParent() : nullptr;
        loader.active_modal = QApplication::activeModalWidget() == w;
      }
    });
    ASSERT_TRUE(window->start());
    list = window->list();
  }
  void TearDown() override {
    window.reset();
    ResultFileTest::TearDown();
  }

  template <class T = QWidget>
  T* child(const char* name) const {
    T* w = window->findChild<T*>(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  QString cell(int row, int column) const { return list->model()->index(row, column).data().toString(); }
  QString column(int c) const {
    QStringList values;
    for (int r = 0; r < list->model()->rowCount(); ++r) values << cell(r, c);
    return values.join(' ');
  }
  QPoint row_centre(int row) const { return list->visualRect(list->model()->index(row, 1)).center(); }

  // Once the form is up and holds the keyboard focus, runs `act` on it (the
  // form runs its own event loop). The focus comes with the window's
  // activation, which a busy machine may deliver some events after the show.
  void when_form_opens(std::function<void(QWidget*)> act) {
    QTimer::singleShot(10, &context, [this, act] {
      QWidget* modal = QApplication::activeModalWidget();
      QWidget* focus = QApplication::focusWidget();
      if (modal && modal->objectName() == "search_form" && focus && modal->isAncestorOf(focus)) {
        ++forms_seen;
        act(modal);
      } else {
        when_form_opens(act);
      }
    });
  }
  // Press, release, double-click, release: what a user's double-click sends.
  static void double_click(QWidget* w, QPoint pos) {
    QTest::mousePress(w, Qt::LeftButton, {}, pos);
    QTest::mouseRelease(w, Qt::LeftButton, {}, pos);
    QTest::mouseDClick(w, Qt::LeftButton, {}, pos);
    QTest::mouseRelease(w, Qt::LeftButton, {}, pos);
  }
  static void set_entry(QWidget* form, const char* name, const QString& text) {
    auto* edit = form->findChild<QLineEdit*>(name);
    ASSERT_NE(edit, nullptr) << name;
    edit->setText(text);
  }
  // Types `text` into the focused widget as key presses: a letter beyond
  // ASCII as a key event that carries it, as a keyboard layout sends it.
  static void type(const QString& text) {
    for (const QChar ch : text) {
      QWidget* w = QApplication::focusWidget();
      ASSERT_NE(w, nullptr);
      if (ch.unicode() < 0x80) {
        QTest::keyClick(w, static_cast<char>(ch.unicode()));
        continue;
      }
      QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
      QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
      QApplication::sendEvent(w, &press);
      QApplication::sendEvent(w, &release);
    }
  }
  static void press(QWidget* form, const char* button) {
    auto* b = form->findChild<QPushButton*>(button);
    ASSERT_NE(b, nullptr) << button;
    QTest::mouseClick(b, Qt::LeftButton);
  }

  QtFrontend ui;
  std::unique_ptr<SearchScreenWindow> window;
  QTableView* list = nullptr;
  QObject context;  // pending form actions die with the test
  int forms_seen = 0;
  struct {
    bool seen = false;
    QString caption;
    QWidget* parent = nullptr;
    Qt::WindowModality modality = Qt::NonModal;
    QWindow* transient_parent = nullptr;
    bool active_modal = false;
  } loader;
};

// Type-ahead in the list by the Turkish case rules: "i" finds İsmail, not
// Ilgaz, and "ı" finds Ilgaz; typed on quickly the letters make one prefix,
// looked for in the current column (first names) and then in the others.
TEST_F(SearchScreenWindowTest, TypeAheadMatchesByTheTurkishCaseRules) {
  window.reset();
  add(50, "Ilgaz", "Demir", 60, "FEN FAKÜLTESİ", "FİZİK");
  add(60, "İsmail", "Ilıcak", 50, "FEN FAKÜLTESİ", "FİZİK");
  add(70, "İbrahim", "Şen", 40, "FEN FAKÜLTESİ", "FİZİK");
  SearchScreenWindow w(p, ui);
  ASSERT_TRUE(w.start());
  QTableView* l = w.list();
  auto first_name = [&] { return l->model()->index(l->currentIndex().row(), 1).data().toString().toStdString(); };
  const struct {
    const char* keys;
    const char* found;
  } cases[] = {{"i", "İsmail"},  {"ı", "Ilgaz"}, {"İb", "İbrahim"}, {"ib", "İbrahim"},
               {"ış", "Zeynep"}, {"ç", "Ayşe"},  {"xq", ""}};  // Işık, Çelik: surnames
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    l->setCurrentIndex(l->model()->index(0, 1));
    const std::string before = first_name();
    QTest::qWait(QApplication::keyboardInputInterval() + 50);  // a new search
    // Letters as a keyboard with Turkish keys types them.
    for (QChar letter : QString::fromUtf8(c.keys)) {
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(letter));
      QApplication::sendEvent(l, &press);
    }
    EXPECT_EQ(first_name(), *c.found ? c.found : before);
  }
}

// Names of 20 letters, the widest there are, show whole: in the list's name
// columns (15 letters of a first name, as the list shows them) and in the
// form of DÜZELT and SİL, from their start; the form is no narrower than its
// caption.
TEST_F(SearchScreenWindowTest, LongNamesShowWhole) {
  const QFontMetrics fm(list->font());
  EXPECT_GE(list->horizontalHeader()->sectionSize(1), fm.horizontalAdvance(QString(15, 'W')));
  EXPECT_GE(list->horizontalHeader()->sectionSize(2), fm.horizontalAdvance(QString(20, 'W')));
  for (lookup::FormAction action : {lookup::FormAction::Correct, lookup::FormAction::Delete}) {
    SearchFormDialog form(action, {"00000000029", "0277", "MUHAMMED ÜMİTCAN ALİ", "WWWWWWWWWWWWWWWWWWWW"});
    for (const char* name : {"first_name", "surname"}) {
      auto* entry = form.findChild<QLineEdit*>(name);
      ASSERT_NE(entry, nullptr);
      EXPECT_GE(entry->contentsRect().width(), QFontMetrics(entry->font()).horizontalAdvance(entry->text())) << name;
      EXPECT_EQ(entry->cursorPosition(), 0) << name;
    }
    EXPECT_GE(form.width(), caption_width(&form));
  }
}

// With the result file not open, the screen says why above its empty list.
TEST_F(SearchScreenWindowTest, SaysWhyTheListIsEmpty) {
  EXPECT_TRUE(child<QLabel>("result_file_problem")->isHidden()) << "the file is open";
  window.reset();
  p.SONUC.close();
  SearchScreenWindow w(p, ui);
  w.start();
  auto* problem = w.findChild<QLabel*>("result_file_problem");
  ASSERT_NE(problem, nullptr);
  EXPECT_FALSE(problem->isHidden());
  EXPECT_TRUE(problem->text().contains(QString::fromUtf8("henüz çalışma dizini seçilmedi")))
      << problem->text().toStdString();
  EXPECT_EQ(w.list()->model()->rowCount(), 0);
}

TEST_F(SearchScreenWindowTest, OpensOnTheListInNumberOrder) {
  EXPECT_EQ(window->windowTitle(), QString::fromUtf8("ÖĞRENCİ SONUC LİSTESİ EKRANI"));
  QStringList headers;
  for (int c = 0; c < 5; ++c) headers << list->model()->headerData(c, Qt::Horizontal).toString();
  EXPECT_EQ(headers.join('|'), QString::fromUtf8("ÖGR NO|ÖGR ADI|ÖGRSOYADI|NOTU|OKULU"));
  EXPECT_EQ(column(0), "00000000010 00000000020 00000000030 00000000040");
  EXPECT_EQ(cell(0, 4), QString::fromUtf8("TIP FAKÜLTESİ TIP"));
  EXPECT_EQ(child<QLabel>("count_label")->text(), QString::fromUtf8("Kişi Sayısı :"));
  EXPECT_EQ(child<QLabel>("count")->text(), "4");
  EXPECT_EQ(list->currentIndex().row(), 0);
  for (const char* b : {"ekle", "sil", "duzelt", "ayrinti", "cikis"})
    EXPECT_TRUE(child<QPushButton>(b)->isVisible()) << b;
  EXPECT_EQ(child<QPushButton>("sil")->text(), QString::fromUtf8("SİL"));
  EXPECT_EQ(child<QPushButton>("cikis")->text(), QString::fromUtf8("ÇIKIŞ"));

  // One icon button over each column.
  QHeaderView* header = list->horizontalHeader();
  const char* sorts[] = {"sort_number", "sort_first_name", "sort_surname", "sort_score", "sort_unit"};
  for (int c = 0; c < 5; ++c) {
    auto* b = child<QPushButton>(sorts[c]);
    EXPECT_TRUE(b->text().isEmpty());
    EXPECT_FALSE(b->icon().isNull());
    const int column_x = header->viewport()->mapToGlobal(QPoint(header->sectionViewportPosition(c), 0)).x();
    EXPECT_EQ(b->mapToGlobal(QPoint(0, 0)).x(), column_x) << sorts[c];
    if (c < 4) {
      EXPECT_EQ(b->width(), header->sectionSize(c)) << sorts[c];
    }
  }
}

// Under a window manager the loader's window must not go behind the modal
// search screen: it is the search screen's child, transient for it and modal
// to it, as a dialog over its caller is.
TEST_F(SearchScreenWindowTest, LoaderWindowStandsOverTheSearchScreen) {
  ASSERT_TRUE(loader.seen);
  EXPECT_EQ(loader.caption, "QUEUE DOLDURMA EKRANI");
  EXPECT_EQ(loader.parent, window.get());
  EXPECT_EQ(loader.transient_parent, window->windowHandle());
  EXPECT_EQ(loader.modality, Qt::WindowModal);
  EXPECT_TRUE(loader.active_modal);
}

TEST_F(SearchScreenWindowTest, SortsByScoreFromTheButtonAndTheHeader) {
  QTest::mouseClick(child<QPushButton>("sort_surname"), Qt::LeftButton);
  EXPECT_EQ(column(2), QString::fromUtf8("Çelik Işık Kaya Öztürk"));

  QTest::mouseClick(child<QPushButton>("sort_score"), Qt::LeftButton);
  EXPECT_EQ(column(3), "0120 0095 0095 0007");
  EXPECT_EQ(column(0), "00000000010 00000000020 00000000040 00000000030");

  QTest::mouseClick(child<QPushButton>("sort_number"), Qt::LeftButton);
  EXPECT_EQ(column(0), "00000000010 00000000020 00000000030 00000000040");
  // A double-click on the header of the fourth column sorts by score too.
  QHeaderView* header = list->horizontalHeader();
  const QPoint in_score(header->sectionViewportPosition(3) + header->sectionSize(3) / 2, header->height() / 2);
  double_click(header->viewport(), in_score);
  EXPECT_EQ(column(0), "00000000010 00000000020 00000000040 00000000030");
}

// From the keyboard alone: each sort button has its key with Alt, and Tab
// reaches the buttons, which Space presses.
TEST_F(SearchScreenWindowTest, SortsFromTheKeyboardAlone) {
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  struct Case {
    Qt::Key key;
    int column;
    const char* values;
  };
  const Case by_alt[] = {
      {Qt::Key_S, 2, "Çelik Işık Kaya Öztürk"},
      {Qt::Key_T, 3, "0120 0095 0095 0007"},
      {Qt::Key_A, 1, "Ali Ayşe Mehmet Zeynep"},
      {Qt::Key_O, 4, ""},
      {Qt::Key_N, 0, "00000000010 00000000020 00000000030 00000000040"},
  };
  for (const Case& c : by_alt) {
    SCOPED_TRACE(c.column);
    QTest::keyClick(QApplication::focusWidget(), c.key, Qt::AltModifier);
    // A button's key presses it as a click seen on the screen, which ends
    // a moment later.
    const QString expected = QString::fromUtf8(c.values);
    const auto sorted = [&] { return *c.values ? column(c.column) == expected : column(4).startsWith("EĞİTİM"); };
    EXPECT_TRUE(QTest::qWaitFor(sorted, 5000)) << column(c.column).toStdString();
  }
  // Back Tab from the list reaches the last sort button (by score), then the
  // one before it (by surname).
  list->setFocus();
  QTest::keyClick(list, Qt::Key_Backtab, Qt::ShiftModifier);
  ASSERT_EQ(QApplication::focusWidget(), child<QWidget>("sort_unit"));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
  ASSERT_EQ(QApplication::focusWidget(), child<QWidget>("sort_score"));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
  EXPECT_EQ(column(3), "0120 0095 0095 0007");
  // The highlight stays on its person, and the keyboard goes to the list.
  EXPECT_EQ(QApplication::focusWidget(), list);
  QTest::keyClick(list, Qt::Key_Backtab, Qt::ShiftModifier);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(QApplication::focusWidget(), child<QWidget>("sort_surname"));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
  EXPECT_EQ(column(2), QString::fromUtf8("Çelik Işık Kaya Öztürk"));
  // Tab from the last sort button goes to the list.
  child<QWidget>("sort_unit")->setFocus();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), list);
}

TEST_F(SearchScreenWindowTest, DoubleClickAndKabulCorrectsAFirstName) {
  QTest::mouseClick(child<QPushButton>("sort_score"), Qt::LeftButton);  // 10 20 40 30
  when_form_opens([](QWidget* form) {
    EXPECT_EQ(form->findChild<QLineEdit*>("number")->text(), "00000000030");
    EXPECT_EQ(form->findChild<QLineEdit*>("score")->text(), "0007");
    EXPECT_EQ(form->findChild<QLineEdit*>("first_name")->text(), QString::fromUtf8("Ayşe"));
    set_entry(form, "first_name", QString::fromUtf8("Ayşegül"));
    press(form, "kabul");
  });
  double_click(list->viewport(), row_centre(3));
  EXPECT_EQ(forms_seen, 1);

  EXPECT_EQ(cell(3, 1), QString::fromUtf8("Ayşegül"));
  EXPECT_EQ(cell(3, 4), QString::fromUtf8("FEN FAKÜLTESİ FİZİK"));
  EXPECT_EQ(column(0), "00000000010 00000000020 00000000040 00000000030");
  EXPECT_EQ(list->currentIndex().row(), 3);
  SON r;
  ASSERT_TRUE(stored(30, r));
  EXPECT_EQ(to_utf8(r.OGRADI.value()), "Ayşegül");
  EXPECT_EQ(to_utf8(r.BOLADI.value()), "FİZİK");
  EXPECT_TRUE(ui.seen.empty());
}

TEST_F(SearchScreenWindowTest, DeleteKeyThenIptalChangesNothing) {
  list->setCurrentIndex(list->model()->index(1, 0));  // 20
  when_form_opens([](QWidget* form) {
    auto* number = form->findChild<QLineEdit*>("number");
    EXPECT_EQ(number->text(), "00000000020");
    EXPECT_TRUE(number->isReadOnly());
    press(form, "iptal");
  });
  QTest::keyClick(list, Qt::Key_Delete);
  EXPECT_EQ(forms_seen, 1);
  EXPECT_EQ(stored_count(), 4);
  EXPECT_EQ(column(0), "00000000010 00000000020 00000000030 00000000040");
  EXPECT_EQ(child<QLabel>("count")->text(), "4");

  // The same with "KABUL" deletes the result; the count follows.
  when_form_opens([](QWidget* form) { press(form, "kabul"); });
  QTest::keyClick(list, Qt::Key_Delete);
  EXPECT_EQ(stored_count(), 3);
  EXPECT_EQ(column(0), "00000000010 00000000030 00000000040");
  EXPECT_EQ(child<QLabel>("count")->text(), "3");
  EXPECT_EQ(list->currentIndex().row(), 1);
}

// SİL by the keyboard alone: the form says that it deletes and starts in
// "Gerekçe"; typing the reason, Space and Enter included, deletes nothing.
// Only "KABUL" itself does: Tab to it and Space or Enter, or Alt+K.
TEST_F(SearchScreenWindowTest, SilDeletesOnlyOnKabulItselfWhateverIsTypedInTheReason) {
  struct Case {
    const char* name;
    std::vector<QKeyCombination> keys;  // after the reason and an Enter in it
    bool deletes;
  };
  for (const Case& c : {
           Case{"Escape", {Qt::Key_Escape}, false},
           Case{"Tab Space", {Qt::Key_Tab, Qt::Key_Space}, true},
           Case{"Tab Enter", {Qt::Key_Tab, Qt::Key_Return}, true},
           Case{"Alt+K", {Qt::ALT | Qt::Key_K}, true},
           Case{"Tab Tab Enter (İPTAL)", {Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Return}, false},
       }) {
    SCOPED_TRACE(c.name);
    list->setCurrentIndex(list->model()->index(0, 0));  // the four results run out with the cases
    const int before = stored_count();
    QString caption, first_focus, warning;
    bool open_after_typing = false;
    int count_after_typing = -1;
    when_form_opens([&](QWidget* form) {
      caption = form->windowTitle();
      first_focus = QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
      if (auto* w = form->findChild<QLabel*>("delete_warning")) warning = w->text();
      type(QString::fromUtf8("Mükerrer başvuru"));
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
      open_after_typing = QApplication::activeModalWidget() == form;
      count_after_typing = stored_count();
      for (QKeyCombination k : c.keys) QTest::keyClick(QApplication::focusWidget(), k.key(), k.keyboardModifiers());
      // Alt+K clicks the button as a user sees it pressed: a moment later.
      if (!QTest::qWaitFor([form] { return QApplication::activeModalWidget() != form; }, 5000))
        static_cast<QDialog*>(form)->reject();
    });
    QTest::keyClick(list, Qt::Key_Delete);
    EXPECT_TRUE(caption.contains(QString::fromUtf8("SİL — kayıt silinecek"))) << caption.toStdString();
    EXPECT_TRUE(caption.startsWith(QString::fromUtf8("ÖĞRENCİ SONUC LİSTESİ EKRANI")));
    EXPECT_FALSE(warning.isEmpty());
    EXPECT_EQ(first_focus, "reason");
    EXPECT_TRUE(open_after_typing);
    EXPECT_EQ(count_after_typing, before);
    EXPECT_EQ(stored_count(), c.deletes ? before - 1 : before);
    if (c.deletes) {
      std::vector<std::string> reasons;
      ASSERT_TRUE(p.SONUC.journal("", [&](const store::JournalEntry& e) {
        if (e.kind == "SİL") reasons.push_back(e.reason);
      }));
      ASSERT_FALSE(reasons.empty());
      EXPECT_EQ(reasons.back(), "Mükerrer başvuru");
    }
  }
}

// DÜZELT by the keyboard alone starts in the score, its digits selected:
// what is typed first is the new score, never a new number. A new number
// typed deliberately still asks, naming both, and "Hayır" keeps the form.
TEST_F(SearchScreenWindowTest, DuzeltStartsInTheScoreAndANewNumberIsAsked) {
  list->setCurrentIndex(list->model()->index(2, 0));  // 30, 0007
  QString first_focus;
  when_form_opens([&](QWidget* form) {
    first_focus = QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
    type("121");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    if (QApplication::activeModalWidget() == form) static_cast<QDialog*>(form)->reject();
  });
  QTest::mouseClick(child<QPushButton>("duzelt"), Qt::LeftButton);
  EXPECT_EQ(first_focus, "score");
  SON r;
  ASSERT_TRUE(stored(30, r));
  EXPECT_EQ(r.TOPLAM, 121);
  EXPECT_TRUE(ui.seen.empty()) << "no question without a new number";

  // Back to the number, a new one typed: "Hayır" (the script's default)
  // keeps the form open and the result where it was; "Evet" moves it.
  for (const bool yes : {false, true}) {
    SCOPED_TRACE(yes);
    ui.seen.clear();
    ui.scripted_answers = {yes};
    list->setCurrentIndex(list->model()->index(2, 0));
    bool open_after = false;
    when_form_opens([&](QWidget* form) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
      type("31");
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
      open_after = QApplication::activeModalWidget() == form;
      if (open_after) static_cast<QDialog*>(form)->reject();
    });
    QTest::mouseClick(child<QPushButton>("duzelt"), Qt::LeftButton);
    EXPECT_EQ(open_after, !yes);
    ASSERT_EQ(ui.seen.size(), 1u);
    EXPECT_EQ(ui.seen[0], "Öğrenci numarası değişecek: 00000000030 → 00000000031. Sonucun numarası değiştirilsin mi?");
    EXPECT_EQ(stored(30, r), !yes);
    EXPECT_EQ(stored(31, r), yes);
  }
}

// Enter on a focused "İPTAL" cancels, though "KABUL" is the form's default.
TEST_F(SearchScreenWindowTest, EnterOnIptalCancelsTheCorrection) {
  list->setCurrentIndex(list->model()->index(2, 0));  // 30, 0007
  when_form_opens([&](QWidget* form) {
    type("5");
    form->findChild<QPushButton*>("iptal")->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    if (QApplication::activeModalWidget() == form) static_cast<QDialog*>(form)->reject();
  });
  QTest::mouseClick(child<QPushButton>("duzelt"), Qt::LeftButton);
  SON r;
  ASSERT_TRUE(stored(30, r));
  EXPECT_EQ(r.TOPLAM, 7);
}

// EKLE says what it refuses and stays open for the user to mend it: an empty
// number, a letter the result file cannot hold.
TEST_F(SearchScreenWindowTest, EkleRefusesAnEmptyNumberAndForeignLettersAndStaysOpen) {
  std::vector<bool> open_after;
  when_form_opens([&](QWidget* form) {
    set_entry(form, "first_name", QString::fromUtf8("Ali"));
    press(form, "kabul");  // number 00000000000
    open_after.push_back(QApplication::activeModalWidget() == form);
    set_entry(form, "number", "55");
    set_entry(form, "surname", QString::fromUtf8("Əliyev"));
    press(form, "kabul");
    open_after.push_back(QApplication::activeModalWidget() == form);
    set_entry(form, "surname", QString::fromUtf8("Aliyev"));
    press(form, "kabul");
    open_after.push_back(QApplication::activeModalWidget() == form);
  });
  QTest::keyClick(list, Qt::Key_Insert);
  EXPECT_EQ(open_after, (std::vector<bool>{true, true, false}));
  EXPECT_EQ(ui.seen, (std::vector<std::string>{"Öğrenci numarası boş ya da sıfır olamaz",
                                               "Soyadı: 'Ə' karakteri sonuç dosyasında tutulamaz"}));
  SON r;
  EXPECT_FALSE(stored(0, r));
  ASSERT_TRUE(stored(55, r));
  EXPECT_EQ(to_utf8(r.OGRSOY.value()), "Aliyev");
}

TEST_F(SearchScreenWindowTest, InsertingAStoredNumberIsRefusedAndTheListReloaded) {
  QTest::mouseClick(child<QPushButton>("sort_score"), Qt::LeftButton);
  when_form_opens([](QWidget* form) {
    EXPECT_EQ(form->findChild<QLineEdit*>("number")->text(), "00000000000");
    set_entry(form, "number", "20");
    set_entry(form, "first_name", QString::fromUtf8("Başkası"));
    press(form, "kabul");
  });
  QTest::keyClick(list, Qt::Key_Insert);
  EXPECT_EQ(forms_seen, 1);
  ASSERT_EQ(ui.seen.size(), 1u);  // the message box with the store's text
  EXPECT_EQ(stored_count(), 4);
  SON r;
  ASSERT_TRUE(stored(20, r));
  EXPECT_EQ(to_utf8(r.OGRADI.value()), "Zeynep");
  EXPECT_EQ(column(0), "00000000010 00000000020 00000000030 00000000040");
  EXPECT_EQ(child<QLabel>("count")->text(), "4");
}

TEST_F(SearchScreenWindowTest, EkleTakesOnlyDigitsInTheNumberAndScore) {
  when_form_opens([](QWidget* form) {
    auto* number = form->findChild<QLineEdit*>("number");
    number->clear();
    QTest::keyClicks(number, "1a2-3");
    EXPECT_EQ(number->text(), "123");
    auto* score = form->findChild<QLineEdit*>("score");
    score->clear();
    QTest::keyClicks(score, "45678");
    EXPECT_EQ(score->text(), "4567");
    set_entry(form, "first_name", QString::fromUtf8("Abdurrahmanşerefet"));
    set_entry(form, "surname", QString::fromUtf8("Güneş"));
    press(form, "kabul");
  });
  QTest::mouseClick(child<QPushButton>("ekle"), Qt::LeftButton);
  EXPECT_EQ(forms_seen, 1);
  // A score above the highest total asks; the script goes on.
  ASSERT_EQ(ui.seen.size(), 1u);
  EXPECT_NE(ui.seen[0].find("en yüksek toplam 861"), std::string::npos) << ui.seen[0];
  SON r;
  ASSERT_TRUE(stored(123, r));
  EXPECT_EQ(r.TOPLAM, 4567);
  EXPECT_EQ(to_utf8(r.OGRADI.value()), "Abdurrahmanşerefet");  // all 20 characters kept
  EXPECT_EQ(column(0), "00000000010 00000000020 00000000030 00000000040 00000000123");
  EXPECT_EQ(cell(4, 1), QString::fromUtf8("Abdurrahmanşere"));
  EXPECT_EQ(child<QLabel>("count")->text(), "5");
  EXPECT_EQ(list->currentIndex().row(), 4);
}

// "AYRINTI" and F3 open the score receipt of the highlighted row; a total
// changed by hand with "DÜZELT" shows beside the one the answers give.
TEST_F(SearchScreenWindowTest, AyrintiAndF3ShowTheHighlightedResultsReceipt) {
  list->setCurrentIndex(list->model()->index(1, 0));  // 20
  when_form_opens([](QWidget* form) {
    set_entry(form, "score", "0230");
    press(form, "kabul");
  });
  QTest::mouseClick(child<QPushButton>("duzelt"), Qt::LeftButton);
  ASSERT_EQ(forms_seen, 1);

  struct Seen {
    QString number, stored, recomputed, first_row;
    int rows = 0;
  };
  std::vector<Seen> seen;
  std::function<void()> when_receipt_opens = [&] {
    QTimer::singleShot(10, &context, [&] {
      QWidget* modal = QApplication::activeModalWidget();
      if (!modal || modal->objectName() != "receipt_window") return when_receipt_opens();
      Seen s;
      s.number = modal->findChild<QLabel*>("number")->text();
      if (auto* l = modal->findChild<QLabel*>("stored_total")) s.stored = l->text();
      if (auto* l = modal->findChild<QLabel*>("recomputed_total")) s.recomputed = l->text();
      auto* table = modal->findChild<QTableView*>("criteria");
      s.rows = table->model()->rowCount();
      s.first_row = table->model()->index(8, 1).data().toString() + '=' + table->model()->index(8, 4).data().toString();
      seen.push_back(s);
      QTest::mouseClick(modal->findChild<QPushButton*>("cikis"), Qt::LeftButton);
    });
  };
  when_receipt_opens();
  QTest::mouseClick(child<QPushButton>("ayrinti"), Qt::LeftButton);
  list->setCurrentIndex(list->model()->index(3, 0));  // 40
  window->activateWindow();                           // a shortcut of the window's own
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  when_receipt_opens();
  QTest::keyClick(list, Qt::Key_F3);

  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].number, "00000000020");
  EXPECT_EQ(seen[0].stored, "230");
  EXPECT_EQ(seen[0].recomputed, "15");  // the father's education "03"
  EXPECT_EQ(seen[0].rows, 37);
  EXPECT_EQ(seen[0].first_row, QString::fromUtf8("Baba Eğitim=15"));
  EXPECT_EQ(seen[1].number, "00000000040");
  EXPECT_EQ(seen[1].stored, "95");
  EXPECT_TRUE(ui.seen.empty());
  EXPECT_TRUE(window->isVisible());
}

TEST_F(SearchScreenWindowTest, CikisClosesAndEmptiesTheList) {
  QTest::mouseClick(child<QPushButton>("cikis"), Qt::LeftButton);
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(p.SONUCQUE.count(), 0u);
}

}  // namespace
}  // namespace burs::qt
