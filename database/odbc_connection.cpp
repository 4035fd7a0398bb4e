/*
 * Wraps ODBC handles in a connection and a statement, and turns ODBC return codes into Status
 * values that carry the driver's messages. A connection must be open before a statement is
 * allocated on it; the statement then runs SQL directly, or is prepared, bound and executed. Rows
 * are read through bound columns with fetch, or as UTF-8 texts with fetch_texts and text_rows. SQL
 * and values cross to the driver as UTF-16. The connection's diagnostics builds the error texts
 * for both classes, so secrets are redacted in one place.
 */
#include "database/odbc_connection.h"

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <algorithm>
#include <type_traits>

#include "database/connection_setting.h"
#include "database/driver_hints.h"
#include "database/secret.h"
#include "database/utf16.h"

namespace burs::database {
namespace {

// Lets wide() and the diagnostics cast between the two pointer types without converting the text.
static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "ODBC wide characters are UTF-16 code units");
// bind_column hands its long* straight to ODBC as SQLLEN*, and the handles travel as void*.
static_assert(std::is_same_v<SQLLEN, long> && std::is_same_v<SQLHANDLE, void*>, "the header's types are ODBC's");

// SQL_SUCCESS_WITH_INFO is success with a warning, such as a truncated value. SQL_NO_DATA is not
// counted, so callers that accept it test for it themselves.
bool odbc_succeeded(SQLRETURN rc) { return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO; }

SQLWCHAR* wide(std::u16string& s) { return reinterpret_cast<SQLWCHAR*>(s.data()); }

}  // namespace

// Any earlier connection is dropped first. Every failure releases the handles made so far, so a
// later connect starts afresh.
Status OdbcConnection::connect(std::string_view text) {
  disconnect();
  // The order is ODBC's: the version must be set on the environment before a connection handle can
  // be allocated from it.
  if (!odbc_succeeded(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env_)) ||
      !odbc_succeeded(SQLSetEnvAttr(env_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0)) ||
      !odbc_succeeded(SQLAllocHandle(SQL_HANDLE_DBC, env_, &dbc_))) {
    release();
    return Status::error(Code::Io, "Veritabanına bağlanılamadı: ODBC ortamı kurulamadı");
  }
  // Login timeout in seconds, set before connecting because it governs the connect itself. Its
  // result is not checked: a driver without it can still connect.
  SQLSetConnectAttrW(dbc_, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(30), 0);
  // Passed as a NUL-terminated text, as the database client takes it.
  std::u16string conn = utf8_to_utf16(text.substr(0, std::min(text.find('\0'), text.size())));
  const SQLRETURN rc = SQLDriverConnectW(dbc_, nullptr, wide(conn), SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
  // The converted copy holds the whole connection text, password included, so it is overwritten on
  // success and failure alike.
  wipe(conn);
  if (!odbc_succeeded(rc)) {
    // Read before release(), since the messages live in the connection handle and go with it.
    const std::string why = diagnostics(SQL_HANDLE_DBC, dbc_);
    release();
    return Status::error(Code::Io, "Veritabanına bağlanılamadı: " + why);
  }
  connected_ = true;
  return Status::ok();
}

void OdbcConnection::disconnect() { release(); }

// Works from any half-built state and may be repeated, as the handles are nulled. ODBC wants this
// order: disconnect, free the connection, then its environment.
void OdbcConnection::release() {
  if (dbc_) {
    if (connected_) SQLDisconnect(dbc_);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
  }
  if (env_) SQLFreeHandle(SQL_HANDLE_ENV, env_);
  dbc_ = nullptr;
  env_ = nullptr;
  connected_ = false;
}

// ODBC has no call to begin a transaction: turning autocommit off does it, which is why the error
// for "off" speaks of starting one.
Status OdbcConnection::set_autocommit(bool on) {
  if (!dbc_) return Status::error(Code::NotOpen, "Veritabanı bağlantısı açık değil");
  const auto value = on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF;
  if (!odbc_succeeded(SQLSetConnectAttrW(dbc_, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(value), 0))) {
    return Status::error(Code::Io, std::string(on ? "İşlem kapatılamadı: " : "İşlem başlatılamadı: ") +
                                       diagnostics(SQL_HANDLE_DBC, dbc_));
  }
  return Status::ok();
}

Status OdbcConnection::end_transaction(bool commit) {
  const SQLSMALLINT how = commit ? SQL_COMMIT : SQL_ROLLBACK;
  if (!dbc_) return Status::error(Code::NotOpen, "Veritabanı bağlantısı açık değil");
  if (!odbc_succeeded(SQLEndTran(SQL_HANDLE_DBC, dbc_, how))) {
    return Status::error(Code::Io,
                         std::string(how == SQL_COMMIT ? "İşlem veritabanına yazılamadı: " : "İşlem geri alınamadı: ") +
                             diagnostics(SQL_HANDLE_DBC, dbc_));
  }
  // Only after the commit or rollback has succeeded: switching autocommit on commits whatever is
  // still open, so doing it first would defeat a rollback.
  return set_autocommit(true);
}

std::string OdbcConnection::dbms_name() const { return info(SQL_DBMS_NAME); }
std::string OdbcConnection::driver_name() const { return info(SQL_DRIVER_NAME); }
std::string OdbcConnection::diagnostics() const { return diagnostics(SQL_HANDLE_DBC, dbc_); }
std::string OdbcStatement::diagnostics() const { return connection_->diagnostics(SQL_HANDLE_STMT, stmt_); }

std::string OdbcConnection::info(unsigned short what) const {
  if (!dbc_) return {};
  std::u16string name(128, u'\0');
  SQLSMALLINT len = 0;
  // SQLGetInfoW counts in bytes, both for the room given and the length returned: "SQLite" comes
  // back as 12, halved to 6 code units.
  if (!odbc_succeeded(SQLGetInfoW(dbc_, what, wide(name), static_cast<SQLSMALLINT>(name.size() * 2), &len))) return {};
  name.resize(std::min<std::size_t>(static_cast<std::size_t>(std::max<SQLSMALLINT>(len, 0)) / 2, 127));
  return utf16_to_utf8(name);
}

std::string OdbcConnection::diagnostics(short type, void* handle) const {
  std::string out;
  // Reads at most ten records, numbered from 1; a null handle skips the loop and gets the fallback
  // text.
  for (SQLSMALLINT i = 1; handle && i <= 10; ++i) {
    SQLWCHAR state[6] = {};
    SQLINTEGER native = 0;
    std::u16string message(1024, u'\0');
    SQLSMALLINT len = 0;
    const SQLRETURN rc =
        SQLGetDiagRecW(type, handle, i, state, &native, wide(message), static_cast<SQLSMALLINT>(message.size()), &len);
    if (!odbc_succeeded(rc)) break;
    // Here lengths are in characters, not bytes. A cut message reports its full length, so the
    // size is capped at the 1023 units that fit before the NUL.
    message.resize(std::min<std::size_t>(static_cast<std::size_t>(std::max<SQLSMALLINT>(len, 0)), 1023));
    std::string text = utf16_to_utf8(message);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
    if (!out.empty()) out += "; ";
    out += '[' + utf16_to_utf8(std::u16string(reinterpret_cast<const char16_t*>(state), 5)) + "] " + text;
  }
  if (out.empty()) out = "veritabanı bir açıklama vermedi";
  if (const std::string hint = driver_hint(out); !hint.empty()) out += " " + hint;
  // Done after the records are joined and the hint added, so that the whole text is covered.
  if (secrets_) secrets_->redact(out);
  // Drivers break their texts into lines and indent them: shown on one.
  return one_line(out);
}

Status OdbcStatement::allocate() {
  free();
  if (!connection_->is_open()) return Status::error(Code::NotOpen, "Veritabanı bağlantısı açık değil");
  if (!odbc_succeeded(SQLAllocHandle(SQL_HANDLE_STMT, connection_->handle(), &stmt_))) {
    stmt_ = nullptr;
    // No statement handle exists yet, so the reason is asked of the connection.
    return Status::error(
        Code::Io, "SQL komutu hazırlanamadı: " + connection_->diagnostics(SQL_HANDLE_DBC, connection_->handle()));
  }
  return Status::ok();
}

void OdbcStatement::free() {
  if (stmt_) {
    SQLFreeStmt(stmt_, SQL_CLOSE);
    SQLFreeHandle(SQL_HANDLE_STMT, stmt_);
  }
  stmt_ = nullptr;
  // Cleared only once the handle is gone, because the driver keeps pointers into both vectors.
  params_.clear();
  param_lens_.clear();
}

Status OdbcStatement::failed(std::string_view what) const {
  return Status::error(Code::Io, std::string(what) + diagnostics());
}

Status OdbcStatement::execute_direct(std::string_view sql, std::string_view what) {
  std::u16string text = utf8_to_utf16(sql);
  const SQLRETURN rc = SQLExecDirectW(stmt_, wide(text), SQL_NTS);
  // SQL_NO_DATA is no failure here: ODBC 3 returns it for an update or delete that matched no row.
  if (!odbc_succeeded(rc) && rc != SQL_NO_DATA) return failed(what);
  return Status::ok();
}

Status OdbcStatement::prepare(std::string_view sql, std::string_view what) {
  std::u16string text = utf8_to_utf16(sql);
  if (!odbc_succeeded(SQLPrepareW(stmt_, wide(text), SQL_NTS))) return failed(what);
  return Status::ok();
}

// The values are copied into the statement, because the driver reads them at execute, not here.
// They must stay in place until then; the next bind_texts or free() replaces them.
Status OdbcStatement::bind_texts(const std::vector<std::optional<std::u16string>>& values, bool national,
                                 std::string_view what) {
  // Sized once: the driver keeps the places of the values and their lengths.
  params_.assign(values.size(), std::u16string());
  param_lens_.assign(values.size(), 0);
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (values[i]) params_[i] = *values[i];
    const SQLLEN bytes = static_cast<SQLLEN>(params_[i].size() * sizeof(SQLWCHAR));
    param_lens_[i] = values[i] ? bytes : SQL_NULL_DATA;
    // In characters, while the lengths are in bytes: "123" gives 3 and 6. An empty or NULL value
    // still declares 1, as a size of zero is refused by some drivers.
    const SQLULEN column_size = std::max<SQLULEN>(1, params_[i].size());
    if (!odbc_succeeded(SQLBindParameter(stmt_, static_cast<SQLUSMALLINT>(i + 1), SQL_PARAM_INPUT, SQL_C_WCHAR,
                                         national ? SQL_WVARCHAR : SQL_VARCHAR, column_size, 0, wide(params_[i]), bytes,
                                         &param_lens_[i]))) {
      return failed(what);
    }
  }
  return Status::ok();
}

Status OdbcStatement::execute(std::string_view what) {
  const SQLRETURN rc = SQLExecute(stmt_);
  if (!odbc_succeeded(rc) && rc != SQL_NO_DATA) return failed(what);
  return Status::ok();
}

long long OdbcStatement::rows_changed() const {
  SQLLEN n = -1;
  if (!odbc_succeeded(SQLRowCount(stmt_, &n))) return -1;
  return n;
}

void OdbcStatement::close_cursor() {
  // Drops the unread rows but keeps the prepared text and bindings, so the statement can be
  // executed again.
  if (stmt_) SQLFreeStmt(stmt_, SQL_CLOSE);
}

// 0 means the statement gave no result set, -1 that the count could not be read.
int OdbcStatement::column_count() const {
  SQLSMALLINT count = 0;
  if (!odbc_succeeded(SQLNumResultCols(stmt_, &count))) return -1;
  return count;
}

// Only the addresses are registered: every later fetch writes through them, so the caller must
// keep both places alive and unmoved. The size is in bytes.
Status OdbcStatement::bind_column(int column, BindAs as, void* at, long size, long* indicator, std::string_view what) {
  const SQLSMALLINT c_type = as == BindAs::WideText     ? SQL_C_WCHAR
                             : as == BindAs::NarrowText ? SQL_C_CHAR
                                                        : SQL_C_TYPE_TIMESTAMP;
  if (!odbc_succeeded(SQLBindCol(stmt_, static_cast<SQLUSMALLINT>(column), c_type, at, size, indicator))) {
    return failed(what);
  }
  return Status::ok();
}

Fetched OdbcStatement::fetch() {
  const SQLRETURN rc = SQLFetch(stmt_);
  if (rc == SQL_NO_DATA) return Fetched::End;
  return odbc_succeeded(rc) ? Fetched::Row : Fetched::Failed;
}

// Reads with SQLGetData, so no column needs binding. `row` is resized only once a row has arrived,
// and is left as it was at the end of the result.
Fetched OdbcStatement::fetch_texts(std::vector<std::optional<std::string>>& row) {
  const int count = column_count();
  if (count < 0) return Fetched::Failed;
  const SQLRETURN rc = SQLFetch(stmt_);
  if (rc == SQL_NO_DATA) return Fetched::End;
  if (!odbc_succeeded(rc)) return Fetched::Failed;
  row.resize(static_cast<std::size_t>(count));
  std::u16string part(2048, u'\0');
  std::u16string whole;
  for (SQLUSMALLINT i = 1; i <= static_cast<SQLUSMALLINT>(count); ++i) {
    whole.clear();
    bool null = false;
    // A long value comes in parts: each part but the last fills the buffer
    // (less its NUL) and says so with SQL_SUCCESS_WITH_INFO.
    for (;;) {
      SQLLEN ind = 0;
      const SQLRETURN r =
          SQLGetData(stmt_, i, SQL_C_WCHAR, wide(part), static_cast<SQLLEN>(part.size() * sizeof(SQLWCHAR)), &ind);
      if (r == SQL_NO_DATA) break;
      if (!odbc_succeeded(r)) return Fetched::Failed;
      if (ind == SQL_NULL_DATA) {
        null = true;
        break;
      }
      const std::size_t room = part.size() - 1;
      // For a 5000-unit value the lengths reported are what remains: 5000, 2953, then 906. The
      // first two exceed the room of 2047, so the parts taken are 2047, 2047 and 906.
      const bool more = r == SQL_SUCCESS_WITH_INFO && (ind == SQL_NO_TOTAL || static_cast<std::size_t>(ind) / 2 > room);
      const std::size_t units = more ? room : static_cast<std::size_t>(ind) / 2;
      whole.append(part.data(), units);
      if (!more) break;
    }
    auto& value = row[i - 1];
    if (null) {
      value.reset();
    } else {
      // Converted only when whole, since a surrogate pair may be split between two parts.
      value = utf16_to_utf8(whole);
    }
  }
  return Fetched::Row;
}

// For short values: each is read in one call and cut at max_units. With 128, a 300-unit text keeps
// its first 128. A value that is NULL or cannot be read becomes an empty optional, and a statement
// without columns gives no rows.
std::vector<std::vector<std::optional<std::string>>> OdbcStatement::text_rows(std::size_t max_units) {
  std::vector<std::vector<std::optional<std::string>>> rows;
  const int count = column_count();
  while (count > 0 && odbc_succeeded(SQLFetch(stmt_))) {
    std::vector<std::optional<std::string>> row;
    for (SQLUSMALLINT i = 1; i <= static_cast<SQLUSMALLINT>(count); ++i) {
      std::u16string value(max_units + 1, u'\0');
      SQLLEN ind = 0;
      const SQLRETURN r =
          SQLGetData(stmt_, i, SQL_C_WCHAR, wide(value), static_cast<SQLLEN>(value.size() * sizeof(SQLWCHAR)), &ind);
      if (!odbc_succeeded(r) || ind == SQL_NULL_DATA) {
        row.emplace_back();
        continue;
      }
      value.resize(ind == SQL_NO_TOTAL || ind < 0
                       ? max_units
                       : std::min<std::size_t>(static_cast<std::size_t>(ind) / 2, max_units));
      row.push_back(utf16_to_utf8(value));
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace burs::database
