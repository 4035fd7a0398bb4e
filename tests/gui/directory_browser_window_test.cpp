#include "gui/directory_browser_window.h"

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>

#include "gui/qt_frontend.h"
#include "support/temp_dir.h"

namespace burs::qt {
namespace {

namespace fs = std::filesystem;

// root/A/, root/B/ and five files.
class DirectoryBrowserWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(root_ + "A");
    fs::create_directory(root_ + "B");
    for (const char* f : {"bir.txt", "iki.txt", "üç.txt", "dört.txt", "beş.txt"}) std::ofstream(root_ + f) << "x";
    frontend_.scripted = true;
  }
  template <class T>
  T* child(QWidget& w, const char* name) {
    T* c = w.findChild<T*>(name);
    EXPECT_NE(c, nullptr) << name;
    return c;
  }
  static std::string text(const QLabel* l) { return l->text().toStdString(); }

  // Double-clicks the row showing `name` in column 0.
  void double_click(QTableView* list, const std::string& name) {
    for (int r = 0; r < list->model()->rowCount(); ++r) {
      const QModelIndex i = list->model()->index(r, 0);
      if (i.data().toString().toStdString() != name) continue;
      list->scrollTo(i);
      const QPoint at = list->visualRect(i).center();
      QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
      QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
      return;
    }
    ADD_FAILURE() << "no row " << name;
  }

  Program p_;
  QtFrontend frontend_;
  test::TempDir tmp_;
  test::CurrentDirGuard cwd_;
  const std::string root_ = tmp_.path() + "/";
};

TEST_F(DirectoryBrowserWindowTest, ShowsItsControlsAndTexts) {
  DirectoryBrowserWindow w(p_, frontend_, {root_, root_, root_});
  w.show();
  EXPECT_EQ(w.windowTitle().toStdString(), "   DİZİN LİSTESİ");
  EXPECT_EQ(child<QGroupBox>(w, "hard_disk")->title().toStdString(), "Hard Disk");
  EXPECT_EQ(child<QRadioButton>(w, "drive_c")->text().toStdString(), "C");
  EXPECT_EQ(child<QRadioButton>(w, "drive_d")->text().toStdString(), "D");
  EXPECT_EQ(child<QRadioButton>(w, "drive_e")->text().toStdString(), "E");
  for (QRadioButton* r : w.findChildren<QRadioButton*>()) EXPECT_FALSE(r->isChecked());

  auto* list = child<QTableView>(w, "list");
  const char* headers[] = {"   DIZIN ADI", "   TARIH", "  SAAT", "  BOYUT", " HAK", "STAT", "NO"};
  ASSERT_EQ(list->model()->columnCount(), 7);
  for (int c = 0; c < 7; ++c) {
    EXPECT_EQ(list->model()->headerData(c, Qt::Horizontal).toString().toStdString(), headers[c]);
    EXPECT_GT(list->columnWidth(c), 0);
  }

  std::vector<std::string> captions;
  for (QLabel* l : w.findChildren<QLabel*>()) captions.push_back(text(l));
  for (const char* c : {"Toplam..:", " Dosya Sayısı ...:", " Dizin Adı ...:"}) {
    EXPECT_NE(std::find(captions.begin(), captions.end(), c), captions.end()) << c;
  }
  auto* up = child<QPushButton>(w, "ust_dizin");
  EXPECT_EQ(up->text().toStdString(), " Üst Dizin");
  EXPECT_FALSE(up->icon().isNull());
  auto* exit = child<QPushButton>(w, "cikis");
  EXPECT_EQ(exit->text().toStdString(), "Cikis");
  EXPECT_EQ(exit->toolTip().toStdString(), "Exit Window");

  // The clock: zone 2 the date, zone 3 the time.
  EXPECT_TRUE(QRegularExpression("^\\d\\d/\\d\\d/\\d{4}$").match(child<QLabel>(w, "zone2")->text()).hasMatch());
  EXPECT_TRUE(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d$").match(child<QLabel>(w, "zone3")->text()).hasMatch());
}

TEST_F(DirectoryBrowserWindowTest, DriveEnterUpFileAndCikis) {
  fs::current_path("/");
  DirectoryBrowserWindow w(p_, frontend_, {root_, root_ + "A/", root_ + "yok/"});
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  auto* list = child<QTableView>(w, "list");
  auto* path = child<QLineEdit>(w, "dizin_adi");
  auto* total = child<QLabel>(w, "toplam");
  auto* files = child<QLabel>(w, "dosya_sayisi");

  QTest::mouseClick(child<QRadioButton>(w, "drive_c"), Qt::LeftButton);
  EXPECT_TRUE(child<QRadioButton>(w, "drive_c")->isChecked());
  EXPECT_EQ(path->text().toStdString(), root_);
  EXPECT_EQ(text(total), "9");
  EXPECT_EQ(text(files), "7");
  ASSERT_EQ(list->model()->rowCount(), 9);
  EXPECT_EQ(list->currentIndex().row(), 0);
  // Directories first, then files in Turkish order: beş, bir, dört, iki, üç;
  // listing number of beş.txt: ".", "..", "A", "B", "beş.txt" -> 5.
  EXPECT_EQ(list->model()->index(4, 0).data().toString().toStdString(), "beş.txt");
  EXPECT_EQ(list->model()->index(4, 6).data().toString().trimmed().toStdString(), "5");
  EXPECT_EQ(list->model()->index(2, 5).data().toString().toStdString(), "DIR");

  double_click(list, "A");
  EXPECT_EQ(path->text().toStdString(), root_ + "A/");
  EXPECT_EQ(text(total), "2");
  QTest::mouseClick(child<QPushButton>(w, "ust_dizin"), Qt::LeftButton);
  EXPECT_EQ(path->text().toStdString(), root_);
  EXPECT_TRUE(frontend_.seen.empty());

  double_click(list, "iki.txt");
  EXPECT_EQ(frontend_.seen, std::vector<std::string>{"Lütfen bir dizin seçiniz..!"});
  EXPECT_EQ(path->text().toStdString(), root_);

  // A drive whose folder is missing: reported, and C stays checked.
  QTest::mouseClick(child<QRadioButton>(w, "drive_e"), Qt::LeftButton);
  EXPECT_EQ(frontend_.seen.size(), 2u);
  EXPECT_TRUE(child<QRadioButton>(w, "drive_c")->isChecked());
  EXPECT_FALSE(child<QRadioButton>(w, "drive_e")->isChecked());

  double_click(list, "B");
  QTest::mouseClick(child<QPushButton>(w, "cikis"), Qt::LeftButton);
  EXPECT_FALSE(w.isVisible());
  EXPECT_EQ(child<QLabel>(w, "zone1")->text().toStdString(), "İşlem Tamamlandı... " + root_ + "B/");
  EXPECT_EQ(p_.workdir, root_ + "B/");
  EXPECT_EQ(fs::current_path().string(), "/") << "the process's current directory is left where it was";
}

// Tab leaves the list and goes round the controls: the drive buttons, the
// list, "Üst Dizin" and "Cikis"; Shift+Tab goes round the other way.
TEST_F(DirectoryBrowserWindowTest, TabMovesBetweenTheControls) {
  DirectoryBrowserWindow w(p_, frontend_, {root_, root_, root_});
  w.show();
  w.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  auto* list = child<QTableView>(w, "list");
  ASSERT_EQ(QApplication::focusWidget(), list);
  const auto round = [&](Qt::KeyboardModifiers modifiers) {
    std::vector<std::string> names;
    for (int i = 0; i < 5; ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, modifiers);
      names.push_back(QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "");
    }
    return names;
  };
  EXPECT_EQ(round(Qt::NoModifier), (std::vector<std::string>{"ust_dizin", "cikis", "drive_c", "list", "ust_dizin"}));
  EXPECT_EQ(round(Qt::ShiftModifier), (std::vector<std::string>{"list", "drive_c", "cikis", "ust_dizin", "list"}));

  // With a drive chosen, Tab reaches that drive's button.
  QTest::mouseClick(child<QRadioButton>(w, "drive_d"), Qt::LeftButton);
  list->setFocus();
  EXPECT_EQ(round(Qt::NoModifier), (std::vector<std::string>{"ust_dizin", "cikis", "drive_d", "list", "ust_dizin"}));
}

TEST_F(DirectoryBrowserWindowTest, ReopensInTheDirectoryChosenLast) {
  p_.workdir = root_ + "B/";
  QWidget frame;
  frontend_.set_parent(&frame);
  {
    DirectoryBrowserWindow w(p_, frontend_, {root_, root_, root_});
    EXPECT_EQ(frontend_.parent(), &w);  // prompts are modal to the browser meanwhile
    EXPECT_EQ(child<QLineEdit>(w, "dizin_adi")->text().toStdString(), root_ + "B/");
    EXPECT_EQ(child<QLabel>(w, "toplam")->text().toStdString(), "2");
  }
  EXPECT_EQ(frontend_.parent(), &frame);
}

}  // namespace
}  // namespace burs::qt
