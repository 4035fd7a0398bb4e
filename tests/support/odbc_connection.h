#pragma once

// Statements sent straight through ODBC for the tests, beside the program's
// own access: each row of an answer as texts, "?" bound to texts (NULL where
// a parameter holds none). Throws with the driver's text when a step fails.

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "database/odbc_connection.h"
#include "database/utf16.h"

namespace burs::test {

class OdbcConnection {
 public:
  using Params = std::vector<std::optional<std::string>>;

  explicit OdbcConnection(const std::string& conn) {
    if (const Status st = conn_.connect(conn); !st)
      throw std::runtime_error("test database: cannot connect: " + st.text());
  }
  OdbcConnection(const OdbcConnection&) = delete;
  OdbcConnection& operator=(const OdbcConnection&) = delete;

  std::vector<std::vector<std::string>> rows(const std::string& sql, const Params& params = {}) {
    database::OdbcStatement st(conn_);
    run(st, sql, params);
    std::vector<std::vector<std::string>> out;
    for (auto& row : st.text_rows(2047)) {
      std::vector<std::string> texts;
      for (auto& value : row) texts.push_back(value.value_or(""));
      out.push_back(std::move(texts));
    }
    return out;
  }

  std::vector<std::vector<std::string>> rows(const std::string& sql, const std::vector<std::string>& params) {
    return rows(sql, Params(params.begin(), params.end()));
  }

  void exec(const std::string& sql, const Params& params = {}) {
    database::OdbcStatement st(conn_);
    run(st, sql, params);
  }

  // The first column of the first row, "" when there is none.
  std::string scalar(const std::string& sql, const Params& params = {}) {
    const auto r = rows(sql, params);
    return r.empty() || r[0].empty() ? std::string() : r[0][0];
  }

 private:
  void run(database::OdbcStatement& st, const std::string& sql, const Params& params) {
    std::vector<std::optional<std::u16string>> values;
    for (const auto& p : params) values.push_back(p ? std::optional(database::utf8_to_utf16(*p)) : std::nullopt);
    Status s = st.allocate();
    if (s) s = st.prepare(sql, "");
    if (s) s = st.bind_texts(values, true, "");
    if (s) s = st.execute("");
    if (!s) throw std::runtime_error("test database: " + s.text() + " in: " + sql.substr(0, 200));
  }

  database::OdbcConnection conn_;
};

// The statement's "?" count, so that a plan can be asked for with every
// parameter bound.
inline std::size_t parameter_count(std::string_view sql) {
  return static_cast<std::size_t>(std::count(sql.begin(), sql.end(), '?'));
}

}  // namespace burs::test
