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

}  // namespace burs::database
