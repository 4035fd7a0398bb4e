#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>

#include "cli/cli_fixture.h"
#include "cli/commands.h"
#include "database/connection_setting.h"
#include "database/registry.h"
#include "store/indexed_file.h"

namespace burs::cli {
namespace {

using test::Outcome;
using test::run_batch;

std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (auto i = text.find(part); i != std::string::npos; i = text.find(part, i + part.size())) ++n;
  return n;
}

long long results_in(const std::string& dir) {
  store::File<SON> f(store::result_file_kind());
  f.set_name(dir + "/Sonuc.tps");
  long long n = -1;
  if (!f.open() || !f.count(n)) return -1;
  return n;
}

// Without a setting each command that reads the table gives the desktop's
// text (the value and the files looked in), not the driver manager's error;
// the evaluation stops before it makes a result file.
TEST(ConnectionCommands, WithoutASettingTheDesktopsTextIsGiven) {
  const struct {
    const char* command;
    int rc;
    bool makes_result_file;
  } cases[] = {{"evaluate", kExitStopped, false}, {"check", 3, false}, {"ascii", kExitStopped, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    test::TempDir dir;
    const std::string reg = dir.file("registry.reg");
    test::write_file(reg, "REGEDIT4\r\n");
    const Outcome r = run_batch({"--dir", dir.path(), "--registry", reg, c.command});
    EXPECT_EQ(r.rc, c.rc) << r.err;
    EXPECT_NE(r.err.find(database::missing_connection_setting_text(reg)), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("IM002"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("Data source name"), std::string::npos) << r.err;
    if (!c.makes_result_file) {
      EXPECT_FALSE(std::filesystem::exists(dir.file("Sonuc.tps")));
    }
  }
}

TEST(EvaluateCommand, StoresTheActiveDemoApplicantsThenReportsThemAsStored) {
  test::TempDir dir;
  const std::string reg = dir.file("registry.reg");
  ASSERT_EQ(run_batch({"--dir", dir.path(), "--registry", reg, "demo", "--applicants", "80"}).rc, kExitOk);

  const Outcome first = run_batch({"--dir", dir.path(), "--registry", reg, "evaluate"});
  ASSERT_EQ(first.rc, kExitOk) << first.err;
  EXPECT_EQ(first.err, "");
  const long long stored = results_in(dir.path());
  EXPECT_GT(stored, 0);
  EXPECT_LT(stored, 80) << "some demo applications are not active";
  const std::string n = std::to_string(stored);
  EXPECT_EQ(first.out, "Başvuru Sayısı : " + n + ", kaydedilen: " + n + ", önceden kayıtlı: 0, kaydedilemeyen: 0\n");

  const Outcome second = run_batch({"--dir", dir.path(), "--registry", reg, "evaluate"});
  ASSERT_EQ(second.rc, kExitOk) << second.err;
  EXPECT_EQ(second.out, "Başvuru Sayısı : " + n + ", kaydedilen: 0, önceden kayıtlı: " + n + ", kaydedilemeyen: 0\n");
  // The first warning, naming the number already stored, then one summary
  // instead of three lines per applicant.
  EXPECT_EQ(second.err, "Bu anahtarla kayıt zaten var (Öğrenci No 20220000001) : Sonuc.tps\nÖnceden kaydedilmiş " + n +
                            " öğrencinin bilgileri değiştirilmedi; bu öğrenciler önceki puanlarını korudu.\n");
  EXPECT_EQ(results_in(dir.path()), stored);
}

// Rows added to the demo's table as copies of the first active row, each
// under its own number and first name.
void add_copies(const std::string& db_path, const std::vector<std::pair<std::string, std::string>>& rows) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(db_path.c_str(), &db), SQLITE_OK);
  std::string sql = "CREATE TEMP TABLE one AS SELECT * FROM BURS WHERE HDUR = 1 ORDER BY rowid LIMIT 1;";
  for (const auto& [number, name] : rows) {
    sql += "UPDATE one SET OGRNO = '" + number + "', OGRADI = '" + name + "'; INSERT INTO BURS SELECT * FROM one;";
  }
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

// Every active row left out for its number, and every later row of a number
// on two active rows, is named on standard error; the check lists each under
// the student numbers' kind.
TEST(EvaluateCommand, EveryApplicantPassedOverIsNamedAndTheCheckListsThem) {
  test::TempDir dir;
  const std::string reg = dir.file("registry.reg");
  ASSERT_EQ(run_batch({"--dir", dir.path(), "--registry", reg, "demo", "--applicants", "40"}).rc, kExitOk);
  const std::string first = "20220000001";  // the demo's first applicant, active
  add_copies(
      dir.file("ogr_burs.db"),
      {{"123456789012", "UZUN"}, {"", "BOS"}, {"AB12", "HARF"}, {" " + first, "IKINCI"}, {first + " ", "UCUNCU"}});

  const Outcome r = run_batch({"--dir", dir.path(), "--registry", reg, "evaluate"});
  EXPECT_EQ(r.rc, kExitStopped) << r.err;
  for (const char* invalid : {"\"123456789012\" (UZUN ", "\"\" (BOS ", "\"AB12\" (HARF "}) {
    EXPECT_NE(r.err.find(std::string("Öğrenci No ") + invalid), std::string::npos) << invalid << "\n" << r.err;
  }
  const auto kept = r.err.find("Öğrenci No " + first + " (UCUNCU ");
  ASSERT_NE(kept, std::string::npos) << r.err;
  EXPECT_NE(r.err.find("Öğrenci No " + first + " (IKINCI "), std::string::npos) << r.err;
  EXPECT_EQ(
      r.err.substr(r.err.find(": ", kept), 200).rfind(": numara tabloda birden çok etkin satırda; kayıtlı toplam ", 0),
      0u)
      << r.err;
  EXPECT_EQ(occurrences(r.err, ": numarası geçersiz, değerlendirilmedi\n"), 3u) << r.err;
  EXPECT_EQ(occurrences(r.err, "bu satırın yanıtları dikkate alınmadı\n"), 2u) << r.err;

  const Outcome check = run_batch({"--dir", dir.path(), "--registry", reg, "check"});
  EXPECT_EQ(check.rc, kExitStopped) << check.err;
  for (const char* line :
       {"ÖĞRENCİ NUMARASI\t\tÖğrenci numarası geçersiz, değerlendirilmedi\t\t\"\"\n",
        "ÖĞRENCİ NUMARASI\t123456789012\tÖğrenci numarası geçersiz, değerlendirilmedi\t\t\"123456789012\"\n",
        "ÖĞRENCİ NUMARASI\tAB12\tÖğrenci numarası geçersiz, değerlendirilmedi\t\t\"AB12\"\n"}) {
    EXPECT_NE(check.out.find(line), std::string::npos) << line << check.out;
  }
  EXPECT_NE(check.out.find("ÖĞRENCİ NUMARASI\t" + first + "\tÖğrenci numarası 3 etkin başvuruda var"),
            std::string::npos)
      << check.out;
}

// The working folder removed during the run, at any of the result file's
// changes up to the run's end: what follows is not stored anywhere, and
// the run does not end as a success. (Its close, after the run has said how
// it ended, is the last look; the folder removed there is no failure of the
// run.)
TEST(EvaluateCommand, AWorkingFolderRemovedDuringTheRunGivesANonZeroExit) {
  int changes = 0;
  int remove_at = 0;
  std::string dir;
  const store::Environment files{.before_change = [&](const std::string&) {
    if (++changes == remove_at) std::filesystem::remove_all(dir);
  }};
  int looks = -1;
  for (remove_at = 0; looks < 0 || remove_at < looks; ++remove_at) {
    SCOPED_TRACE(remove_at);
    test::TempDir top;
    dir = top.file("work");
    std::filesystem::create_directory(dir);
    const std::string reg = dir + "/registry.reg";
    ASSERT_EQ(run_batch({"--dir", dir, "--registry", reg, "demo", "--applicants", "12"}).rc, kExitOk);
    changes = 0;
    const Outcome run = run_batch({"--dir", dir, "--registry", reg, "evaluate"}, {}, files);
    if (remove_at == 0) {
      // Left alone, the run stores its results: the number of looks it
      // takes, the close at the tool's exit the last of them.
      looks = changes;
      ASSERT_EQ(run.rc, kExitOk) << run.err;
      ASSERT_GT(results_in(dir), 0);
      continue;
    }
    EXPECT_NE(run.rc, kExitOk) << run.out << run.err;
    EXPECT_NE(run.err.find("program açıkken silindi"), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(dir));
  }
  EXPECT_GT(looks, 3);
}

// Without a result file nothing can be stored: the command fails at once.
TEST(EvaluateCommand, AResultFileThatDoesNotOpenGivesANonZeroExit) {
  test::TempDir dir;
  const std::string reg = dir.file("registry.reg");
  ASSERT_EQ(run_batch({"--dir", dir.path(), "--registry", reg, "demo", "--applicants", "40"}).rc, kExitOk);
  std::filesystem::create_directory(dir.file("Sonuc.tps"));
  const Outcome failed = run_batch({"--dir", dir.path(), "--registry", reg, "--go-on", "evaluate"});
  EXPECT_EQ(failed.rc, kExitStopped) << failed.out << failed.err;
  EXPECT_EQ(failed.out, "");
  EXPECT_NE(failed.err.find("Sonuc.tps"), std::string::npos) << failed.err;
}

TEST(EvaluateCommand, ATableThatCannotBeOpenedEndsAtTheStopPrompt) {
  test::TempDir dir;
  const std::string reg = dir.file("registry.reg");
  std::string value;
  ASSERT_TRUE(database::encode_connection("DSN=BURS_BOYLE_BIR_KAYNAK_YOK", value));
  ASSERT_TRUE(database::write_reg_file_value(reg, database::kConnectionKey, database::kConnectionValueName, value));

  const Outcome stopped = run_batch({"--dir", dir.path(), "--registry", reg, "evaluate"});
  EXPECT_EQ(stopped.rc, kExitStopped);
  EXPECT_EQ(stopped.err.rfind("BURS DOSYASI ACILAMADI...: ", 0), 0u) << stopped.err;
  EXPECT_EQ(stopped.err.find("OKUNAMADI"), std::string::npos);
  // The failure names the setting that gave the connection.
  EXPECT_NE(stopped.err.find("(bağlantı ayarı: " + reg + ")"), std::string::npos) << stopped.err;

  // Going on, the run finds no table to read: reported once, and not a success.
  const Outcome went_on = run_batch({"--dir", dir.path(), "--registry", reg, "--go-on", "evaluate"});
  EXPECT_EQ(went_on.rc, kExitStopped);
  EXPECT_EQ(occurrences(went_on.err, "BURS DOSYASI OKUNAMADI...: "), 1u) << went_on.err;
  EXPECT_EQ(results_in(dir.path()), 0);
}

}  // namespace
}  // namespace burs::cli
