#include "database/registry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "database/connection_setting.h"
#include "database/utf16.h"
#include "support/temp_dir.h"

namespace burs::database {
namespace {

using test::read_file;
using test::TempDir;
using test::write_file;

// A "Version 5.00" export as the registry editor writes it: UTF-16 LE with a
// byte-order mark, CR LF line ends.
std::string unicode_export(const std::string& body) {
  std::string text = "Windows Registry Editor Version 5.00\r\n\r\n" + body;
  std::string out = "\xFF\xFE";
  for (char16_t c : utf8_to_utf16(text)) {
    out += static_cast<char>(c & 0xFF);
    out += static_cast<char>(c >> 8);
  }
  return out;
}

std::optional<std::string> connection_value(const std::string& file) {
  return read_reg_file_value(file, kConnectionKey, kConnectionValueName);
}

TEST(RegistryFile, Regedit4Export) {
  const std::string file = std::string(BURS_TEST_DATA) + "/registry_regedit4.reg";
  // Lower case, a trailing backslash and the WOW6432Node level all name the
  // key; other roots and keys do not; escapes are undone.
  EXPECT_EQ(connection_value(file), std::optional<std::string>("10000001/1\\0/\"1\"/100001000"));
  EXPECT_EQ(read_reg_file_value(file, "Software\\DORVA\\ORACLE", "Yol"),
            std::optional<std::string>("C:\\Program Files\\DORVA\\"));
  EXPECT_EQ(read_reg_file_value(file, "Software\\DORVA\\ORACLE\\", "yok"), std::nullopt);
}

TEST(RegistryFile, UnicodeExportCases) {
  const struct {
    const char* what;
    std::string body;
    std::optional<std::string> value;
  } cases[] = {
      {"plain", "[HKEY_LOCAL_MACHINE\\SOFTWARE\\DORVA\\ORACLE]\r\n\"ipdc\"=\"1/2/3\"\r\n", "1/2/3"},
      {"Turkish letters survive", "[HKEY_LOCAL_MACHINE\\SOFTWARE\\DORVA\\ORACLE]\r\n\"ipdc\"=\"Öğrenci İşleri ş\"\r\n",
       "Öğrenci İşleri ş"},
      {"value name in other case", "[HKEY_LOCAL_MACHINE\\Software\\Dorva\\Oracle]\r\n\"IpDc\"=\"7\"\r\n", "7"},
      {"WOW6432Node", "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Wow6432Node\\DORVA\\ORACLE]\r\n\"ipdc\"=\"8\"\r\n", "8"},
      {"other root", "[HKEY_CURRENT_USER\\SOFTWARE\\DORVA\\ORACLE]\r\n\"ipdc\"=\"8\"\r\n", std::nullopt},
      {"subkey", "[HKEY_LOCAL_MACHINE\\SOFTWARE\\DORVA\\ORACLE\\X]\r\n\"ipdc\"=\"8\"\r\n", std::nullopt},
      {"no such value", "[HKEY_LOCAL_MACHINE\\SOFTWARE\\DORVA\\ORACLE]\r\n\"ipdcx\"=\"8\"\r\n", std::nullopt},
      {"not a string", "[HKEY_LOCAL_MACHINE\\SOFTWARE\\DORVA\\ORACLE]\r\n\"ipdc\"=dword:00000001\r\n", std::nullopt},
      {"expandable string over two lines",
       "[HKEY_LOCAL_MACHINE\\SOFTWARE\\DORVA\\ORACLE]\r\n\"ipdc\"=hex(2):31,00,2f,00,\\\r\n  32,00,00,00\r\n", "1/2"},
      {"the later line wins",
       "[HKEY_LOCAL_MACHINE\\SOFTWARE\\DORVA\\ORACLE]\r\n\"ipdc\"=\"1\"\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\DORVA\\"
       "ORACLE]\r\n\"ipdc\"=\"2\"\r\n",
       "2"},
      {"value deleted", "[HKEY_LOCAL_MACHINE\\SOFTWARE\\DORVA\\ORACLE]\r\n\"ipdc\"=\"1\"\r\n\"ipdc\"=-\r\n",
       std::nullopt},
      {"key deleted with its parent",
       "[HKEY_LOCAL_MACHINE\\SOFTWARE\\DORVA\\ORACLE]\r\n\"ipdc\"=\"1\"\r\n\r\n[-HKEY_LOCAL_MACHINE\\SOFTWARE\\DORVA]"
       "\r\n",
       std::nullopt},
  };
  TempDir dir;
  for (const auto& c : cases) {
    const std::string file = dir.file("r.reg");
    write_file(file, unicode_export(c.body));
    EXPECT_EQ(connection_value(file), c.value) << c.what;
  }
}

TEST(RegistryFile, AValueOverManyLines) {
  // An expandable string of 20,000 letters, one letter a line, as an editor
  // that wraps its lists short would write it.
  std::string body = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\DORVA\\ORACLE]\r\n\"ipdc\"=hex(2):\\\r\n";
  for (int i = 0; i < 20000; ++i) body += "  41,00,\\\r\n";
  body += "  00,00\r\n";
  TempDir dir;
  const std::string file = dir.file("r.reg");
  write_file(file, unicode_export(body));
  EXPECT_EQ(connection_value(file), std::optional<std::string>(std::string(20000, 'A')));
}

TEST(RegistryFile, MissingOrForeignFileGivesNothing) {
  TempDir dir;
  EXPECT_EQ(connection_value(dir.file("none.reg")), std::nullopt);
  write_file(dir.file("other.reg"), "[HKEY_LOCAL_MACHINE\\SOFTWARE\\DORVA\\ORACLE]\r\n\"ipdc\"=\"1\"\r\n");
  EXPECT_EQ(connection_value(dir.file("other.reg")), std::nullopt) << "no header: not an export";
  EXPECT_EQ(read_registry_value(dir.file("none.reg"), kConnectionKey, kConnectionValueName), "");
}

TEST(RegistryFile, UsersFileAndAFileOfItsOwn) {
  TempDir dir;
  const char* old = std::getenv("XDG_CONFIG_HOME");
  const std::string saved = old ? old : "";
  ::setenv("XDG_CONFIG_HOME", dir.path().c_str(), 1);
  EXPECT_EQ(user_registry_file(), dir.path() + "/dorva/registry.reg");
  ASSERT_TRUE(write_reg_file_value(user_registry_file(), kConnectionKey, kConnectionValueName, "10000001"));
  const RegistryValue found = find_registry_value("", kConnectionKey, kConnectionValueName);
  EXPECT_EQ(found.text, "10000001");
  EXPECT_EQ(found.file, user_registry_file());
  EXPECT_EQ(read_connection_setting(""), "A");
  // Given a file of its own, the reader looks nowhere else.
  EXPECT_EQ(find_registry_value(dir.file("none.reg"), kConnectionKey, kConnectionValueName).file, "");
  EXPECT_EQ(read_connection_setting(dir.file("none.reg")), "");
  if (old) {
    ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
  } else {
    ::unsetenv("XDG_CONFIG_HOME");
  }
}

TEST(RegistryWriter, NewFileIsAUnicodeExportForItsOwnerOnly) {
  TempDir dir;
  const std::string file = dir.file("sub/registry.reg");
  ASSERT_TRUE(write_reg_file_value(file, kConnectionKey, kConnectionValueName, "1/\"2\"\\3"));
  EXPECT_EQ(read_file(file).substr(0, 4), std::string("\xFF\xFE"
                                                      "W\0",
                                                      4));
  EXPECT_EQ(connection_value(file), std::optional<std::string>("1/\"2\"\\3"));
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(RegistryWriter, ReplacesTheValueAndKeepsEverythingElse) {
  TempDir dir;
  const std::string file = dir.file("r.reg");
  write_file(file, read_file(std::string(BURS_TEST_DATA) + "/registry_regedit4.reg"));
  ASSERT_TRUE(write_reg_file_value(file, kConnectionKey, kConnectionValueName, "1/2"));
  ASSERT_TRUE(write_reg_file_value(file, kConnectionKey, kConnectionValueName, "3/4"));
  EXPECT_EQ(connection_value(file), std::optional<std::string>("3/4"));
  EXPECT_EQ(read_reg_file_value(file, kConnectionKey, "Yol"), std::optional<std::string>("C:\\Program Files\\DORVA\\"));
  EXPECT_EQ(read_reg_file_value(file, "Software\\DORVA\\ORACLE\\Alt", "ipdc"),
            std::optional<std::string>("wrong subkey"));
  const std::string bytes = read_file(file);
  EXPECT_EQ(bytes.rfind("REGEDIT4", 0), 0u) << "an existing file keeps its form";
  EXPECT_EQ(bytes.find("1/2"), std::string::npos);
}

// The lines the writer keeps go back as the file held them, in either form
// that is not UTF-16: bytes that Windows-1254 leaves undefined, and letters
// outside it in a UTF-8 file with a mark.
TEST(RegistryWriter, KeptLinesKeepTheirBytes) {
  const std::string section = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\DORVA\\ORACLE]\r\n";
  const struct {
    const char* what;
    std::string head;
    std::string other;  // another value's line, as the file holds it
  } cases[] = {
      {"REGEDIT4, undefined bytes", "REGEDIT4\r\n\r\n",
       "\"Not\"=\"a\x81"
       "b\x8D\xD0\xFE\""},
      {"UTF-8 with a mark", "\xEF\xBB\xBFWindows Registry Editor Version 5.00\r\n\r\n",
       "\"Not\"=\"\xD0\x9F\xD1\x80\xD0\xB8 \xC4\x9F\""},
  };
  TempDir dir;
  for (const auto& c : cases) {
    const std::string file = dir.file("r.reg");
    write_file(file, c.head + section + c.other + "\r\n\"ipdc\"=\"1\"\r\n");
    ASSERT_TRUE(write_reg_file_value(file, kConnectionKey, kConnectionValueName, "2")) << c.what;
    EXPECT_EQ(connection_value(file), std::optional<std::string>("2")) << c.what;
    const std::string bytes = read_file(file);
    EXPECT_EQ(bytes.rfind(c.head, 0), 0u) << c.what;
    EXPECT_NE(bytes.find(c.other + "\r\n"), std::string::npos) << c.what;
  }
}

TEST(RegistryWriter, AddsTheKeyToAFileWithoutIt) {
  TempDir dir;
  const std::string file = dir.file("r.reg");
  write_file(file, unicode_export("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Baska]\r\n\"a\"=\"b\"\r\n"));
  ASSERT_TRUE(write_reg_file_value(file, kConnectionKey, kConnectionValueName, "5"));
  EXPECT_EQ(connection_value(file), std::optional<std::string>("5"));
  EXPECT_EQ(read_reg_file_value(file, "SOFTWARE\\Baska", "a"), std::optional<std::string>("b"));
}

// A hand-kept file whose key ends in a line with a backslash that continues
// nothing: the new value must not become that line's continuation, and the
// line itself reads as before.
TEST(RegistryWriter, NewValueAfterADanglingContinuationIsALineOfItsOwn) {
  const std::string key = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\DORVA\\ORACLE]\r\n\"Yol\"=hex(2):43,00,3a,00,\\\r\n";
  const struct {
    const char* what;
    std::string body;
  } cases[] = {
      {"at the end of the file", key},
      {"before another key", key + "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Baska]\r\n\"a\"=\"b\"\r\n"},
      {"blank lines after it", key + "\r\n\r\n"},
  };
  TempDir dir;
  for (const auto& c : cases) {
    const std::string file = dir.file("r.reg");
    write_file(file, unicode_export(c.body));
    const auto yol = read_reg_file_value(file, kConnectionKey, "Yol");
    ASSERT_TRUE(write_reg_file_value(file, kConnectionKey, kConnectionValueName, "10000001")) << c.what;
    EXPECT_EQ(connection_value(file), std::optional<std::string>("10000001")) << c.what;
    EXPECT_EQ(read_reg_file_value(file, kConnectionKey, "Yol"), yol) << c.what;
    EXPECT_EQ(yol, std::optional<std::string>("C:")) << c.what;
    // Written again, the value is replaced where it stands.
    ASSERT_TRUE(write_reg_file_value(file, kConnectionKey, kConnectionValueName, "20000002")) << c.what;
    EXPECT_EQ(connection_value(file), std::optional<std::string>("20000002")) << c.what;
    EXPECT_EQ(read_reg_file_value(file, kConnectionKey, "Yol"), yol) << c.what;
  }
}

TEST(RegistryWriter, LeavesAForeignFileUntouched) {
  TempDir dir;
  const std::string file = dir.file("notes.reg");
  write_file(file, "not a registry export\n");
  const Status st = write_reg_file_value(file, kConnectionKey, kConnectionValueName, "5");
  EXPECT_TRUE(st.is(Code::NotOurs));
  EXPECT_EQ(read_file(file), "not a registry export\n");
}

}  // namespace
}  // namespace burs::database

namespace burs::database {
namespace {

// Only a plain file of a sane size is read: a device that never ends, a
// pipe, a directory or a file past the limit is refused with its reason,
// at once and without reading it whole; a plain file at the limit is read.
TEST(RegistryFile, OnlyAPlainFileOfASaneSizeIsRead) {
  TempDir dir;
  const std::string fifo = dir.file("pipe.reg");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string big = dir.file("big.reg");
  write_file(big, "");
  std::filesystem::resize_file(big, kRegistryFileLimit + 1);
  const std::string at_limit = dir.file("limit.reg");
  {
    std::string text = unicode_export("[HKEY_LOCAL_MACHINE\\Software\\DORVA\\ORACLE]\r\n\"ipdc\"=\"10000001\"\r\n");
    text.resize(kRegistryFileLimit, '\0');
    write_file(at_limit, text);
  }
  struct Case {
    std::string file;
    const char* why;
  } cases[] = {{"/dev/zero", "düzenli bir dosya değil"},
               {"/dev/urandom", "düzenli bir dosya değil"},
               {fifo, "düzenli bir dosya değil"},
               {dir.path(), "düzenli bir dosya değil"},
               {big, "4 MB'tan büyük"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const Status s = check_registry_file(c.file);
    EXPECT_TRUE(s.is(Code::NotOurs)) << s.text();
    EXPECT_EQ(s.text(), std::string("Kayıt dosyası okunmadı: ") + c.why);
    EXPECT_EQ(s.file(), c.file);
    EXPECT_EQ(read_reg_file_value(c.file, kConnectionKey, kConnectionValueName), std::nullopt);
  }
  EXPECT_TRUE(check_registry_file(dir.file("none.reg")).is(Code::FileNotFound));
  EXPECT_TRUE(check_registry_file(at_limit));
  EXPECT_EQ(read_reg_file_value(at_limit, kConnectionKey, kConnectionValueName),
            std::optional<std::string>("10000001"));
}

}  // namespace
}  // namespace burs::database
