#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "database/connection_setting.h"
#include "database/registry.h"
#include "support/temp_dir.h"

namespace burs::database {
namespace {

using test::TempDir;

// The text encoded as the setting keeps it.
std::string encoded(const std::string& text) {
  std::string value;
  EXPECT_TRUE(encode_connection(text, value).is_ok()) << text;
  return value;
}

// A REGEDIT4 export (single-byte Windows-1254 text) of `values`.
std::string reg_file(const std::string& values) {
  return "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\DORVA\\ORACLE]\r\n" + values;
}

// The results server's setting: its connection decoded as "ipdc"'s is, the
// set's name taken from the same file in clear, and neither mixed up with
// the applicants' "ipdc".
TEST(ResultsSetting, ReadBesideTheApplicantsSetting) {
  const std::string results = "DSN=SONUC;UID=memur;PWD=Şifre;SSLMode=require";
  const struct {
    const char* what;
    std::string values;
    std::string connection;
    std::string result_set;
    bool found;
    std::string applicants;  // what "ipdc" reads beside it
  } cases[] = {
      // \xDC: Ü in Windows-1254, the text of a REGEDIT4 export.
      {"both values",
       "\"sonucdc\"=\"" + encoded(results) +
           "\"\r\n\"sonuckume\"=\"2026-G\xDC"
           "Z\"\r\n",
       results, "2026-GÜZ", true, ""},
      {"the set's name with blanks at its ends",
       "\"sonucdc\"=\"" + encoded(results) + "\"\r\n\"SONUCKUME\"=\"  2027 \"\r\n", results, "2027", true, ""},
      {"no set named", "\"sonucdc\"=\"" + encoded(results) + "\"\r\n", results, "", true, ""},
      {"a set's name alone is no setting", "\"sonuckume\"=\"2026\"\r\n", "", "", false, ""},
      {"the applicants' setting alone", "\"ipdc\"=\"" + encoded("DSN=OGRENCI") + "\"\r\n", "", "", false,
       "DSN=OGRENCI"},
      {"both settings", "\"ipdc\"=\"" + encoded("DSN=OGRENCI") + "\"\r\n\"sonucdc\"=\"" + encoded(results) + "\"\r\n",
       results, "", true, "DSN=OGRENCI"},
      {"an empty value", "\"sonucdc\"=\"\"\r\n", "", "", true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string file = dir.file("registry.reg");
    test::write_file(file, reg_file(c.values));
    const ResultsSetting s = read_results_setting(file);
    EXPECT_EQ(s.connection, c.connection);
    EXPECT_EQ(s.result_set, c.result_set);
    EXPECT_EQ(s.file, c.found ? file : "");
    EXPECT_EQ(results_setting_exists(file), c.found);
    EXPECT_EQ(read_connection_setting(file), c.applicants);
  }
}

// A file that another account could have changed is not read for the
// results server either, and the message for the missing setting says why.
TEST(ResultsSetting, AFileOthersCanWriteIsNotRead) {
  TempDir dir;
  const std::string file = dir.file("registry.reg");
  test::write_file(file, reg_file("\"sonucdc\"=\"" + encoded("DSN=SONUC") + "\"\r\n\"sonuckume\"=\"2026\"\r\n"));
  ASSERT_EQ(::chmod(file.c_str(), 0666), 0);
  const ResultsSetting s = read_results_setting(file);
  EXPECT_EQ(s.connection, "");
  EXPECT_EQ(s.result_set, "");
  EXPECT_FALSE(results_setting_exists(file));
  const std::string text = missing_results_setting_text(file);
  for (const char* part : {"Sonuç sunucusunun bağlantı ayarı yok", "\"sonucdc\"", "Software\\DORVA\\ORACLE\\",
                           file.c_str(), "dosyaya sahibinden başkası da yazabiliyor (izinler 0666)", "SETTINGS.md"})
    EXPECT_NE(text.find(part), std::string::npos) << part << " in " << text;
}

TEST(ResultsSetting, MovingTakesTheConnectionAlong) {
  ResultsSetting a;
  a.connection = "DSN=SONUC;PWD=gizli";
  a.result_set = "2026";
  ResultsSetting b(std::move(a));
  EXPECT_EQ(b.connection, "DSN=SONUC;PWD=gizli");
  EXPECT_EQ(a.connection, "");  // NOLINT(bugprone-use-after-move): the moved-from text is wiped
  ResultsSetting c;
  c = std::move(b);
  EXPECT_EQ(c.connection, "DSN=SONUC;PWD=gizli");
  EXPECT_EQ(c.result_set, "2026");
}

}  // namespace
}  // namespace burs::database

namespace burs::database {
namespace {

// Neither PostgreSQL's nor MariaDB's driver encrypts unless asked, even
// where the server offers it: the text asks, unless it says otherwise or
// leaves it to a data source.
TEST(ResultsConnectionText, AsksForEncryptionWhereTheServerOffersIt) {
  const std::string pg = "Driver=/usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so;Server=db;Uid=memur;Pwd=gizli";
  const std::string maria = "Driver=/usr/lib/x86_64-linux-gnu/odbc/libmaodbc.so;Server=db;Uid=memur;Pwd=gizli";
  const struct {
    const char* what;
    std::string text, given;
  } cases[] = {
      {"PostgreSQL's driver", pg, pg + ";SSLMode=prefer"},
      {"a text ending in ';'", pg + ";", pg + ";SSLMode=prefer"},
      {"PostgreSQL's driver by its name", "Driver=PostgreSQL;Server=db", "Driver=PostgreSQL;Server=db;SSLMode=prefer"},
      {"SSLMode given", pg + ";SSLMode=require", pg + ";SSLMode=require"},
      {"sslmode given in lower case", pg + ";sslmode=disable", pg + ";sslmode=disable"},
      {"MariaDB's driver", maria, maria + ";FORCETLS=1"},
      {"MariaDB's driver by its name", "DRIVER={MariaDB};Server=db", "DRIVER={MariaDB};Server=db;FORCETLS=1"},
      {"FORCETLS given", maria + ";ForceTls=0", maria + ";ForceTls=0"},
      {"a data source", "DSN=SONUC;Uid=memur;Pwd=gizli", "DSN=SONUC;Uid=memur;Pwd=gizli"},
      {"a data source and a driver", "DSN=SONUC;" + pg, "DSN=SONUC;" + pg},
      {"another driver", "Driver=/opt/oracle/libsqora.so.21.1;DBQ=//db:1521/X",
       "Driver=/opt/oracle/libsqora.so.21.1;DBQ=//db:1521/X"},
      {"nothing", "", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(results_connection_text(c.text), c.given) << c.what;
}

}  // namespace
}  // namespace burs::database
