#include "database/connection_setting.h"

#include <gtest/gtest.h>

#include <string>

#include "database/registry.h"
#include "records/cp1254.h"

namespace burs::database {
namespace {

using namespace std::string_literals;

struct DecodeCase {
  const char* what;
  std::string value;
  std::string text;  // UTF-8
};

TEST(DecodeConnection, CasesOfTheAlgorithm) {
  const DecodeCase cases[] = {
      {"empty value", "", ""},
      {"blanks only", "    ", ""},
      {"one group without a slash", "10000001", "A"},
      {"two groups", "10000001/100001000", "AB"},
      {"trailing slash adds code 0", "10000001/", "A\0"s},
      {"two slashes put code 0 between", "10000001//100001000", "A\0B"s},
      {"leading slash gives code 0 first", "/10000001", "\0A"s},
      {"a blank group adds nothing", "10000001/10000000/100001000", "AB"},
      {"a blank group at the end stays until trimmed", "10000001/10000000", "A "},
      {"blanks anywhere are dropped", " 1000 0001 /  100001000  ", "AB"},
      {"flag 1 alone", "1", "\x01"},
      {"flag 1 after one ignored character", "x1", "\x01"},
      {"one character, not 1", "0", "\0"s},
      {"two characters, no flag", "ab", "\0"s},
      {"digits above 1 count with their value", "810000", "D"},
      {"a 2 in the weight-4 place adds 8", "20000", "\x08"},
      {"a non-digit counts 0", "1a0000x1", "A"},
      {"code modulo 256", "1010000001", "A"},
      {"largest v", "1111111111111101", "\xC3\xBF"},  // 32767 -> 255, ÿ
      {"v above 32767 gives code 0", "10000000000000001", "\0"s},
      {"a very long group gives code 0", std::string(100, '9') + "01", "\0"s},
      {"Windows-1254 letters", "1101000000/1111111000", "Ğş"},
  };
  for (const auto& c : cases) EXPECT_EQ(decode_connection(c.value), c.text) << c.what;
}

TEST(DecodeConnection, OnlyTheFirst2000CharactersAreRead) {
  // The 2000th character is the "1" that begins the last group.
  const std::string value = std::string(1999, '/') + "10000001";
  EXPECT_EQ(decode_connection(value), std::string(1999, '\0') + "\x01");
}

TEST(DecodeConnection, ResultHoldsAtMost2000Characters) {
  // 2000 slashes make 2001 groups.
  EXPECT_EQ(decode_connection(std::string(2000, '/')), std::string(2000, '\0'));
}

TEST(EncodeConnection, RoundTripsEveryStorableCharacter) {
  std::string all;
  for (int c = 0x21; c <= 0xFF; ++c) {
    if (c == 0x7F || c == 0x81 || c == 0x8D || c == 0x8E || c == 0x8F || c == 0x90 || c == 0x9D || c == 0x9E) {
      continue;
    }
    all += static_cast<char>(c);
  }
  const std::string texts[] = {
      "",
      "Driver=/usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so;Server=10.0.0.5;Database=burs;Uid=ogr;Pwd=Şifre{;}ğü",
      "DSN=OGRENCI",
      to_utf8(all.substr(0, all.size() / 2)),
      to_utf8(all.substr(all.size() / 2)),
  };
  for (const std::string& text : texts) {
    std::string value;
    ASSERT_TRUE(encode_connection(text, value).is_ok()) << text;
    EXPECT_LE(value.size(), kConnectionValueLimit);
    EXPECT_EQ(value.find_first_not_of("0123456789/"), std::string::npos) << value;
    EXPECT_EQ(decode_connection(value), text);
  }
}

TEST(EncodeConnection, RefusesWhatCannotBeStored) {
  const std::string secret = "Pwd=gizli";
  const struct {
    std::string text;
    const char* says;
  } cases[] = {
      {"Driver={PostgreSQL Unicode};" + secret, "Boşluk içeren"},
      {"Server=x;" + secret + "\t", "denetim karakteri"},
      {"Server=x;" + secret + "\n", "denetim karakteri"},
      {"Database=日本;" + secret, "Windows-1254"},
      {std::string(400, 'z') + secret, "çok uzun"},
  };
  for (const auto& c : cases) {
    std::string value = "left over";
    const Status st = encode_connection(c.text, value);
    EXPECT_FALSE(st.is_ok()) << c.text;
    EXPECT_NE(st.text().find(c.says), std::string::npos) << st.text();
    EXPECT_EQ(st.text().find(secret), std::string::npos) << "the text itself is never shown";
    EXPECT_TRUE(value.empty());
  }
}

}  // namespace
}  // namespace burs::database

namespace burs::database {
namespace {

// A setting found nowhere is said with the value and every file read for it.
TEST(MissingConnectionSetting, NamesTheValueAndTheFilesRead) {
  EXPECT_FALSE(connection_setting_exists("/nonexistent/registry.reg"));
  const std::string one = missing_connection_setting_text("/nonexistent/registry.reg");
  for (const char* part : {"bağlantı ayarı yok", "\"ipdc\"", "Software\\DORVA\\ORACLE\\", "/nonexistent/registry.reg"})
    EXPECT_NE(one.find(part), std::string::npos) << part << " in " << one;
  const std::string usual = missing_connection_setting_text("");
  EXPECT_NE(usual.find(user_registry_file()), std::string::npos) << usual;
  EXPECT_NE(usual.find(system_registry_file()), std::string::npos) << usual;
}

TEST(OneLine, ErrorTextsWithTabsAndBreaksShowOnOneLine) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"Veritabanına bağlanılamadı: [IM002][unixODBC]Data source name not found",
       "Veritabanına bağlanılamadı: [IM002][unixODBC]Data source name not found"},
      {"[08001] could not connect\n\tIs the server running?\r\n", "[08001] could not connect Is the server running?"},
      {"  a  \t\n  b  ", "a b"},
      {"\n\t ", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(one_line(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace burs::database
