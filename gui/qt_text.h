#pragma once

// Texts of the program as QStrings.

#include <QString>
#include <string_view>

namespace burs::qt {

// A UTF-8 text of the ui interfaces.
QString to_qstring(std::string_view utf8);
// A record's Windows-1254 text.
QString cp1254_to_qstring(std::string_view cp1254);

}  // namespace burs::qt
