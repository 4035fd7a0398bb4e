#pragma once

// Statements sent straight through ODBC for the tests, beside the program's
// own access: each row of an answer as texts, "?" bound to texts (NULL where
// a parameter holds none). Throws with the driver's text when a step fails.

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "database/utf16.h"

namespace burs::test {

class OdbcConnection {
 public:
  using Params = std::vector<std::optional<std::string>>;

  explicit OdbcConnection(const std::string& conn) {
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env_);
    SQLSetEnvAttr(env_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLAllocHandle(SQL_HANDLE_DBC, env_, &dbc_);
    std::u16string c = database::utf8_to_utf16(conn);
    if (!ok(SQLDriverConnectW(dbc_, nullptr, reinterpret_cast<SQLWCHAR*>(c.data()), SQL_NTS, nullptr, 0, nullptr,
                              SQL_DRIVER_NOPROMPT))) {
      const std::string why = diag(SQL_HANDLE_DBC, dbc_);
      free_handles();
      throw std::runtime_error("test database: cannot connect: " + why);
    }
  }
  ~OdbcConnection() {
    SQLDisconnect(dbc_);
    free_handles();
  }
  OdbcConnection(const OdbcConnection&) = delete;
  OdbcConnection& operator=(const OdbcConnection&) = delete;

  std::vector<std::vector<std::string>> rows(const std::string& sql, const Params& params = {}) {
    SQLHSTMT st = run(sql, params);
    std::vector<std::vector<std::string>> out;
    SQLSMALLINT count = 0;
    SQLNumResultCols(st, &count);
    while (count > 0 && ok(SQLFetch(st))) {
      std::vector<std::string> row;
      for (SQLUSMALLINT i = 1; i <= static_cast<SQLUSMALLINT>(count); ++i) {
        std::u16string buf(2048, u'\0');
        SQLLEN ind = 0;
        if (!ok(SQLGetData(st, i, SQL_C_WCHAR, buf.data(), static_cast<SQLLEN>(buf.size() * 2), &ind)) || ind < 0) {
          ind = 0;
        }
        buf.resize(std::min<std::size_t>(static_cast<std::size_t>(ind) / 2, buf.size() - 1));
        row.push_back(database::utf16_to_utf8(buf));
      }
      out.push_back(std::move(row));
    }
    SQLFreeHandle(SQL_HANDLE_STMT, st);
    return out;
  }

  std::vector<std::vector<std::string>> rows(const std::string& sql, const std::vector<std::string>& params) {
    return rows(sql, Params(params.begin(), params.end()));
  }

  void exec(const std::string& sql, const Params& params = {}) {
    SQLHSTMT st = run(sql, params);
    SQLFreeHandle(SQL_HANDLE_STMT, st);
  }

  // The first column of the first row, "" when there is none.
  std::string scalar(const std::string& sql, const Params& params = {}) {
    const auto r = rows(sql, params);
    return r.empty() || r[0].empty() ? std::string() : r[0][0];
  }

 private:
  static bool ok(SQLRETURN rc) { return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO; }

  SQLHSTMT run(const std::string& sql, const Params& params) {
    SQLHSTMT st = nullptr;
    SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &st);
    std::u16string text = database::utf8_to_utf16(sql);
    std::vector<std::u16string> values(params.size());
    std::vector<SQLLEN> lens(params.size());
    SQLRETURN rc = SQLPrepareW(st, reinterpret_cast<SQLWCHAR*>(text.data()), SQL_NTS);
    for (std::size_t i = 0; ok(rc) && i < params.size(); ++i) {
      values[i] = params[i] ? database::utf8_to_utf16(*params[i]) : std::u16string();
      lens[i] = params[i] ? static_cast<SQLLEN>(values[i].size() * 2) : SQL_NULL_DATA;
      rc = SQLBindParameter(st, static_cast<SQLUSMALLINT>(i + 1), SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR,
                            std::max<SQLULEN>(1, values[i].size()), 0, values[i].data(),
                            static_cast<SQLLEN>(values[i].size() * 2), &lens[i]);
    }
    if (ok(rc)) rc = SQLExecute(st);
    if (!ok(rc) && rc != SQL_NO_DATA) {
      const std::string why = diag(SQL_HANDLE_STMT, st);
      SQLFreeHandle(SQL_HANDLE_STMT, st);
      throw std::runtime_error("test database: " + why + " in: " + sql.substr(0, 200));
    }
    return st;
  }

  static std::string diag(SQLSMALLINT type, SQLHANDLE h) {
    std::u16string msg(1024, u'\0');
    SQLWCHAR state[6] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT len = 0;
    if (!ok(SQLGetDiagRecW(type, h, 1, state, &native, reinterpret_cast<SQLWCHAR*>(msg.data()), 1024, &len))) {
      return "(no diagnostic)";
    }
    msg.resize(static_cast<std::size_t>(std::clamp<SQLSMALLINT>(len, 0, 1023)));
    return database::utf16_to_utf8(msg);
  }

  void free_handles() {
    if (dbc_) SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
    if (env_) SQLFreeHandle(SQL_HANDLE_ENV, env_);
    dbc_ = nullptr;
    env_ = nullptr;
  }

  SQLHENV env_ = nullptr;
  SQLHDBC dbc_ = nullptr;
};

// The statement's "?" count, so that a plan can be asked for with every
// parameter bound.
inline std::size_t parameter_count(std::string_view sql) {
  return static_cast<std::size_t>(std::count(sql.begin(), sql.end(), '?'));
}

}  // namespace burs::test
