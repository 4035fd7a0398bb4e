#include "app/result_file_opener.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/recorder.h"
#include "support/temp_dir.h"

namespace burs {
namespace {

namespace fs = std::filesystem;

// What the working directory holds before "Sonuc.tps" is opened there.
enum class Before { Nothing, ResultFile, ForeignFile, CreateFails };

struct OpenCase {
  const char* name;
  Before before;
  std::vector<std::string> zone1;  // texts zone 1 takes, in order
  const char* message;             // part of the message box text, "" for none
  bool open;
};

// The three outcomes of opening, with the messages of zone 1 in order; a
// failed create is reported as well.
TEST(ResultFileOpener, MessagesAndOutcomeOfEachCase) {
  const OpenCase cases[] = {
      {"no file yet", Before::Nothing, {"YENİ SONUÇ DOSYASI YARATILIYOR", " "}, "", true},
      {"existing result file", Before::ResultFile, {"SONUÇ DOSYASI AÇILIYOR", " "}, "", true},
      {"not a result file", Before::ForeignFile, {" "}, "Dosya bu programın dosyası değil", false},
      {"create fails", Before::CreateFails, {"YENİ SONUÇ DOSYASI YARATILIYOR", " "}, "Dosya yaratılamadı", false},
  };
  for (const OpenCase& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    test::CurrentDirGuard cwd;
    fs::current_path(dir.path());
    const std::string foreign = "bir tablo dosyası değil\n";
    switch (c.before) {
      case Before::Nothing:
        break;
      case Before::ResultFile: {
        Program earlier;
        earlier.SONUC.set_name("Sonuc.tps");
        ASSERT_TRUE(earlier.SONUC.create());
        ASSERT_TRUE(earlier.SONUC.open());
        SON stored;
        stored.OGRNO.set_number(12345);
        stored.TOPLAM = 321;
        ASSERT_TRUE(earlier.SONUC.add(stored));
        break;
      }
      case Before::ForeignFile:
        std::ofstream("Sonuc.tps", std::ios::binary) << foreign;
        break;
      case Before::CreateFails:
        // A link into a folder that does not exist: there is no file, and
        // none can be made.
        fs::create_symlink(dir.path() + "/yok/Sonuc.tps", "Sonuc.tps");
        break;
    }

    Program p;
    ui::Recorder rec;
    ui::RecordingWindow frame(rec, "frame");
    open_or_create_result_file(p, frame, rec);

    EXPECT_EQ(rec.zone_texts("frame", 1), c.zone1);
    // The frame redraws after each change of zone 1.
    std::vector<ui::Event::Type> types;
    for (const ui::Event& e : rec.events) {
      if (e.type != ui::Event::Type::Message) types.push_back(e.type);
    }
    ASSERT_EQ(types.size(), 2 * c.zone1.size());
    for (std::size_t i = 0; i < types.size(); i += 2) {
      EXPECT_EQ(types[i], ui::Event::Type::Zone);
      EXPECT_EQ(types[i + 1], ui::Event::Type::Redraw);
    }
    if (*c.message) {
      ASSERT_EQ(rec.messages().size(), 1u);
      EXPECT_NE(rec.messages()[0].find(c.message), std::string::npos) << rec.messages()[0];
      EXPECT_EQ(rec.events.back().type, ui::Event::Type::Redraw) << "zone 1 holds one space after the report";
    } else {
      EXPECT_TRUE(rec.messages().empty());
    }
    EXPECT_EQ(p.SONUC.is_open(), c.open);

    if (c.before == Before::ResultFile) {
      // The records stored there are available at once.
      SON found;
      found.OGRNO.set_number(12345);
      ASSERT_TRUE(p.SONUC.look_up(found.OGRNO.view(), found));
      EXPECT_EQ(found.TOPLAM, 321);
    }
    if (c.before == Before::ForeignFile) {
      EXPECT_EQ(test::read_file(dir.path() + "/Sonuc.tps"), foreign) << "left as it was";
    }
    p.SONUC.close();
  }
}

// What the screens say of a result file that cannot be written: before any
// "Dizin", with the file held by another program, and once it is open.
TEST(ResultFileOpener, TheProblemInWords) {
  test::TempDir dir;
  test::CurrentDirGuard cwd;
  fs::current_path(dir.path());
  ui::Recorder rec;
  ui::RecordingWindow frame(rec, "frame");

  Program first;
  EXPECT_NE(result_file_problem(first).find("henüz çalışma dizini seçilmedi"), std::string::npos)
      << result_file_problem(first);
  EXPECT_NE(result_file_problem(first).find("\"Dizin\""), std::string::npos);
  open_or_create_result_file(first, frame, rec);
  EXPECT_EQ(result_file_problem(first), "");

  Program second;
  open_or_create_result_file(second, frame, rec);
  EXPECT_FALSE(second.SONUC.is_open());
  const std::string in_use = result_file_problem(second);
  EXPECT_EQ(in_use.rfind("Sonuç dosyası açık değil: ", 0), 0u) << in_use;
  EXPECT_NE(in_use.find("Sonuc.tps başka bir program tarafından kullanılıyor"), std::string::npos) << in_use;
  first.SONUC.close();
}

// A folder that cannot be written: its results are open for reading only,
// writes are refused, and the screens say so. (The superuser may write
// anywhere: there is no such folder for it.)
TEST(ResultFileOpener, AFolderThatCannotBeWrittenIsReadOnly) {
  if (::geteuid() == 0) GTEST_SKIP() << "the superuser may write in every folder";
  test::TempDir dir;
  test::CurrentDirGuard cwd;
  fs::current_path(dir.path());
  ui::Recorder rec;
  ui::RecordingWindow frame(rec, "frame");
  {
    Program earlier;
    open_or_create_result_file(earlier, frame, rec);
    SON stored;
    stored.OGRNO.set_number(7);
    ASSERT_TRUE(earlier.SONUC.add(stored));
  }
  fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
  Program p;
  open_or_create_result_file(p, frame, rec);
  const std::string problem = result_file_problem(p);
  EXPECT_NE(problem.find("yalnız okumak için açık: bu dizine yazma izni yok"), std::string::npos) << problem;
  ASSERT_TRUE(p.SONUC.is_open());
  long long n = 0;
  EXPECT_TRUE(p.SONUC.count(n));
  EXPECT_EQ(n, 1);
  SON refused;
  refused.OGRNO.set_number(8);
  EXPECT_FALSE(p.SONUC.add(refused));
  p.SONUC.close();
  fs::permissions(dir.path(), fs::perms::owner_all);
}

// A result file this user may not read, in a folder it may write: the
// message and the screens say that it is the permission, with the folder;
// not a file of another program, not the folder's write permission.
TEST(ResultFileOpener, AFileThatMayNotBeReadIsSaidToBeThePermission) {
  test::TempDir dir;
  test::CurrentDirGuard cwd;
  fs::current_path(dir.path());
  {
    ui::Recorder rec;
    ui::RecordingWindow frame(rec, "frame");
    Program earlier;
    open_or_create_result_file(earlier, frame, rec);
    ASSERT_TRUE(earlier.SONUC.is_open());
  }
  ASSERT_EQ(::chmod("Sonuc.tps", 0), 0);
  // The superuser reads every file: the open is tried by a user whom the
  // permission concerns, in a folder that user may write.
  ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
    ui::Recorder rec;
    ui::RecordingWindow frame(rec, "frame");
    Program p;
    open_or_create_result_file(p, frame, rec);
    if (p.SONUC.is_open() || rec.messages().size() != 1) ::_exit(4);
    const auto says = [&](const std::string& text) {
      return text.find("okuma izni yok") != std::string::npos && text.find(dir.path()) != std::string::npos &&
             text.find("programın dosyası değil") == std::string::npos &&
             text.find("bu dizine yazma izni yok") == std::string::npos;
    };
    if (!says(rec.messages()[0])) ::_exit(1);
    if (!says(result_file_problem(p))) ::_exit(2);
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ::chmod("Sonuc.tps", 0600);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the message, 2: the screens' text, 3: no user to try as, 4: opened";
}

}  // namespace
}  // namespace burs
