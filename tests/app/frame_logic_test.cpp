#include "app/frame_logic.h"

#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include "database/connection_setting.h"
#include "database/registry.h"
#include "support/fake_applicants.h"
#include "support/recorder.h"
#include "support/result_record.h"
#include "support/temp_dir.h"

namespace burs {
namespace {

namespace fs = std::filesystem;

// Two temporary directories; the current directory is put back afterwards.
class FrameLogicTest : public ::testing::Test {
 protected:
  void TearDown() override { program_.SONUC.close(); }

  Program program_{std::make_unique<test::FakeApplicants>()};
  ui::Recorder rec_;
  ui::RecordingWindow zones_{rec_, "frame"};
  test::TempDir first_dir_, second_dir_;
  test::CurrentDirGuard cwd_;
  const fs::path first_{first_dir_.path()}, second_{second_dir_.path()};
};

struct ClockCase {
  LocalTime now;
  const char* date;
  const char* time;
  const char* weekday;
};

TEST_F(FrameLogicTest, TimerShowsDateTimeAndWeekday) {
  const ClockCase cases[] = {
      {{2024, 1, 1, 14, 15, 0}, "01/01/2024", "14:15:00", "PAZARTESI"},
      {{2024, 1, 7, 9, 5, 3}, "07/01/2024", "09:05:03", "PAZAR"},
      {{2000, 2, 29, 23, 59, 59}, "29/02/2000", "23:59:59", "SALI"},
      {{1800, 12, 27, 0, 0, 0}, "27/12/1800", "00:00:00", "CUMARTESI"},  // before day 0
  };
  for (const ClockCase& c : cases) {
    FrameLogic logic(program_, zones_, rec_, [&] { return c.now; });
    EXPECT_EQ(logic.weekday_shown(), "");
    logic.tick();
    EXPECT_EQ(zones_.zone(2), c.date);
    EXPECT_EQ(zones_.zone(3), c.time);
    EXPECT_EQ(zones_.zone(4), c.weekday);
    EXPECT_EQ(logic.weekday_shown(), c.weekday);
    EXPECT_EQ(zones_.zone(1), "") << "the timer leaves zone 1 alone";
  }
}

TEST_F(FrameLogicTest, DirectoryRunsBrowserThenOpensResultFileThere) {
  FrameLogic logic(program_, zones_, rec_);
  fs::current_path(cwd_.saved());
  int browsed = 0;
  logic.choose_directory([&] {
    ++browsed;
    EXPECT_FALSE(program_.SONUC.is_open()) << "the result file is opened after the browser";
    program_.workdir = first_.string() + "/";
  });
  EXPECT_EQ(browsed, 1);
  EXPECT_TRUE(fs::exists(first_ / "Sonuc.tps"));
  EXPECT_TRUE(program_.SONUC.is_open());
  EXPECT_EQ(zones_.zone(1), first_.string() + "/");
  // The opener's messages passed through zone 1 first.
  const auto z1 = rec_.zone_texts("frame", 1);
  ASSERT_GE(z1.size(), 3u);
  EXPECT_EQ(z1[0], "YENİ SONUÇ DOSYASI YARATILIYOR");
  EXPECT_EQ(z1[z1.size() - 2], " ");
  EXPECT_TRUE(rec_.messages().empty());
}

TEST_F(FrameLogicTest, SecondDirectoryKeepsFirstFileAndReportsItOpen) {
  FrameLogic logic(program_, zones_, rec_);
  logic.choose_directory([&] { program_.workdir = first_.string() + "/"; });
  ASSERT_TRUE(program_.SONUC.is_open());
  logic.choose_directory([&] { program_.workdir = second_.string() + "/"; });

  ASSERT_EQ(rec_.messages().size(), 1u);
  EXPECT_NE(rec_.messages()[0].find("Dosya zaten açık"), std::string::npos) << rec_.messages()[0];
  EXPECT_TRUE(program_.SONUC.is_open());
  EXPECT_FALSE(fs::exists(second_ / "Sonuc.tps")) << "the file of the first directory stays in use";
  EXPECT_EQ(zones_.zone(1), second_.string() + "/");
}

TEST_F(FrameLogicTest, DirectoryWithoutBrowserUsesCurrentDirectory) {
  FrameLogic logic(program_, zones_, rec_);
  fs::current_path(second_);
  logic.choose_directory({});
  EXPECT_TRUE(fs::exists(second_ / "Sonuc.tps"));
  EXPECT_EQ(zones_.zone(1), second_.string() + "/");
}

TEST_F(FrameLogicTest, EndChosenInBrowserOpensNothing) {
  FrameLogic logic(program_, zones_, rec_);
  fs::current_path(first_);
  logic.choose_directory([&] { program_.end_requested = true; });
  EXPECT_FALSE(program_.SONUC.is_open());
  EXPECT_FALSE(fs::exists(first_ / "Sonuc.tps"));
  EXPECT_TRUE(rec_.zone_texts("frame", 1).empty());
}

TEST_F(FrameLogicTest, CloseClosesApplicantTableAndResultFile) {
  FrameLogic logic(program_, zones_, rec_);
  logic.choose_directory([&] { program_.workdir = first_.string() + "/"; });
  ASSERT_TRUE(program_.BURS().open("DSN=x"));
  ASSERT_TRUE(program_.SONUC.is_open());
  logic.close();
  EXPECT_FALSE(program_.BURS().is_open());
  EXPECT_FALSE(program_.SONUC.is_open());
  logic.close();  // closing what is not open does nothing
  EXPECT_FALSE(program_.SONUC.is_open());
}

// What the result file `path` holds, read as the program reads it.
struct Held {
  long long results = -1;
  long long entries = -1;
};
Held held_in(const fs::path& path) {
  Program reader{std::make_unique<test::FakeApplicants>()};
  reader.local_results()->set_name(path.string());
  Held h;
  const Status s = reader.local_results()->open_for_reading();
  EXPECT_TRUE(s) << s.text();
  if (!s) return h;
  store::ChainState chain;
  EXPECT_TRUE(reader.SONUC.count(h.results));
  EXPECT_TRUE(reader.SONUC.check_journal(chain));
  EXPECT_TRUE(chain.sound());
  h.entries = chain.entries;
  return h;
}

// "DOĞRULA" beside the open result file: sound, then with a record damaged
// behind the program's back, which the report names by its number while
// the file stays open for the program's own work.
TEST_F(FrameLogicTest, VerifyChecksTheFilesWholeBesideTheOpenResultFile) {
  FrameLogic logic(program_, zones_, rec_, [] { return LocalTime{2027, 1, 3, 10, 53, 45}; });
  logic.choose_directory([&] { program_.workdir = first_.string() + "/"; });
  for (int no = 1; no <= 3; ++no)
    ASSERT_TRUE(program_.SONUC.add(test::result_record(no, "Ayşe", "Çelik", 100, "FEN", "FİZİK")));
  ASSERT_TRUE(program_.local_results()->commit());
  logic.verify();
  ASSERT_EQ(rec_.messages().size(), 1u);
  EXPECT_NE(rec_.messages()[0].find("3 kayıt okundu, 3 sağlam, 0 bozuk"), std::string::npos) << rec_.messages()[0];
  EXPECT_EQ(zones_.zone(1), "Doğrulama tamam: dosyalarda bozukluk bulunmadı");

  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((first_ / "Sonuc.tps").c_str(), &db), SQLITE_OK);
  sqlite3_busy_timeout(db, 2000);
  ASSERT_EQ(sqlite3_exec(db, "UPDATE records SET TOPLAM=999 WHERE OGRNO='00000000002'", nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  logic.verify();
  ASSERT_EQ(rec_.messages().size(), 2u);
  EXPECT_NE(rec_.messages()[1].find("Öğrenci numarası 00000000002 olan kayıt bozuk"), std::string::npos)
      << rec_.messages()[1];
  EXPECT_NE(zones_.zone(1).find("Doğrulama bozukluk buldu"), std::string::npos) << zones_.zone(1);
  EXPECT_TRUE(program_.SONUC.is_open());
}

// "YEDEKLE" beside the open result file: a new name each time, said in
// zone 1 with what it holds; without a result file, a message and no file.
TEST_F(FrameLogicTest, BackUpWritesACheckedCopyBesideTheResultFileUnderANewName) {
  FrameLogic logic(program_, zones_, rec_, [] { return LocalTime{2027, 1, 3, 10, 53, 45}; });
  fs::current_path(second_);
  logic.back_up();
  ASSERT_EQ(rec_.messages().size(), 1u);
  EXPECT_NE(rec_.messages()[0].find("bulunamadı"), std::string::npos) << rec_.messages()[0];
  EXPECT_TRUE(fs::is_empty(second_));

  logic.choose_directory([&] { program_.workdir = first_.string() + "/"; });
  for (int no = 1; no <= 3; ++no)
    ASSERT_TRUE(program_.SONUC.add(test::result_record(no, "Ayşe", "Çelik", 100, "FEN", "FİZİK")));
  logic.back_up();
  logic.back_up();
  EXPECT_EQ(rec_.messages().size(), 1u);
  const std::string first = "Sonuc yedek 2027-01-03 10-53-45.tps", second = "Sonuc yedek 2027-01-03 10-53-45 (2).tps";
  EXPECT_EQ(zones_.zone(1), "Yedek yazıldı: " + second + " (3 sonuç, değişiklik günlüğünde 3 kayıt)");
  for (const std::string& name : {first, second}) {
    SCOPED_TRACE(name);
    const Held h = held_in(first_ / name);
    EXPECT_EQ(h.results, 3);
    EXPECT_EQ(h.entries, 3);
  }
  EXPECT_TRUE(program_.SONUC.is_open());
  EXPECT_TRUE(program_.SONUC.add(test::result_record(4, "Ali", "Veli", 90, "FEN", "FİZİK")));
}

// After the frame has closed, the result file alone holds every result and
// the journal: a copy of it without its side files is whole.
TEST_F(FrameLogicTest, AfterTheFrameClosesTheResultFileAloneIsWhole) {
  FrameLogic logic(program_, zones_, rec_);
  logic.choose_directory([&] { program_.workdir = first_.string() + "/"; });
  for (int no = 1; no <= 25; ++no)
    ASSERT_TRUE(program_.SONUC.add(test::result_record(no, "Ayşe", "Çelik", 100, "FEN", "FİZİK")));
  ASSERT_TRUE(program_.local_results()->commit());
  logic.close();
  fs::copy_file(first_ / "Sonuc.tps", second_ / "Sonuc.tps");
  const Held h = held_in(second_ / "Sonuc.tps");
  EXPECT_EQ(h.results, 25);
  EXPECT_EQ(h.entries, 25);
}

// The folder chosen in "Dizin" is where the result file, its backups and
// the check are, wherever the process's current directory is.
TEST_F(FrameLogicTest, TheChosenFolderHoldsEveryFileWhateverTheCurrentDirectory) {
  FrameLogic logic(program_, zones_, rec_, [] { return LocalTime{2027, 1, 3, 10, 53, 45}; });
  fs::current_path(second_);
  logic.choose_directory([&] { program_.workdir = first_.string() + "/"; });
  ASSERT_TRUE(program_.SONUC.is_open());
  for (int no = 1; no <= 2; ++no)
    ASSERT_TRUE(program_.SONUC.add(test::result_record(no, "Ayşe", "Çelik", 100, "FEN", "FİZİK")));
  logic.back_up();
  EXPECT_EQ(zones_.zone(1),
            "Yedek yazıldı: Sonuc yedek 2027-01-03 10-53-45.tps (2 sonuç, değişiklik günlüğünde 2 kayıt)");
  logic.verify();
  ASSERT_EQ(rec_.messages().size(), 1u);
  EXPECT_NE(rec_.messages()[0].find("2 kayıt okundu, 2 sağlam, 0 bozuk"), std::string::npos) << rec_.messages()[0];
  EXPECT_TRUE(fs::exists(first_ / "Sonuc.tps"));
  EXPECT_EQ(held_in(first_ / "Sonuc yedek 2027-01-03 10-53-45.tps").results, 2);
  EXPECT_TRUE(fs::is_empty(second_)) << "nothing in the current directory";
  EXPECT_EQ(fs::current_path(), second_) << "which stays where it was";
}

// At the start without a setting, zone 1 names the files the setting goes
// in (the given one alone, or the user's and the system-wide one) and the
// notes on writing it; with a setting it says nothing.
TEST_F(FrameLogicTest, WithoutASettingZoneOneSaysWhereItGoes) {
  const std::string given = first_dir_.file("registry.reg");
  std::string text = missing_setting_zone_text(given);
  EXPECT_NE(text.find("bağlantı ayarı yok"), std::string::npos) << text;
  EXPECT_NE(text.find(given), std::string::npos) << text;
  EXPECT_NE(text.find("SETTINGS.md"), std::string::npos) << text;

  const char* saved = std::getenv("XDG_CONFIG_HOME");
  const std::string saved_value = saved ? saved : "";
  ::setenv("XDG_CONFIG_HOME", second_dir_.path().c_str(), 1);
  text = missing_setting_zone_text("");
  // (A machine with a system-wide setting has a setting.)
  if (!fs::exists(database::system_registry_file())) {
    EXPECT_NE(text.find(second_dir_.file("dorva/registry.reg") + " ya da /etc/xdg/dorva/registry.reg"),
              std::string::npos)
        << text;
  }
  if (saved) {
    ::setenv("XDG_CONFIG_HOME", saved_value.c_str(), 1);
  } else {
    ::unsetenv("XDG_CONFIG_HOME");
  }

  std::string value;
  ASSERT_TRUE(database::encode_connection("DSN=burs", value));
  ASSERT_TRUE(database::write_reg_file_value(given, database::kConnectionKey, database::kConnectionValueName, value));
  EXPECT_EQ(missing_setting_zone_text(given), "");

  // A setting that others could have changed is not one: zone 1 says why.
  ASSERT_EQ(::chmod(given.c_str(), 0666), 0);
  text = missing_setting_zone_text(given);
  EXPECT_NE(text.find("sahibinden başkası da yazabiliyor (izinler 0666) : " + given), std::string::npos) << text;
}

}  // namespace
}  // namespace burs
