/*
 * Writes a moment as local time text, splitting strftime's numeric offset two characters before
 * its end to put a colon in.
 */
#include "store/environment.h"

#include <ctime>
#include <string>

namespace burs::store {

std::string local_time_text(std::time_t t) {
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[40];
  const std::size_t n = std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S%z", &tm);
  if (n < 5) return std::string(buf, n);
  // +0300 -> +03:00
  std::string s(buf, n - 2);
  s += ':';
  s.append(buf + n - 2, 2);
  return s;
}

}  // namespace burs::store
