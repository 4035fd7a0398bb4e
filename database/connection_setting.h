#pragma once

// The database connection setting: the registry value "ipdc" of
// "Software\DORVA\ORACLE\" under HKEY_LOCAL_MACHINE holds the connection text
// of the applicant table in an encoded form, groups of digits separated by
// "/", each group one character. The connection text is never shown, logged
// or written anywhere but the database client's connect call, and no error
// text here contains it.

#include <string>
#include <string_view>

#include "records/status.h"

namespace burs::database {

// Longest stored value that is read, and longest connection text.
inline constexpr std::size_t kConnectionValueLimit = 2000;
inline constexpr std::size_t kConnectionTextLimit = 2000;

// Decodes a stored value into the connection text. Both are UTF-8; each
// character of the value counts as one, and each decoded character is the
// Windows-1254 character of its code. The result may end in one blank.
std::string decode_connection(std::string_view value);

// The inverse: a value that decode_connection turns back into `text`
// exactly. Refuses a text with blanks (decoding drops them), with characters
// that are not Windows-1254 or are control characters, and a text whose
// value would not fit in the part of the value that is read. On failure
// `value` is left empty.
Status encode_connection(std::string_view text, std::string& value);

// Reads the registry value (from `registry_file` alone when it is not empty,
// else from the usual places) and decodes it. Never fails: a missing value
// gives the empty text. Trailing blanks are removed.
std::string read_connection_setting(const std::string& registry_file);

// Whether a connection value is stored where read_connection_setting looks.
bool connection_setting_exists(const std::string& registry_file);

// The registry file the connection value is read from; empty when it is
// found nowhere.
std::string connection_setting_file(const std::string& registry_file);

// Each file where the connection value is looked for that exists but was
// not read, with why, as sentences (" Kayıt dosyası okunamıyor: izin yok
// (Permission denied) : FILE."); empty when there is none.
std::string unread_setting_files_text(const std::string& registry_file);

// The message for a connection setting found nowhere, the same in both
// programs: which value is missing, the files it was looked for in, and
// each of them that exists but was not read, with why (it cannot be read,
// or another account could have changed it).
std::string missing_connection_setting_text(const std::string& registry_file);

// The results server's setting, beside "ipdc" under the same key: the value
// "sonucdc", encoded as "ipdc" is, holds the server's connection text (an
// account of its own), and the value "sonuckume" of the same registry file
// the name of the result set on that server. The name is no secret and is
// kept in clear, so that choosing another set needs no password; it is never
// part of the text given to the driver. Both are read from the file that
// holds "sonucdc" (a "sonuckume" of another file is not read), so that a
// connection and a set's name never come from two different files. The
// connection text is wiped with the object.
struct ResultsSetting {
  std::string connection;  // decoded, trailing blanks removed; empty when found nowhere
  std::string result_set;  // blanks at the ends removed; empty when not given
  std::string file;        // the registry file both were read from; empty when found nowhere

  ResultsSetting() = default;
  ResultsSetting(ResultsSetting&& other) noexcept;
  ResultsSetting& operator=(ResultsSetting&& other) noexcept;
  ResultsSetting(const ResultsSetting&) = delete;
  ResultsSetting& operator=(const ResultsSetting&) = delete;
  ~ResultsSetting();
};

// Reads the results server's setting from where read_connection_setting
// reads "ipdc" (with the same checks on the files). Never fails: a missing
// value gives an empty connection text.
ResultsSetting read_results_setting(const std::string& registry_file);

// Whether a "sonucdc" value is stored where read_results_setting looks.
bool results_setting_exists(const std::string& registry_file);

// The message for a results server's setting found nowhere, as
// missing_connection_setting_text says it for "ipdc".
std::string missing_results_setting_text(const std::string& registry_file);

// The results server's connection text as the driver is given it, asking
// for an encrypted connection where the server offers one, which neither
// PostgreSQL's nor MariaDB's driver does unless asked: a text that names
// PostgreSQL's driver (Driver=...psqlodbc... or a driver name with
// "postgres" in it) and no SSLMode gets ";SSLMode=prefer", one that names
// MariaDB's (maodbc, mariadb) and no FORCETLS gets ";FORCETLS=1"; both fall
// back to an unencrypted connection where the server offers none. A text
// that names a data source (DSN), whose own settings then stand, or another
// driver is given as it is. The caller wipes the result.
std::string results_connection_text(std::string_view text);

// A database's error text on one tidy line: every run of blanks, tabs and
// line breaks becomes one blank; blanks at the ends go.
std::string one_line(std::string_view text);

}  // namespace burs::database
