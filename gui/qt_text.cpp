#include "gui/qt_text.h"

#include <string>

#include "records/cp1254.h"

namespace burs::qt {

QString to_qstring(std::string_view utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

QString cp1254_to_qstring(std::string_view cp1254) { return to_qstring(to_utf8(cp1254)); }

}  // namespace burs::qt
