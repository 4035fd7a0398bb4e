#include "gui/main_frame.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSignalSpy>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include "app/result_file_opener.h"
#include "gui/qt_frontend.h"
#include "support/fake_applicants.h"
#include "support/recorder.h"
#include "support/temp_dir.h"
#include "ui/stop_prompt.h"

namespace burs::qt {
namespace {

namespace fs = std::filesystem;

std::string text(const QLabel* l) { return l->text().toStdString(); }

// Every procedure records its name when it runs, and whether the frame's
// clock was running meanwhile.
WindowProcedures recording_procedures(std::vector<std::string>& calls, MainFrame*& frame, bool& clock_ran) {
  WindowProcedures w;
  auto rec = [&](const char* name) {
    return [&calls, &frame, &clock_ran, name](Program&, QtFrontend&, QWidget* parent) {
      calls.emplace_back(name);
      EXPECT_EQ(parent, frame);
      if (frame->findChild<QTimer*>("clock")->isActive()) clock_ran = true;
    };
  };
  w.evaluation = rec("evaluation");
  w.search = rec("search");
  w.transfer = rec("transfer");
  w.text_listing = rec("text_listing");
  w.ascii_export = rec("ascii_export");
  w.general = rec("general");
  w.department = rec("department");
  w.surname = rec("surname");
  w.part_time = rec("part_time");
  w.by_score = rec("by_score");
  w.audit = rec("audit");
  w.distribution = rec("distribution");
  return w;
}

class MainFrameTest : public ::testing::Test {
 protected:
  void SetUp() override { frontend_.scripted = true; }
  void TearDown() override {
    frame_.reset();
    program_.SONUC.close();
  }
  MainFrame& make_frame(WindowProcedures w = {}, Clock clock = {}) {
    frame_ = std::make_unique<MainFrame>(program_, frontend_, std::move(w), std::move(clock));
    frontend_.set_parent(frame_.get());
    frame_->show();
    return *frame_;
  }

  Program program_{std::make_unique<test::FakeApplicants>()};
  QtFrontend frontend_;
  std::unique_ptr<MainFrame> frame_;
  test::TempDir tmp_;
  test::CurrentDirGuard cwd_;
  const fs::path dir_{tmp_.path()};
};

TEST_F(MainFrameTest, CaptionIconBackgroundAndZonesEmptyUntilFirstTick) {
  MainFrame& f = make_frame({}, [] { return LocalTime{2024, 1, 1, 14, 15, 0}; });
  EXPECT_EQ(f.windowTitle().toStdString(), "DORVA BURS PROGRAMI");
  EXPECT_FALSE(f.windowIcon().isNull());
  EXPECT_NE(f.findChild<QWidget*>("background"), nullptr);
  for (int z = 1; z <= 4; ++z) {
    QLabel* label = f.findChild<QLabel*>(QString("zone%1").arg(z));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label, f.zone(z));
    EXPECT_EQ(text(label), "") << "zone " << z;
  }
  QApplication::processEvents();
  EXPECT_EQ(text(f.zone(2)), "") << "no tick has come yet";
  f.tick();
  EXPECT_EQ(text(f.zone(2)), "01/01/2024");
  EXPECT_EQ(text(f.zone(3)), "14:15:00");
  EXPECT_EQ(text(f.zone(4)), "PAZARTESI");
  EXPECT_EQ(text(f.zone(1)), "");
}

// The menu bar, in order: menus and items with their hints and the window
// each item opens.
struct ItemCase {
  const char* menu;  // "" for the menu bar itself
  const char* caption;
  const char* hint;
  const char* opens;
};
const ItemCase kItems[] = {
    {"", "DEGERLENDIRME", "BURS DEGERLENDIRMESI", "evaluation"},
    {"", "SONUC ARAMA", "", "search"},
    {"", "DENETİM", "Kurul öncesi denetim: kimlik numaraları, okunmayan yanıtlar, değişen başvurular, elle toplamlar",
     "audit"},
    {"", "DAĞILIM", "Puanların dağılımı; burs sayısına göre son giren puan ve birimler", "distribution"},
    {"&AKTARMA", "SONUC AKTARMA", "Puanı büyükten küçüğe doğru ilk 1000 kişiyi listeliyor", "transfer"},
    {"&AKTARMA", "&TEXT", "İlk 1000 kişiyi isimlere göre dosyaya yazdırıyor", "text_listing"},
    {"&AKTARMA", "&ASCII", "Tüm öğrencilerin tüm bilgilerini Ascii dosyaya yazdırıyor", "ascii_export"},
    {"&DOKUM", "GENEL S&ONUC", "Genel sonuçların dökümü", "general"},
    {"&DOKUM", "&BOLUMLERE GORE", "Bölümlere göre döküm", "department"},
    {"&DOKUM", "&ISIMLERE GÖRE", "Soyadına göre döküm ilk 600 kişi", "surname"},
    {"&DOKUM", "&KISMİ ZAMANLILARA GÖRE", "Kısmi zamanlı öğrencilerin puanına göre döküm", "part_time"},
    {"&DOKUM", "&PUANLARA GÖRE", "Puanlara göre döküm tüm bilgiler", "by_score"},
};

TEST_F(MainFrameTest, MenuItemsHintsAndTheWindowsTheyOpen) {
  std::vector<std::string> calls;
  MainFrame* frame = nullptr;
  bool clock_ran = false;
  frame = &make_frame(recording_procedures(calls, frame, clock_ran));

  // Flatten the menu bar into (menu, item) in order.
  std::vector<std::pair<QAction*, QAction*>> found;
  std::map<std::string, std::string> menu_hints;
  for (QAction* top : frame->menuBar()->actions()) {
    if (top->objectName() == "item_yedekle" || top->objectName() == "item_dogrula") continue;  // no window: below
    if (QMenu* m = top->menu()) {
      menu_hints[top->text().toStdString()] = top->statusTip().toStdString();
      for (QAction* item : m->actions()) found.emplace_back(top, item);
    } else {
      found.emplace_back(nullptr, top);
    }
  }
  EXPECT_EQ(menu_hints, (std::map<std::string, std::string>{{"&AKTARMA", "SINAV MENUSU"}, {"&DOKUM", "RAPOR MENUSU"}}));
  ASSERT_EQ(found.size(), std::size(kItems));

  for (std::size_t i = 0; i < found.size(); ++i) {
    const ItemCase& c = kItems[i];
    auto [menu, item] = found[i];
    SCOPED_TRACE(c.caption);
    EXPECT_EQ(menu ? menu->text().toStdString() : "", c.menu);
    EXPECT_EQ(item->text().toStdString(), c.caption);
    EXPECT_EQ(item->statusTip().toStdString(), c.hint);

    if (*c.hint) {
      item->hover();
      EXPECT_EQ(text(frame->zone(1)), c.hint);
    }
    calls.clear();
    item->trigger();
    EXPECT_EQ(calls, std::vector<std::string>{c.opens});
  }
  EXPECT_FALSE(clock_ran) << "the clock stands still while a window runs";
  EXPECT_TRUE(frame->findChild<QTimer*>("clock")->isActive()) << "and runs again afterwards";
  EXPECT_TRUE(frame->isVisible());
}

TEST_F(MainFrameTest, MenuHintsShowAndZoneOneComesBack) {
  MainFrame& f = make_frame();
  fs::current_path(dir_);
  f.choose_directory();
  const std::string shown = dir_.string() + "/";
  ASSERT_EQ(text(f.zone(1)), shown);

  QAction* aktarma = f.findChild<QAction*>("menu_aktarma");
  ASSERT_NE(aktarma, nullptr);
  aktarma->hover();
  EXPECT_EQ(text(f.zone(1)), "SINAV MENUSU");
  // The highlight goes: the directory comes back.
  QStatusTipEvent none{QString()};
  QApplication::sendEvent(&f, &none);
  EXPECT_EQ(text(f.zone(1)), shown);
  QStatusTipEvent tip{QString::fromUtf8("Bölümlere göre döküm")};
  QApplication::sendEvent(&f, &tip);
  EXPECT_EQ(text(f.zone(1)), "Bölümlere göre döküm");
}

TEST_F(MainFrameTest, ToolbarButtons) {
  std::vector<std::string> calls;
  MainFrame* frame = nullptr;
  bool clock_ran = false;
  frame = &make_frame(recording_procedures(calls, frame, clock_ran));
  QToolBar* tools = frame->findChild<QToolBar*>("toolbar");
  ASSERT_NE(tools, nullptr);
  std::vector<std::string> texts;
  for (QAction* a : tools->actions()) {
    texts.push_back(a->text().toStdString());
    EXPECT_FALSE(a->icon().isNull()) << a->objectName().toStdString();
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"Dizin", "Arama", ""}));

  frame->findChild<QAction*>("arama")->trigger();
  EXPECT_EQ(calls, std::vector<std::string>{"search"});
}

TEST_F(MainFrameTest, DirectoryCreatesResultFileAndSecondTimeReportsItOpen) {
  MainFrame& f = make_frame();
  fs::current_path(dir_);
  f.findChild<QAction*>("dizin")->trigger();
  EXPECT_TRUE(fs::exists(dir_ / "Sonuc.tps"));
  EXPECT_TRUE(program_.SONUC.is_open());
  EXPECT_EQ(text(f.zone(1)), dir_.string() + "/");
  EXPECT_TRUE(frontend_.seen.empty());

  f.findChild<QAction*>("dizin")->trigger();
  ASSERT_EQ(frontend_.seen.size(), 1u);
  EXPECT_NE(frontend_.seen[0].find("Dosya zaten açık"), std::string::npos) << frontend_.seen[0];
  EXPECT_TRUE(program_.SONUC.is_open());
  EXPECT_EQ(text(f.zone(1)), dir_.string() + "/");
}

// A folder whose result file another program holds: zone 1 says so beside
// the folder.
TEST_F(MainFrameTest, DirectoryWhoseResultFileIsInUseSaysSoInZoneOne) {
  fs::current_path(dir_);
  Program other;
  other.SONUC.set_name("Sonuc.tps");
  ASSERT_TRUE(other.SONUC.create());
  ASSERT_TRUE(other.SONUC.open());
  MainFrame& f = make_frame();
  f.findChild<QAction*>("dizin")->trigger();
  EXPECT_FALSE(program_.SONUC.is_open());
  EXPECT_EQ(text(f.zone(1)).rfind(dir_.string() + "/   Sonuç dosyası açık değil: ", 0), 0u) << text(f.zone(1));
  EXPECT_NE(text(f.zone(1)).find("başka bir program tarafından kullanılıyor"), std::string::npos) << text(f.zone(1));
}

TEST_F(MainFrameTest, DirectoryRunsTheBrowserFirst) {
  WindowProcedures w;
  int browsed = 0;
  w.browser = [&](Program&, QtFrontend&, QWidget*) {
    ++browsed;
    fs::current_path(dir_);
  };
  MainFrame& f = make_frame(std::move(w));
  f.choose_directory();
  EXPECT_EQ(browsed, 1);
  EXPECT_TRUE(fs::exists(dir_ / "Sonuc.tps"));
  EXPECT_EQ(text(f.zone(1)), dir_.string() + "/");
}

// Without a mouse: Ctrl+D runs "Dizin" (its hint names the keys), and Alt
// pressed alone takes the keyboard to the menu bar, where the arrows and
// Enter open a window.
TEST_F(MainFrameTest, DirectoryAndTheMenusByTheKeyboardAlone) {
  std::vector<std::string> calls;
  MainFrame* frame = nullptr;
  bool clock_ran = false;
  WindowProcedures w = recording_procedures(calls, frame, clock_ran);
  int browsed = 0;
  w.browser = [&](Program&, QtFrontend&, QWidget*) {
    ++browsed;
    fs::current_path(dir_);
  };
  frame = &make_frame(std::move(w));
  frame->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
  EXPECT_TRUE(frame->findChild<QAction*>("dizin")->statusTip().contains("Ctrl+D"));

  QTest::keyClick(frame, Qt::Key_D, Qt::ControlModifier);
  EXPECT_EQ(browsed, 1);
  EXPECT_TRUE(program_.SONUC.is_open());
  EXPECT_EQ(text(frame->zone(1)), dir_.string() + "/");

  auto* bar = frame->findChild<QMenuBar*>("menu_bar");
  QTest::keyClick(frame, Qt::Key_Alt);
  ASSERT_NE(bar->activeAction(), nullptr) << "Alt alone highlights the menu bar";
  EXPECT_EQ(bar->activeAction()->text().toStdString(), "DEGERLENDIRME");
  QTest::keyClick(bar, Qt::Key_Right);
  EXPECT_EQ(bar->activeAction()->text().toStdString(), "SONUC ARAMA");
  QTest::keyClick(bar, Qt::Key_Return);
  EXPECT_EQ(calls, std::vector<std::string>{"search"});
}

// "YEDEKLE", last on the menu bar, reached by the keyboard alone: a backup
// beside the open result file, said in zone 1.
TEST_F(MainFrameTest, BackUpByTheKeyboardAloneWritesABackupBesideTheResultFile) {
  MainFrame& f = make_frame({}, [] { return LocalTime{2027, 1, 3, 10, 53, 45}; });
  fs::current_path(dir_);
  f.choose_directory();
  ASSERT_TRUE(program_.SONUC.is_open());
  f.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
  auto* backup = f.findChild<QAction*>("item_yedekle");
  ASSERT_NE(backup, nullptr);
  EXPECT_EQ(f.menuBar()->actions().back(), backup);
  EXPECT_EQ(backup->statusTip().toStdString(), "Sonuç dosyasının denetlenmiş bir yedeğini çalışma dizinine yazıyor");

  QTest::keyClick(&f, Qt::Key_Y, Qt::AltModifier);
  const std::string name = "Sonuc yedek 2027-01-03 10-53-45.tps";
  EXPECT_TRUE(fs::exists(dir_ / name));
  EXPECT_EQ(text(f.zone(1)), "Yedek yazıldı: " + name + " (0 sonuç, değişiklik günlüğünde 0 kayıt)");
  EXPECT_TRUE(program_.SONUC.is_open());
  EXPECT_TRUE(f.findChild<QTimer*>("clock")->isActive());
}

// The frame opens within the screen's free area, so that the status bar,
// where outcomes are said, is in sight whatever the screen's size.
TEST_F(MainFrameTest, OpensWithinTheScreenWithItsStatusBarInSight) {
  MainFrame& f = make_frame();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
  const QRect area = f.screen()->availableGeometry();
  ASSERT_FALSE(area.contains(QRect(area.topLeft(), QSize(960, 640))))
      << "the test screen must be smaller than the frame's usual size";
  EXPECT_TRUE(area.contains(f.frameGeometry()));
  const QWidget* bar = f.statusBar();
  const QRect bar_on_screen(bar->mapToGlobal(QPoint(0, 0)), bar->size());
  EXPECT_TRUE(area.contains(bar_on_screen));
  EXPECT_TRUE(f.zone(1)->isVisible());
}

// The exit button and the frame's own close control close the files alike.
TEST_F(MainFrameTest, ClosingClosesApplicantTableAndResultFile) {
  for (bool exit_button : {true, false}) {
    SCOPED_TRACE(exit_button ? "exit button" : "close control");
    MainFrame& f = make_frame();
    fs::current_path(dir_);
    ui::Recorder rec;
    ui::RecordingWindow zones(rec, "frame");
    open_or_create_result_file(program_, zones, rec);
    ASSERT_TRUE(program_.SONUC.is_open());
    ASSERT_TRUE(program_.BURS().open("DSN=x"));

    QSignalSpy closed(&f, &MainFrame::closed);
    if (exit_button) {
      f.findChild<QAction*>("exit")->trigger();
    } else {
      f.close();
    }
    EXPECT_FALSE(f.isVisible());
    EXPECT_FALSE(program_.SONUC.is_open());
    EXPECT_FALSE(program_.BURS().is_open());
    EXPECT_EQ(closed.count(), 1);
  }
}

// A close request while a window is open is not dropped: a question says
// that work is running; "Evet" closes the program once the window has
// closed, "Hayır" keeps it.
TEST_F(MainFrameTest, CloseRequestWhileAWindowIsOpenAsksAndClosesWhenItEnds) {
  for (bool yes : {true, false}) {
    SCOPED_TRACE(yes ? "Evet" : "Hayır");
    frontend_.seen.clear();
    frontend_.scripted_answers = {yes};
    bool closed_inside = false;
    WindowProcedures w;
    w.search = [&](Program&, QtFrontend&, QWidget* parent) {
      QDialog child(parent);
      child.setModal(true);
      // Once answered "Evet", a second request asks nothing more.
      QTimer::singleShot(0, &child, [&] {
        parent->close();
        if (yes) parent->close();
      });
      QTimer::singleShot(50, &child, [&] {
        closed_inside = !parent->isVisible();
        child.accept();
      });
      child.exec();
    };
    MainFrame& f = make_frame(std::move(w));
    QSignalSpy closed(&f, &MainFrame::closed);
    f.findChild<QAction*>("arama")->trigger();
    EXPECT_FALSE(closed_inside) << "the frame stays while the window is open";
    EXPECT_EQ(frontend_.seen, std::vector<std::string>{std::string(kWorkRunningText)});
    EXPECT_EQ(f.isVisible(), !yes);
    EXPECT_EQ(closed.count(), yes ? 1 : 0);
  }
}

TEST_F(MainFrameTest, EndAtStopPromptClosesFilesAndFrame) {
  WindowProcedures w;
  bool went_on = true;
  w.evaluation = [&](Program& p, QtFrontend& fe, QWidget*) {
    stop_prompt(p.end_requested, fe, "Kayıt eklenemedi");
    went_on = !p.end_requested;
  };
  MainFrame& f = make_frame(std::move(w));
  fs::current_path(dir_);
  f.choose_directory();
  ASSERT_TRUE(program_.SONUC.is_open());

  frontend_.scripted_stops = {ui::StopAnswer::End};
  QSignalSpy closed(&f, &MainFrame::closed);
  f.findChild<QAction*>("item_degerlendirme")->trigger();
  EXPECT_FALSE(went_on);
  EXPECT_EQ(frontend_.seen, std::vector<std::string>{"Kayıt eklenemedi"});
  EXPECT_TRUE(program_.end_requested);
  EXPECT_FALSE(program_.SONUC.is_open());
  EXPECT_FALSE(f.isVisible());
  EXPECT_EQ(closed.count(), 1) << "the program ends with the frame";
}

TEST_F(MainFrameTest, GoOnAtStopPromptKeepsFrameOpen) {
  WindowProcedures w;
  w.evaluation = [&](Program& p, QtFrontend& fe, QWidget*) { stop_prompt(p.end_requested, fe, "Kayıt eklenemedi"); };
  MainFrame& f = make_frame(std::move(w));
  fs::current_path(dir_);
  f.choose_directory();
  f.findChild<QAction*>("item_degerlendirme")->trigger();  // no scripted answer: go on
  EXPECT_FALSE(program_.end_requested);
  EXPECT_TRUE(program_.SONUC.is_open());
  EXPECT_TRUE(f.isVisible());
}

}  // namespace
}  // namespace burs::qt
