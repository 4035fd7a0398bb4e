#include "database/connection_setting.h"

#include <algorithm>

#include "database/connection_text.h"
#include "database/registry.h"
#include "database/secret.h"
#include "records/cp1254.h"
#include "records/fields.h"

namespace burs::database {
namespace {

// Above this the decoded code is 0; kept as the saturation point of the sum.
constexpr long kLargestCode = 32767;

// One group, without its blanks dropped yet: the Windows-1254 code it stands for.
unsigned char decode_group(std::string_view g) {
  g = rtrim(g);
  const std::size_t m = g.size();
  if (m == 0) return 0;
  const char flag = g[m - 1];
  const std::string_view digits = m > 2 ? g.substr(0, m - 2) : std::string_view();
  long v = 0;
  long weight = 1;
  bool weight_large = false;  // the weight alone exceeds any code
  for (std::size_t i = digits.size(); i-- > 0;) {
    const char c = digits[i];
    const long d = (c >= '0' && c <= '9') ? c - '0' : 0;
    if (d != 0) {
      if (weight_large) {
        v = kLargestCode + 1;
      } else {
        v = std::min(v + d * weight, kLargestCode + 1);
      }
    }
    if (!weight_large) {
      weight *= 2;
      weight_large = weight > kLargestCode;
    }
  }
  if (flag == '1') v = std::min(2 * v + 1, kLargestCode + 1);
  if (v > kLargestCode) return 0;
  return static_cast<unsigned char>(v % 256);
}

// Digits of `d` with the weights 1, 2, 4, ... from the last one, each digit
// up to 9, as few as can hold it.
std::string weighted_digits(unsigned d) {
  if (d == 0) return {};
  int len = 1;
  while (9u * ((1u << len) - 1) < d) ++len;
  std::string out;
  for (int k = len - 1; k >= 0; --k) {
    const unsigned w = 1u << k;
    const unsigned digit = std::min(9u, d / w);
    out += static_cast<char>('0' + digit);
    d -= digit * w;
  }
  return out;
}

std::string encode_group(unsigned char c) {
  const bool odd = (c % 2) == 1;
  const unsigned d = odd ? (c - 1u) / 2 : c;
  if (d == 0) return odd ? "1" : "";
  return weighted_digits(d) + "0" + (odd ? "1" : "0");
}

// The connection text of a stored value; the value is wiped.
std::string decoded_setting(std::string& value) {
  std::string text = decode_connection(value);
  wipe(value);
  if (!text.empty()) keep_out_of_core_images();
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// "<what>: ... the value `name` was not found (looked in: FILES)." with each
// file that exists but was not read, and where the settings are described.
std::string missing_text(std::string_view what, const std::string& registry_file, std::string_view name) {
  const std::string files =
      registry_file.empty() ? user_registry_file() + " ya da " + system_registry_file() : registry_file;
  std::string text = std::string(what) + ": HKEY_LOCAL_MACHINE\\" + std::string(kConnectionKey) + " anahtarının \"" +
                     std::string(name) + "\" değeri bulunamadı (aranan: " + files + ").";
  for (const Status& s : find_registry_value(registry_file, kConnectionKey, name).passed_over)
    text += ' ' + with_file(s) + '.';
  return text + " Ayarın nasıl yazılacağı /usr/share/doc/burs/SETTINGS.md dosyasında anlatılır.";
}

}  // namespace

std::string decode_connection(std::string_view value) {
  std::string bytes = from_utf8(value);
  std::string result;
  std::string group;
  // Every step's text is a form of the secret: wiped on the way out.
  struct Wiper {
    std::string &a, &b, &c;
    ~Wiper() {
      wipe(a);
      wipe(b);
      wipe(c);
    }
  } wiper{bytes, result, group};
  std::string_view v(bytes);
  v = rtrim(v.substr(0, std::min(v.size(), kConnectionValueLimit)));
  const std::size_t n = v.size();
  if (n == 0) return {};
  result.reserve(std::min(n, kConnectionTextLimit));
  auto append = [&result](unsigned char c) {
    while (!result.empty() && result.back() == ' ') result.pop_back();
    if (result.size() < kConnectionTextLimit) result += static_cast<char>(c);
  };
  group.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const char c = v[i];
    if (c == '/') {
      append(decode_group(group));
      group.clear();
    } else {
      while (!group.empty() && group.back() == ' ') group.pop_back();
      group += c;
    }
    if (i == n - 1) append(decode_group(group));
  }
  return to_utf8(result);
}

Status encode_connection(std::string_view text, std::string& value) {
  value.clear();
  const std::string bytes = from_utf8(text);
  std::size_t at = 0;  // position in `text`
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    const std::string back = to_utf8(bytes.substr(i, 1));
    if (text.substr(at, back.size()) != back) {
      return Status::error(Code::Io, "Bağlantı metninin " + std::to_string(i + 1) +
                                         ". karakteri Windows-1254 ile yazılamıyor; bu karakter saklanamaz.");
    }
    at += back.size();
    if (c == ' ') {
      return Status::error(Code::Io,
                           "Boşluk içeren bir bağlantı metni saklanamaz: kodlama boşlukları atar. Adında boşluk "
                           "olan bir ODBC sürücüsünü adıyla değil kütüphanesinin yoluyla "
                           "(Driver=/.../sürücü.so) ya da bir veri kaynağı adıyla (DSN=...) belirtin.");
    }
    if (c < 0x20 || c == 0x7F) {
      return Status::error(Code::Io, "Bağlantı metninin " + std::to_string(i + 1) +
                                         ". karakteri bir denetim karakteri; bağlantı metninde olamaz.");
    }
  }
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i > 0) out += '/';
    out += encode_group(static_cast<unsigned char>(bytes[i]));
  }
  if (out.size() > kConnectionValueLimit) {
    return Status::error(Code::Io, "Bağlantı metni çok uzun: kodlanmış hali " + std::to_string(kConnectionValueLimit) +
                                       " karakteri aşıyor.");
  }
  value = std::move(out);
  return Status::ok();
}

std::string read_connection_setting(const std::string& registry_file) {
  std::string value = read_registry_value(registry_file, kConnectionKey, kConnectionValueName);
  return decoded_setting(value);
}

ResultsSetting::ResultsSetting(ResultsSetting&& other) noexcept
    : connection(std::move(other.connection)), result_set(std::move(other.result_set)), file(std::move(other.file)) {
  wipe(other.connection);
}

ResultsSetting& ResultsSetting::operator=(ResultsSetting&& other) noexcept {
  if (this != &other) {
    wipe(connection);
    connection = std::move(other.connection);
    result_set = std::move(other.result_set);
    file = std::move(other.file);
    wipe(other.connection);
  }
  return *this;
}

ResultsSetting::~ResultsSetting() { wipe(connection); }

ResultsSetting read_results_setting(const std::string& registry_file) {
  ResultsSetting setting;
  RegistryValue found = find_registry_value(registry_file, kConnectionKey, kResultsValueName);
  setting.connection = decoded_setting(found.text);
  if (found.file.empty()) return setting;
  setting.file = found.file;
  if (auto name = read_reg_file_value(found.file, kConnectionKey, kResultSetValueName))
    setting.result_set = std::string(trim(*name));
  return setting;
}

std::string results_connection_text(std::string_view text) {
  // Room for the attribute first, so that no shorter copy is left behind.
  std::string out;
  out.reserve(text.size() + 16);
  out.assign(text);
  auto attributes = connection_attributes(text);
  bool dsn = false, postgres = false, maria = false, sslmode = false, forcetls = false;
  for (const auto& [key, value] : attributes) {
    if (key == "DSN" || key == "FILEDSN") dsn = true;
    if (key == "SSLMODE") sslmode = true;
    if (key == "FORCETLS") forcetls = true;
    if (key == "DRIVER") {
      std::string driver = ascii_upper(value);
      postgres = driver.find("PSQLODBC") != std::string::npos || driver.find("POSTGRES") != std::string::npos;
      maria = driver.find("MAODBC") != std::string::npos || driver.find("MARIADB") != std::string::npos;
      wipe(driver);
    }
  }
  wipe_attributes(attributes);
  if (dsn) return out;
  const char* ask = postgres && !sslmode ? "SSLMode=prefer" : maria && !forcetls ? "FORCETLS=1" : nullptr;
  if (!ask) return out;
  if (!out.empty() && out.back() != ';') out += ';';
  out += ask;
  return out;
}

bool results_setting_exists(const std::string& registry_file) {
  return !find_registry_value(registry_file, kConnectionKey, kResultsValueName).file.empty();
}

std::string missing_results_setting_text(const std::string& registry_file) {
  return missing_text("Sonuç sunucusunun bağlantı ayarı yok", registry_file, kResultsValueName);
}

bool connection_setting_exists(const std::string& registry_file) {
  return !find_registry_value(registry_file, kConnectionKey, kConnectionValueName).file.empty();
}

std::string connection_setting_file(const std::string& registry_file) {
  return find_registry_value(registry_file, kConnectionKey, kConnectionValueName).file;
}

std::string unread_setting_files_text(const std::string& registry_file) {
  std::string text;
  for (const Status& s : find_registry_value(registry_file, kConnectionKey, kConnectionValueName).passed_over)
    text += ' ' + with_file(s) + '.';
  return text;
}

std::string missing_connection_setting_text(const std::string& registry_file) {
  return missing_text("Veritabanı bağlantı ayarı yok", registry_file, kConnectionValueName);
}

std::string one_line(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool gap = false;  // blanks or breaks seen since the last character written
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f') {
      gap = true;
      continue;
    }
    if (gap && !out.empty()) out += ' ';
    gap = false;
    out += c;
  }
  return out;
}

}  // namespace burs::database
