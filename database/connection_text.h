#pragma once

// The connection text as the ODBC table reads it: its KEY=value attributes,
// and the texts that must never show in an error text (the whole connection
// text and its password), kept while connecting only.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace burs::database {

// The attributes of an ODBC connection string: KEY=value pairs separated by
// ';', a value in braces may hold ';' ("}}" stands for one '}'). Keys in
// upper case.
std::vector<std::pair<std::string, std::string>> connection_attributes(std::string_view conn);
// Wipes the values of attributes read from a connection text.
void wipe_attributes(std::vector<std::pair<std::string, std::string>>& attributes);
// The value of attribute `key` (upper case), or empty.
std::string connection_attribute(std::string_view conn, std::string_view key);

std::string ascii_upper(std::string_view s);

// The connection text and its password, taken out of the texts shown while
// a connection is made; wiped when forgotten.
class ConnectionSecrets {
 public:
  ~ConnectionSecrets() { forget(); }
  void remember(std::string_view connection);
  void forget();
  // `text` with every secret replaced by "***".
  void redact(std::string& text) const;

 private:
  std::vector<std::string> secrets_;
};

}  // namespace burs::database
