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

// A database's error text on one tidy line: every run of blanks, tabs and
// line breaks becomes one blank; blanks at the ends go.
std::string one_line(std::string_view text);

}  // namespace burs::database
