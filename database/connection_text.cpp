#include "database/connection_text.h"

#include <algorithm>

#include "database/secret.h"
#include "records/fields.h"

namespace burs::database {

std::string ascii_upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

std::vector<std::pair<std::string, std::string>> connection_attributes(std::string_view conn) {
  std::vector<std::pair<std::string, std::string>> out;
  std::size_t i = 0;
  while (i < conn.size()) {
    const std::size_t eq = conn.find('=', i);
    const std::size_t semi = conn.find(';', i);
    if (eq == std::string_view::npos || (semi != std::string_view::npos && semi < eq)) {
      if (semi == std::string_view::npos) break;
      i = semi + 1;
      continue;
    }
    std::string key = ascii_upper(trim(conn.substr(i, eq - i)));
    std::string value;
    std::size_t j = eq + 1;
    while (j < conn.size() && conn[j] == ' ') ++j;
    if (j < conn.size() && conn[j] == '{') {
      ++j;
      while (j < conn.size()) {
        if (conn[j] == '}') {
          if (j + 1 < conn.size() && conn[j + 1] == '}') {
            value += '}';
            j += 2;
            continue;
          }
          ++j;
          break;
        }
        value += conn[j++];
      }
      const std::size_t next = conn.find(';', j);
      i = next == std::string_view::npos ? conn.size() : next + 1;
    } else {
      const std::size_t next = conn.find(';', j);
      const std::size_t end = next == std::string_view::npos ? conn.size() : next;
      value = std::string(trim(conn.substr(j, end - j)));
      i = end + 1;
    }
    out.emplace_back(std::move(key), std::move(value));
  }
  return out;
}

void wipe_attributes(std::vector<std::pair<std::string, std::string>>& attributes) {
  for (auto& [key, value] : attributes) wipe(value);
}

std::string connection_attribute(std::string_view conn, std::string_view key) {
  auto attributes = connection_attributes(conn);
  std::string found;
  for (const auto& [k, value] : attributes) {
    if (k == key) found = value;
  }
  wipe_attributes(attributes);
  return found;
}

void ConnectionSecrets::remember(std::string_view connection) {
  forget();
  secrets_.reserve(4);
  secrets_.emplace_back(connection);
  auto attributes = connection_attributes(connection);
  for (const auto& [key, value] : attributes) {
    if ((key == "PWD" || key == "PASSWORD") && value.size() >= 3) secrets_.push_back(value);
  }
  wipe_attributes(attributes);
  // The longest first: a password inside the connection text goes with it.
  std::sort(secrets_.begin(), secrets_.end(), [](const auto& a, const auto& b) { return a.size() > b.size(); });
}

void ConnectionSecrets::forget() {
  for (std::string& s : secrets_) wipe(s);
  secrets_.clear();
}

void ConnectionSecrets::redact(std::string& text) const {
  for (const std::string& s : secrets_) {
    if (s.empty()) continue;
    for (std::size_t at = text.find(s); at != std::string::npos; at = text.find(s, at + 3))
      text.replace(at, s.size(), "***");
  }
}

}  // namespace burs::database
