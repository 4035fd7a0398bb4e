#include "store/file_entry.h"

#include <algorithm>
#include <ctime>
#include <limits>

#include "records/calendar.h"
#include "records/cp1254.h"

namespace burs::store {

void fill_file_entry(FIL& e, std::string_view utf8_name, const struct stat& st) {
  e.clear();
  e.NAME = from_utf8(utf8_name);
  const std::time_t t = st.st_mtime;
  std::tm tm{};
  if (::localtime_r(&t, &tm)) {
    e.DATE = day_number(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
    e.TIME = tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec;
  }
  const bool directory = S_ISDIR(st.st_mode);
  const auto size = directory ? 0 : static_cast<std::uintmax_t>(std::max<off_t>(st.st_size, 0));
  e.SIZE = static_cast<std::int32_t>(std::min<std::uintmax_t>(size, std::numeric_limits<std::int32_t>::max()));
  if (directory) {
    e.ATTRIB = kAttribDirectory;
  } else {
    e.ATTRIB = static_cast<std::uint8_t>(kAttribArchive | ((st.st_mode & S_IWUSR) ? 0 : kAttribReadOnly));
  }
}

}  // namespace burs::store
