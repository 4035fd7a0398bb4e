#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "cli/cli_fixture.h"
#include "cli/commands.h"
#include "database/connection_setting.h"
#include "database/demo_data.h"
#include "database/odbc_applicant_table.h"
#include "database/registry.h"

namespace burs::cli {
namespace {

using test::Outcome;
using test::read_file;
using test::run_batch;
using test::TempDir;
using test::write_file;

TEST(EncodeConnectionCommand, PrintsTheValueOfTheTextOnStandardInput) {
  const std::string text = "DSN=OGRENCI;Uid=ogr;Pwd=Gizli_Şifre";
  const Outcome r = run_batch({"encode-connection"}, text + "\r\n");
  ASSERT_EQ(r.rc, kExitOk) << r.err;
  ASSERT_FALSE(r.out.empty());
  EXPECT_EQ(r.out.back(), '\n');
  EXPECT_EQ(database::decode_connection(r.out.substr(0, r.out.size() - 1)), text);
  EXPECT_EQ(r.err.find("Gizli"), std::string::npos);
}

TEST(EncodeConnectionCommand, RefusesBlanksEmptyInputAndTheCommandLine) {
  const Outcome blanks = run_batch({"encode-connection"}, "Driver={PostgreSQL Unicode};Pwd=Gizli\n");
  EXPECT_EQ(blanks.rc, kExitStopped);
  EXPECT_TRUE(blanks.out.empty());
  EXPECT_NE(blanks.err.find("Boşluk içeren"), std::string::npos) << blanks.err;
  EXPECT_EQ(blanks.err.find("Gizli"), std::string::npos);

  const Outcome empty = run_batch({"encode-connection"}, "\n");
  EXPECT_EQ(empty.rc, kExitStopped);
  EXPECT_NE(empty.err.find("boş"), std::string::npos) << empty.err;

  const Outcome argument = run_batch({"encode-connection", "DSN=OGRENCI"});
  EXPECT_EQ(argument.rc, kExitUsage);
  EXPECT_TRUE(argument.out.empty());
  EXPECT_NE(argument.err.find("standart girdiden"), std::string::npos) << argument.err;
}

// --results writes the results server's setting beside the applicants'
// one, which stays as it was; the text shows nowhere.
TEST(EncodeConnectionCommand, WritesTheResultsServersSettingIntoTheRegistryFile) {
  TempDir dir;
  const std::string reg = dir.file("registry.reg");
  std::string applicants;
  ASSERT_TRUE(database::encode_connection("DSN=OGRENCI", applicants));
  ASSERT_TRUE(
      database::write_reg_file_value(reg, database::kConnectionKey, database::kConnectionValueName, applicants));
  const std::string text = "DSN=SONUC;UID=memur;PWD=Gizli_Şifre;SSLMode=require";
  const Outcome r = run_batch({"--registry", reg, "encode-connection", "--results", "--set", "2026-GÜZ"}, text + "\n");
  ASSERT_EQ(r.rc, kExitOk) << r.err;
  EXPECT_EQ(r.out, "Sonuç sunucusunun bağlantı ayarı yazıldı: " + reg + " (sonuç kümesi: 2026-GÜZ)\n");
  EXPECT_EQ(r.err.find("Gizli"), std::string::npos) << r.err;
  database::ResultsSetting s = database::read_results_setting(reg);
  EXPECT_EQ(s.connection, text);
  EXPECT_EQ(s.result_set, "2026-GÜZ");
  EXPECT_EQ(database::read_connection_setting(reg), "DSN=OGRENCI");
  EXPECT_EQ(read_file(reg).find("Gizli"), std::string::npos) << "stored encoded only";

  // A new text without --set keeps the set's name chosen before.
  const Outcome again = run_batch({"--registry", reg, "encode-connection", "--results"}, "DSN=SONUC2\n");
  ASSERT_EQ(again.rc, kExitOk) << again.err;
  s = database::read_results_setting(reg);
  EXPECT_EQ(s.connection, "DSN=SONUC2");
  EXPECT_EQ(s.result_set, "2026-GÜZ");
}

TEST(EncodeConnectionCommand, RefusesASetWithoutResultsAndABadSetsNameBeforeWriting) {
  TempDir dir;
  const std::string reg = dir.file("registry.reg");
  const struct {
    std::vector<std::string> words;
    const char* says;
  } cases[] = {
      {{"encode-connection", "--set", "2026"}, "--set yalnız --results ile"},
      {{"encode-connection", "--results", "--set", "Güz 2026"}, "--set: Sonuç kümesinin adında ' ' olamaz"},
      {{"encode-connection", "--results", "--set", "20\n26"}, "olamaz"},
      {{"encode-connection", "--results", "--set"}, "sonuç kümesi adı"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> words = {"--registry", reg};
    words.insert(words.end(), c.words.begin(), c.words.end());
    const Outcome r = run_batch(words, "DSN=SONUC;PWD=Gizli\n");
    EXPECT_EQ(r.rc, kExitUsage) << c.says;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty()) << r.out;
    EXPECT_FALSE(std::filesystem::exists(reg)) << c.says;
  }
}

TEST(DemoCommand, WritesTheDatabaseAndPointsTheGivenRegistryFileAtIt) {
  TempDir dir;
  const std::string reg = dir.file("registry.reg");
  const Outcome r = run_batch({"--dir", dir.path(), "--registry", reg, "demo", "--applicants", "40"});
  ASSERT_EQ(r.rc, kExitOk) << r.err;
  EXPECT_NE(r.out.find("40 başvuru"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(reg), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("Driver="), std::string::npos) << "the connection text is never shown";

  // The program finds the database through the setting.
  const std::string connection = database::read_connection_setting(reg);
  auto table = database::make_odbc_applicant_table();
  ASSERT_TRUE(table->open(connection));
  ASSERT_TRUE(table->select("SELECT * FROM OGR.BURS WHERE HDUR = 1"));
  BRS rec;
  int n = 0;
  while (table->next(rec)) ++n;
  EXPECT_GT(n, 30);
  EXPECT_LT(n, 40);

  // A second run leaves the existing setting as it is and says where it is.
  const std::string before = read_file(reg);
  const Outcome again = run_batch({"--dir", dir.path(), "--registry", reg, "demo", "--applicants", "40"});
  EXPECT_EQ(again.rc, kExitOk) << again.err;
  EXPECT_NE(again.out.find("zaten var: " + reg), std::string::npos) << again.out;
  EXPECT_EQ(read_file(reg), before);
}

TEST(DemoCommand, WritesTheUsersRegistryFileByDefault) {
  TempDir dir;
  TempDir config;
  ::setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
  const Outcome r = run_batch({"--dir", dir.path(), "demo", "--applicants", "3"});
  ASSERT_EQ(r.rc, kExitOk) << r.err;
  const std::string user_file = config.path() + "/dorva/registry.reg";
  EXPECT_EQ(database::user_registry_file(), user_file);
  EXPECT_NE(r.out.find(user_file), std::string::npos) << r.out;
  EXPECT_NE(database::read_connection_setting(user_file).find(database::kDemoDatabaseName), std::string::npos);
  ::unsetenv("XDG_CONFIG_HOME");
}

// Whatever the umask, each folder the demo makes (the setting's folder and
// the working folder with those above it) is its owner's alone, and the
// setting it writes is then read.
TEST(DemoCommand, TheFoldersItMakesAreTheOwnersAloneUnderAnyUmask) {
  TempDir top;
  const std::string config = top.file("ayarlar");
  const std::string work = top.file("a/b/ornek");
  ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  const mode_t saved = ::umask(0);
  const Outcome r = run_batch({"--dir", work, "demo", "--applicants", "3"});
  ::umask(saved);
  ::unsetenv("XDG_CONFIG_HOME");
  ASSERT_EQ(r.rc, kExitOk) << r.err;
  for (const std::string& folder : {config, config + "/dorva", top.file("a"), top.file("a/b"), work}) {
    struct stat st {};
    ASSERT_EQ(::stat(folder.c_str(), &st), 0) << folder;
    EXPECT_EQ(st.st_mode & 07777, 0700u) << folder;
  }
  struct stat st {};
  ASSERT_EQ(::stat((config + "/dorva/registry.reg").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_NE(database::read_connection_setting(config + "/dorva/registry.reg").find(database::kDemoDatabaseName),
            std::string::npos);
}

TEST(DemoCommand, RefusesADirectoryWhosePathHasBlanksAndBadCounts) {
  TempDir dir;
  const std::string spaced = dir.file("örnek dizin");
  std::filesystem::create_directory(spaced);
  const std::string reg = dir.file("registry.reg");
  const Outcome r = run_batch({"--dir", spaced, "--registry", reg, "demo", "--applicants", "3"});
  EXPECT_EQ(r.rc, kExitStopped);
  EXPECT_NE(r.err.find("boşluk"), std::string::npos) << r.err;
  EXPECT_FALSE(std::filesystem::exists(spaced + "/" + database::kDemoDatabaseName)) << "nothing is left behind";
  EXPECT_FALSE(std::filesystem::exists(reg));

  for (const char* bad : {"0", "-5", "abc", "10000000"}) {
    EXPECT_EQ(run_batch({"--dir", dir.path(), "--registry", reg, "demo", "--applicants", bad}).rc, kExitUsage) << bad;
  }
  EXPECT_EQ(run_batch({"--dir", dir.path(), "--registry", reg, "demo", "--fazla"}).rc, kExitUsage);
}

// --changes changes a demo database that is there, nothing else: a missing
// one or a file that is not one is refused, and nothing is written.
TEST(DemoCommand, ChangesRefuseAMissingDatabaseAndAFileThatIsNotOne) {
  const struct {
    const char* content;  // of the database file; none when null
    const char* said;
  } cases[] = {
      {nullptr, "Örnek başvuru veritabanı yok: "},
      {"bir not", "Bu dosya bir örnek başvuru veritabanı değil; dokunulmadı: "},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const std::string reg = dir.file("registry.reg");
    const std::string db = dir.file(database::kDemoDatabaseName);
    if (c.content) write_file(db, c.content);
    const Outcome r = run_batch({"--dir", dir.path(), "--registry", reg, "demo", "--changes"});
    EXPECT_EQ(r.rc, kExitStopped);
    EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
    if (c.content) {
      EXPECT_EQ(read_file(db), c.content);
    } else {
      EXPECT_FALSE(std::filesystem::exists(db));
    }
    EXPECT_FALSE(std::filesystem::exists(reg));
    EXPECT_FALSE(std::filesystem::exists(dir.file("Sonuc.tps")));
  }
  TempDir dir;
  EXPECT_EQ(
      run_batch({"--dir", dir.path(), "--registry", dir.file("registry.reg"), "demo", "--changes", "--applicants", "5"})
          .rc,
      kExitUsage);
}

}  // namespace
}  // namespace burs::cli
