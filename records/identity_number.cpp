#include "records/identity_number.h"

namespace burs {

namespace {

// The two check digits of the first nine digits `d`.
void check_digits(const int* d, int& tenth, int& eleventh) {
  const int odd = d[0] + d[2] + d[4] + d[6] + d[8];
  const int even = d[1] + d[3] + d[5] + d[7];
  tenth = ((odd * 7 - even) % 10 + 10) % 10;
  int sum = tenth;
  for (int i = 0; i < 9; ++i) sum += d[i];
  eleventh = sum % 10;
}

}  // namespace

bool valid_identity_number(std::string_view text) {
  if (text.size() != 11 || text[0] == '0') return false;
  int d[11];
  for (std::size_t i = 0; i < 11; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    d[i] = text[i] - '0';
  }
  int tenth = 0, eleventh = 0;
  check_digits(d, tenth, eleventh);
  return d[9] == tenth && d[10] == eleventh;
}

std::string identity_number_from(std::int64_t first9) {
  std::string s = std::to_string(first9);
  int d[9];
  for (int i = 0; i < 9; ++i) d[i] = s[static_cast<std::size_t>(i)] - '0';
  int tenth = 0, eleventh = 0;
  check_digits(d, tenth, eleventh);
  s += static_cast<char>('0' + tenth);
  s += static_cast<char>('0' + eleventh);
  return s;
}

}  // namespace burs
