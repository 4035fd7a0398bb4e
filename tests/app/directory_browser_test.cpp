#include "app/directory_browser.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "records/cp1254.h"
#include "support/recorder.h"
#include "support/temp_dir.h"

namespace burs {
namespace {

namespace fs = std::filesystem;

class CountingView : public DirectoryListView {
 public:
  void list_filled() override { ++fills; }
  void focus_list() override { ++focus; }
  int fills = 0;
  int focus = 0;
};

constexpr const char* kChoose = "Lütfen bir dizin seçiniz..!";

// A temporary tree:
//   root/A/, root/B/, five files (one of them read-only), and items the list
//   leaves out: a hidden file, a hidden directory, a pipe and a broken link.
class DirectoryBrowserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(root_ + "A");
    fs::create_directory(root_ + "B");
    for (const char* f : {"cam.txt", "dosya.txt", "iz.txt", "çay.txt", "ılık.txt"}) write(root_ + f, "x");
    ::chmod((root_ + "cam.txt").c_str(), 0444);
    write(root_ + ".gizli", "x");
    fs::create_directory(root_ + ".gizli_dizin");
    ASSERT_EQ(::mkfifo((root_ + "boru").c_str(), 0600), 0);
    fs::create_symlink(root_ + "yok", root_ + "kirik_bag");
    roots_ = {root_, root_ + "A/", root_ + "olmayan_disk/"};
  }
  static void write(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

  DirectoryBrowser make() { return DirectoryBrowser(p_, win_, rec_, &view_, roots_, clock_); }

  // 1-based row of the item of that name in the list, 0 when not listed.
  std::size_t row_of(const std::string& name) const {
    for (std::size_t i = 0; i < p_.FIL.count(); ++i) {
      if (to_utf8(p_.FIL[i].NAME.value()) == name) return i + 1;
    }
    return 0;
  }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const FIL& e : p_.FIL.items()) out.push_back(to_utf8(e.NAME.value()));
    return out;
  }
  static std::string cwd() {
    std::string s = fs::current_path().string();
    return s.back() == '/' ? s : s + "/";
  }

  Program p_;
  ui::Recorder rec_;
  ui::RecordingWindow win_{rec_, "   DİZİN LİSTESİ"};
  CountingView view_;
  DriveRoots roots_;
  Clock clock_ = [] { return LocalTime{2024, 1, 1, 14, 15, 0}; };
  test::TempDir tmp_;
  test::CurrentDirGuard cwd_;
  const std::string root_ = tmp_.path() + "/";
};

TEST_F(DirectoryBrowserTest, FillsCountsNumbersAndSortsTheList) {
  DirectoryBrowser b = make();
  b.choose_drive('C');
  EXPECT_EQ(b.path(), root_);
  EXPECT_EQ(b.total(), 9);
  EXPECT_EQ(b.files(), 7);
  EXPECT_EQ(win_.field(DirectoryBrowser::kTotalField), "9");
  EXPECT_EQ(win_.field(DirectoryBrowser::kFilesField), "7");
  EXPECT_EQ(win_.field(DirectoryBrowser::kPathField), root_);

  // Listing order: the dot entries, then names by their bytes. Displayed:
  // directories, writable files, the read-only file; names in Turkish order.
  struct Row {
    const char* name;
    int attrib;
    const char* stat;
    int no;
  };
  const Row expected[] = {
      {".", 16, "   ", 1},        {"..", 16, "   ", 2},      {"A", 16, "DIR", 3},
      {"B", 16, "DIR", 4},        {"çay.txt", 32, "   ", 8}, {"dosya.txt", 32, "   ", 6},
      {"ılık.txt", 32, "   ", 9}, {"iz.txt", 32, "   ", 7},  {"cam.txt", 33, "   ", 5},
  };
  ASSERT_EQ(p_.FIL.count(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    const FIL& e = p_.FIL[i];
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(to_utf8(e.NAME.value()), expected[i].name);
    EXPECT_EQ(e.ATTRIB, expected[i].attrib);
    EXPECT_EQ(std::string(e.STAT.view()), expected[i].stat);
    EXPECT_EQ(e.SIR_NUM, expected[i].no);
  }
  EXPECT_EQ(b.cell(5, 6), "   8");
  EXPECT_EQ(b.cell(3, 5), "DIR");
  EXPECT_EQ(b.cell(3, 4), " 16");
  EXPECT_GE(view_.fills, 1);
}

TEST_F(DirectoryBrowserTest, EntersAndGoesUpNoFurtherThanTheDrivesRoot) {
  DirectoryBrowser b = make();
  b.choose_drive('C');
  EXPECT_EQ(b.drive(), 'C');
  b.double_click(row_of("A"));
  EXPECT_EQ(b.path(), root_ + "A/");
  EXPECT_EQ(p_.workdir, root_ + "A/");
  EXPECT_EQ(p_.workdir, root_ + "A/");
  EXPECT_EQ(win_.field(DirectoryBrowser::kPathField), root_ + "A/");
  EXPECT_EQ(b.total(), 2);  // only the dot entries
  EXPECT_EQ(b.files(), 2);

  b.up();
  EXPECT_EQ(b.path(), root_);
  EXPECT_EQ(p_.workdir, root_);
  EXPECT_EQ(b.total(), 9);
  b.up();  // at the root of drive C: nothing happens
  EXPECT_EQ(b.path(), root_);
  EXPECT_EQ(p_.workdir, root_);
  EXPECT_TRUE(rec_.messages().empty());

  // Drive D is root/A/: its parent lies on another drive.
  b.choose_drive('D');
  EXPECT_EQ(b.path(), root_ + "A/");
  b.up();
  EXPECT_EQ(b.path(), root_ + "A/");
}

TEST_F(DirectoryBrowserTest, DoubleClickOnAFileOrADotEntryAsksForADirectory) {
  DirectoryBrowser b = make();
  b.choose_drive('C');
  for (const char* name : {"dosya.txt", ".", ".."}) {
    SCOPED_TRACE(name);
    const int focus = view_.focus;
    rec_.events.clear();
    b.double_click(row_of(name));
    EXPECT_EQ(rec_.messages(), std::vector<std::string>{kChoose});
    EXPECT_EQ(view_.focus, focus + 1);
    EXPECT_EQ(b.path(), root_);
    EXPECT_EQ(p_.FIL.count(), 9u);
  }
}

TEST_F(DirectoryBrowserTest, ADirectoryThatCannotBeEnteredIsReportedAndThePathStays) {
  DirectoryBrowser b = make();
  b.choose_drive('C');
  fs::remove(root_ + "B");  // removed after it was listed
  b.double_click(row_of("B"));
  b.choose_drive('E');  // a drive whose folder does not exist
  const auto msgs = rec_.messages();
  ASSERT_EQ(msgs.size(), 2u);
  EXPECT_EQ(msgs[0], "Bu dizine girilemiyor: " + root_ + "B/\nBöyle bir dizin yok.");
  EXPECT_EQ(msgs[1], "Bu dizine girilemiyor: " + root_ + "olmayan_disk/\nBöyle bir dizin yok.");
  EXPECT_EQ(b.path(), root_);
  EXPECT_EQ(b.drive(), 'C');
  EXPECT_EQ(p_.workdir, root_);
  EXPECT_EQ(p_.workdir, root_);
  EXPECT_EQ(win_.field(DirectoryBrowser::kPathField), root_);
  EXPECT_EQ(p_.FIL.count(), 9u);
}

TEST_F(DirectoryBrowserTest, LongNamesAndLongPathsAreKeptWhole) {
  std::string deep = root_;
  const std::string name = "çok_uzun_bir_dizin_adı_burada";  // well over 13 characters
  for (int i = 0; i < 5; ++i) fs::create_directory(deep += name + std::to_string(i) + "/");
  ASSERT_GT(deep.size(), 100u);
  DirectoryBrowser b = make();
  b.choose_drive('C');
  for (int i = 0; i < 5; ++i) b.double_click(row_of(name + std::to_string(i)));
  EXPECT_TRUE(rec_.messages().empty());
  EXPECT_EQ(b.path(), deep);
  EXPECT_EQ(p_.workdir, deep);
  b.up();
  EXPECT_EQ(b.path(), deep.substr(0, deep.size() - name.size() - 2));
}

TEST_F(DirectoryBrowserTest, OpeningStartsInTheLastChoiceOrTheCurrentDirectory) {
  {
    // Before any choice: the current directory; nothing is stored yet.
    fs::current_path(root_ + "A");
    DirectoryBrowser b = make();
    b.opened();
    EXPECT_EQ(b.path(), root_ + "A/");
    EXPECT_EQ(b.drive(), ' ');
    EXPECT_EQ(p_.workdir, "");
    // Its root is the longest drive root it lies in (D here).
    b.up();
    EXPECT_EQ(b.path(), root_ + "A/");
  }
  {
    p_.workdir = root_;
    fs::current_path(root_ + "A");
    DirectoryBrowser b = make();
    b.opened();
    EXPECT_EQ(b.path(), root_);
    EXPECT_EQ(p_.workdir, root_);
    EXPECT_EQ(b.total(), 9);
  }
  {
    // The last choice is gone: reported, then the current directory.
    p_.workdir = root_ + "B/";
    fs::remove(root_ + "B");
    fs::current_path(root_);
    DirectoryBrowser b = make();
    b.opened();
    EXPECT_EQ(rec_.messages().size(), 1u);
    EXPECT_EQ(b.path(), root_);
  }
  EXPECT_TRUE(rec_.stops().empty());
}

TEST_F(DirectoryBrowserTest, CikisMakesThePathCurrentAndShowsIt) {
  DirectoryBrowser b = make();
  b.choose_drive('C');
  b.double_click(row_of("A"));
  fs::current_path("/");
  EXPECT_TRUE(b.finish());
  EXPECT_EQ(cwd(), "/") << "the process's current directory is left where it was";
  EXPECT_EQ(p_.workdir, root_ + "A/");
  EXPECT_EQ(win_.zone(1), "İşlem Tamamlandı... " + root_ + "A/");
  EXPECT_TRUE(win_.closed());
  const auto& ev = rec_.events;
  ASSERT_GE(ev.size(), 3u);
  EXPECT_EQ(ev[ev.size() - 2].type, ui::Event::Type::Redraw);
  EXPECT_EQ(ev.back().type, ui::Event::Type::Close);
}

TEST_F(DirectoryBrowserTest, CikisInADirectoryRemovedMeanwhileKeepsTheWindowOpen) {
  DirectoryBrowser b = make();
  b.choose_drive('C');
  b.double_click(row_of("A"));
  fs::current_path("/");
  fs::remove(root_ + "A");
  EXPECT_FALSE(b.finish());
  EXPECT_EQ(rec_.messages().size(), 1u);
  EXPECT_FALSE(win_.closed());
}

TEST_F(DirectoryBrowserTest, CellsShowDateTimeAndSizeInTheirForms) {
  // A sparse file over 4 GiB: more than FIL:SIZE can hold.
  const std::string big = root_ + "büyük.iso";
  const int fd = ::open(big.c_str(), O_CREAT | O_WRONLY, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::ftruncate(fd, 5'000'000'123LL), 0);
  ::close(fd);
  write(root_ + "dosya.txt", std::string(1234, 'x'));
  std::tm tm{};
  tm.tm_year = 2023 - 1900;
  tm.tm_mon = 2;
  tm.tm_mday = 5;
  tm.tm_hour = 9;
  tm.tm_min = 7;
  tm.tm_sec = 3;
  tm.tm_isdst = -1;
  const timespec times[2] = {{std::mktime(&tm), 0}, {std::mktime(&tm), 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, (root_ + "dosya.txt").c_str(), times, 0), 0);

  DirectoryBrowser b = make();
  b.choose_drive('C');
  const std::size_t r = row_of("dosya.txt");
  EXPECT_EQ(b.cell(r, 0), "dosya.txt");
  EXPECT_EQ(b.cell(r, 1), "05/03/2023");
  EXPECT_EQ(b.cell(r, 2), "09:07:03");
  EXPECT_EQ(b.cell(r, 3), "    1.234");
  EXPECT_EQ(b.cell(row_of("büyük.iso"), 3), "5.000.000.123");
  EXPECT_EQ(b.cell(row_of("A"), 3), "        0");
  EXPECT_EQ(p_.FIL[row_of("büyük.iso") - 1].SIZE, 2147483647);
}

TEST(DirectoryBrowserFormats, Thousands) {
  const std::pair<std::uintmax_t, const char*> cases[] = {
      {0, "0"}, {999, "999"}, {1000, "1.000"}, {123456, "123.456"}, {1234567, "1.234.567"}};
  for (const auto& [n, text] : cases) EXPECT_EQ(format_thousands(n), text) << n;
  EXPECT_EQ(format_file_time(0), "00:00:00");
  EXPECT_EQ(format_file_time(86399), "23:59:59");
}

TEST_F(DirectoryBrowserTest, TimerShowsDateAndTime) {
  DirectoryBrowser b = make();
  b.tick();
  EXPECT_EQ(win_.zone(2), "01/01/2024");
  EXPECT_EQ(win_.zone(3), "14:15:00");
}

}  // namespace
}  // namespace burs
