#include "gui/qt_frontend.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <filesystem>
#include <new>

#include "files/new_file.h"
#include "support/temp_dir.h"

namespace burs::qt {
namespace {

// Counts the paint events a widget receives.
struct PaintCounter : QObject {
  explicit PaintCounter(QWidget* w) { w->installEventFilter(this); }
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++count;
    return false;
  }
  long long count = 0;
};

QDialog* progress_dialog() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->objectName() == "progress_window" && w->isVisible()) return qobject_cast<QDialog*>(w);
  }
  return nullptr;
}

TEST(QtFrontendTest, ScriptedPromptsAreRecordedAndAnsweredFromTheScript) {
  QtFrontend fe;
  fe.scripted = true;
  fe.scripted_stops = {ui::StopAnswer::End, ui::StopAnswer::GoOn};
  fe.message("Lütfen bir dizin seçiniz..!");
  EXPECT_EQ(fe.stop("bir"), ui::StopAnswer::End);
  EXPECT_EQ(fe.stop("iki"), ui::StopAnswer::GoOn);
  EXPECT_EQ(fe.stop("üç"), ui::StopAnswer::GoOn) << "an empty script goes on";
  EXPECT_EQ(fe.seen, (std::vector<std::string>{"Lütfen bir dizin seçiniz..!", "bir", "iki", "üç"}));
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// The real stop prompt: its two buttons and what each answers.
TEST(QtFrontendTest, StopPromptButtons) {
  struct Case {
    const char* button;
    ui::StopAnswer answer;
  };
  for (const Case& c : {Case{"Programı Bitir", ui::StopAnswer::End}, Case{"Devam Et", ui::StopAnswer::GoOn}}) {
    SCOPED_TRACE(c.button);
    QtFrontend fe;
    std::vector<std::string> buttons, texts;
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      texts.push_back(box->text().toStdString());
      QPushButton* chosen = nullptr;
      for (QAbstractButton* b : box->buttons()) {
        buttons.push_back(b->text().toStdString());
        if (b->text() == QString::fromUtf8(c.button)) chosen = qobject_cast<QPushButton*>(b);
      }
      ASSERT_NE(chosen, nullptr);
      chosen->click();
    });
    EXPECT_EQ(fe.stop("Dosya açılamadı : Sonuc.tps"), c.answer);
    EXPECT_EQ(texts, std::vector<std::string>{"Dosya açılamadı : Sonuc.tps"});
    std::sort(buttons.begin(), buttons.end());
    EXPECT_EQ(buttons, (std::vector<std::string>{"Devam Et", "Programı Bitir"}));
  }
}

// Enter, pressed on through a run of message boxes, answers nothing at the
// stop prompt; Escape goes on.
TEST(QtFrontendTest, EnterAloneDoesNotAnswerTheStopPrompt) {
  QtFrontend fe;
  bool open_after_enter = false;
  QAbstractButton* default_button = nullptr;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    default_button = box->defaultButton();
    QTest::keyClick(box, Qt::Key_Return);
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : box, Qt::Key_Enter);
    open_after_enter = box->isVisible() && box->clickedButton() == nullptr;
    QTest::keyClick(box, Qt::Key_Escape);
  });
  EXPECT_EQ(fe.stop("BURS DOSYASI ACILAMADI...: Başvuru tablosu zaten açık"), ui::StopAnswer::GoOn);
  EXPECT_TRUE(open_after_enter);
  EXPECT_EQ(default_button, nullptr);
}

// No key press ends the program unless the user has moved to "Programı
// Bitir" first: the focus starts on "Devam Et" and is drawn, so Space there
// goes on; Tab and Space then end.
TEST(QtFrontendTest, TheStopPromptsFocusStartsDrawnOnGoingOn) {
  struct Case {
    std::vector<Qt::Key> keys;
    ui::StopAnswer answer;
  };
  for (const Case& c :
       {Case{{Qt::Key_Space}, ui::StopAnswer::GoOn}, Case{{Qt::Key_Tab, Qt::Key_Space}, ui::StopAnswer::End}}) {
    SCOPED_TRACE(c.keys.size());
    QtFrontend fe;
    QString first_focus;
    bool drawn = false;
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      auto* focused = qobject_cast<QAbstractButton*>(box->focusWidget());
      ASSERT_NE(focused, nullptr);
      first_focus = focused->text();
      drawn = box->testAttribute(Qt::WA_KeyboardFocusChange);
      for (Qt::Key key : c.keys) QTest::keyClick(box->focusWidget(), key);
      if (box->isVisible()) box->reject();
    });
    EXPECT_EQ(fe.stop("Dosya bulunamadı : YOK.tps"), c.answer);
    EXPECT_EQ(first_focus, QString::fromUtf8("Devam Et"));
    EXPECT_TRUE(drawn) << "the focus is drawn from the start";
  }
}

// The yes-no question: Enter and Escape alone answer "Hayır", where the
// focus starts; only a move to "Evet" says yes.
TEST(QtFrontendTest, TheQuestionAnswersYesOnlyOnEvet) {
  struct Case {
    std::vector<Qt::Key> keys;
    bool yes;
  };
  for (const Case& c : {Case{{Qt::Key_Return}, false}, Case{{Qt::Key_Space}, false}, Case{{Qt::Key_Escape}, false},
                        Case{{Qt::Key_Tab, Qt::Key_Space}, true}}) {
    SCOPED_TRACE(c.keys.size());
    QtFrontend fe;
    QString first_focus;
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      first_focus = box->focusWidget()->objectName();
      for (Qt::Key key : c.keys) QTest::keyClick(box->focusWidget(), key);
      if (box->isVisible()) box->done(0);
    });
    EXPECT_EQ(fe.ask("Numara değişecek. Değiştirilsin mi?"), c.yes);
    EXPECT_EQ(first_focus, "no");
  }
}

// The warning that may come many times: one button and the check box that
// silences the rest; the answer is whether it was ticked.
TEST(QtFrontendTest, MessageOfferingSilenceAnswersTheCheckBox) {
  for (bool tick : {true, false}) {
    SCOPED_TRACE(tick);
    QtFrontend fe;
    std::string box_text, check_text;
    int buttons = -1;
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      box_text = box->text().toStdString();
      buttons = static_cast<int>(box->buttons().size());
      auto* silence = box->findChild<QCheckBox*>("silence");
      ASSERT_NE(silence, nullptr);
      check_text = silence->text().toStdString();
      if (tick) QTest::mouseClick(silence, Qt::LeftButton);
      box->buttons().front()->click();
    });
    EXPECT_EQ(fe.message_offering_silence("00000000011 20"), tick);
    EXPECT_EQ(box_text, "00000000011 20");
    EXPECT_EQ(buttons, 1);
    EXPECT_EQ(check_text, "Bu uyarıları bu değerlendirmede bir daha gösterme");
    EXPECT_EQ(fe.seen, std::vector<std::string>{"00000000011 20"});
  }
}

TEST(QtFrontendTest, MessageBoxHasOneButton) {
  QtFrontend fe;
  int buttons = -1;
  std::string title;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    buttons = static_cast<int>(box->buttons().size());
    title = box->windowTitle().toStdString();
    box->buttons().front()->click();
  });
  fe.message("Dosya zaten açık");
  EXPECT_EQ(buttons, 1);
  EXPECT_EQ(title, "Uyarı");
  EXPECT_EQ(fe.seen, std::vector<std::string>{"Dosya zaten açık"});
}

TEST(QtFrontendTest, ProgressWindowShowsAtOnceAndClosesWithItsObject) {
  QWidget parent;
  QtFrontend fe(&parent);
  auto window = fe.open_progress_window("SONUÇ AKTARMA", 0, 60, 3);
  QPointer<QDialog> dialog = progress_dialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->windowTitle().toStdString(), "SONUÇ AKTARMA");
  EXPECT_EQ(dialog->parentWidget(), &parent);
  EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
  auto* bar = dialog->findChild<QProgressBar*>("progress");
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->minimum(), 0);
  EXPECT_EQ(bar->maximum(), 60);
  EXPECT_NE(dialog->findChild<QLabel*>("zone3"), nullptr);
  EXPECT_EQ(dialog->findChild<QLabel*>("zone4"), nullptr);

  // However fast the values come, the bar repaints only as often as redraws
  // are due (about 30 a second), and what was set last is shown once the
  // event loop runs.
  PaintCounter paints(bar);
  const auto start = std::chrono::steady_clock::now();
  for (int i = 1; i <= 3000; ++i) {
    window->set_zone(1, std::to_string(i));
    window->set_progress(i % 61);
    window->redraw();
  }
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  EXPECT_LE(paints.count, elapsed.count() / 33 + 2) << "in " << elapsed.count() << " ms";
  QCoreApplication::processEvents();
  EXPECT_EQ(dialog->findChild<QLabel*>("zone1")->text().toStdString(), "3000");
  EXPECT_EQ(bar->value(), 3000 % 61);

  // A prompt shows over texts that are up to date.
  fe.scripted = true;
  window->set_zone(3, "Öğrenci 00000000042");
  window->redraw();
  fe.message("Dosya zaten açık");
  EXPECT_EQ(dialog->findChild<QLabel*>("zone3")->text().toStdString(), "Öğrenci 00000000042");
  window->set_zone(9, "yok");  // a zone the window does not have is ignored

  window->close();
  EXPECT_FALSE(dialog->isVisible());
  window.reset();
  EXPECT_TRUE(dialog.isNull());
}

// Each due redraw shows every changed zone and the bar, painted together in
// one pass over the window, not one pass for each widget.
TEST(QtFrontendTest, ARedrawPaintsTheChangedWidgetsInOnePass) {
  QWidget parent;
  QtFrontend fe(&parent);
  auto window = fe.open_progress_window("DEGERLENDIRME", 0, 1000, 3);
  QPointer<QDialog> dialog = progress_dialog();
  ASSERT_NE(dialog, nullptr);
  QCoreApplication::processEvents();
  auto* bar = dialog->findChild<QProgressBar*>("progress");
  std::vector<QLabel*> zones;
  for (const char* name : {"zone1", "zone2", "zone3"}) zones.push_back(dialog->findChild<QLabel*>(name));
  ASSERT_NE(bar, nullptr);
  PaintCounter window_paints(dialog);
  PaintCounter bar_paints(bar);
  std::vector<std::unique_ptr<PaintCounter>> zone_paints;
  for (QLabel* z : zones) zone_paints.push_back(std::make_unique<PaintCounter>(z));

  for (int round = 1; round <= 5; ++round) {
    QTest::qWait(40);  // a redraw is due
    const long long window_before = window_paints.count, bar_before = bar_paints.count;
    std::vector<long long> zones_before;
    for (const auto& p : zone_paints) zones_before.push_back(p->count);
    for (int zone = 1; zone <= 3; ++zone) window->set_zone(zone, "Öğrenci " + std::to_string(round * 10 + zone));
    window->set_progress(round * 200);
    window->redraw();
    EXPECT_GT(bar_paints.count, bar_before) << "round " << round;
    for (std::size_t z = 0; z < zones.size(); ++z) {
      EXPECT_GT(zone_paints[z]->count, zones_before[z]) << "zone " << z + 1 << ", round " << round;
      EXPECT_EQ(zones[z]->text().toStdString(), "Öğrenci " + std::to_string(round * 10 + static_cast<int>(z) + 1));
    }
    EXPECT_LE(window_paints.count - window_before, 1) << "round " << round;
  }
  window->close();
}

// Without a window to open over, the progress window opens over the modal
// window that is up, not behind it.
TEST(QtFrontendTest, ProgressWindowWithoutParentOpensOverTheModalWindow) {
  QDialog modal;
  modal.setModal(true);
  modal.show();
  QtFrontend fe;
  auto window = fe.open_progress_window("QUEUE DOLDURMA EKRANI", 0, 60, 0);
  QDialog* dialog = progress_dialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->parentWidget(), &modal);
  EXPECT_EQ(dialog->windowHandle()->transientParent(), modal.windowHandle());
  EXPECT_EQ(QApplication::activeModalWidget(), dialog);
  window.reset();
  EXPECT_EQ(QApplication::activeModalWidget(), &modal);
}

TEST(QtFrontendTest, WidgetWindowFieldsAndMissingWidgets) {
  QWidget w;
  std::vector<QLabel*> zones;
  QWidget* status = make_status_bar(&w, 2, zones);
  ASSERT_EQ(zones.size(), 2u);
  EXPECT_EQ(zones[1]->objectName().toStdString(), "zone2");
  EXPECT_EQ(status->parent(), &w);
  auto* count = new QLabel(&w);
  auto* entry = new QLineEdit(&w);
  WidgetWindow window(&w, zones, nullptr);
  window.add_field("count", count);
  window.add_field("entry", entry);
  window.set_field("count", "Kişi Sayısı : 12");
  window.set_field("entry", "ŞİŞLİ");
  window.set_field("none", "x");
  window.set_progress(5);  // no progress bar: nothing happens
  window.redraw();
  EXPECT_EQ(count->text().toStdString(), "Kişi Sayısı : 12");
  EXPECT_EQ(entry->text().toStdString(), "ŞİŞLİ");
  delete entry;
  window.set_field("entry", "gone");  // a control that is gone is skipped
  window.flush();
}

// Memory that runs out in a window's work: what it had half-written goes
// with the unwinding, the user is told once in Turkish, the work is told to
// end and every window closes.
TEST(QtFrontendTest, MemoryRunOutInAnEventEndsTheProgramWithItsMessage) {
  test::TempDir dir;
  bool end_requested = false;
  QtFrontend frontend;
  frontend.scripted = true;
  QDialog window;
  window.show();
  bool ran_out = false;
  std::string staged;
  const auto job = [&] {
    files::NewFile file(dir.file("BILGI.TXT"));
    staged = file.temp_name();
    throw std::bad_alloc();  // as an allocation that fails throws it
    return true;
  };
  EXPECT_FALSE(deliver_catching_memory(job, end_requested, frontend, ran_out));
  EXPECT_TRUE(ran_out);
  EXPECT_TRUE(end_requested);
  EXPECT_FALSE(window.isVisible());
  EXPECT_FALSE(staged.empty());
  EXPECT_FALSE(std::filesystem::exists(staged));
  EXPECT_EQ(frontend.seen, std::vector<std::string>{std::string(kOutOfMemoryText)});
  // A later event that runs out too only ends the program.
  EXPECT_FALSE(deliver_catching_memory(job, end_requested, frontend, ran_out));
  EXPECT_EQ(frontend.seen.size(), 1u);
  // An event that goes well is delivered as it is.
  EXPECT_TRUE(deliver_catching_memory([] { return true; }, end_requested, frontend, ran_out));
}

}  // namespace
}  // namespace burs::qt
