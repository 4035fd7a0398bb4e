#include "database/odbc_applicant_table.h"

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "database/column_values.h"
#include "database/connection_setting.h"
#include "database/connection_text.h"
#include "database/driver_hints.h"
#include "database/secret.h"
#include "database/sqlite_attach.h"
#include "database/utf16.h"
#include "records/calendar.h"
#include "records/cp1254.h"
#include "records/fields.h"
#include "records/layout.h"

namespace burs::database {
namespace {

static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "ODBC wide characters are UTF-16 code units");

const SQLWCHAR* wide(const std::u16string& s) { return reinterpret_cast<const SQLWCHAR*>(s.c_str()); }
SQLWCHAR* wide(std::u16string& s) { return reinterpret_cast<SQLWCHAR*>(s.data()); }

bool succeeded(SQLRETURN rc) { return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO; }

bool is_date_type(SQLSMALLINT t) {
  return t == SQL_TYPE_DATE || t == SQL_TYPE_TIMESTAMP || t == SQL_DATE || t == SQL_TIMESTAMP;
}

bool is_character_type(SQLSMALLINT t) {
  return t == SQL_CHAR || t == SQL_VARCHAR || t == SQL_LONGVARCHAR || t == SQL_WCHAR || t == SQL_WVARCHAR ||
         t == SQL_WLONGVARCHAR;
}

class OdbcApplicantTable : public Applicants {
 public:
  ~OdbcApplicantTable() override { close(); }

  Status open(std::string_view connection) override {
    changes_.clear();
    if (dbc_) return Status::error(Code::AlreadyOpen, "Başvuru tablosu zaten açık");
    // No text where the setting is missing: the driver manager's own
    // "data source not found" would say nothing of where the setting goes.
    if (setting_from() && connection.empty() && !connection_setting_exists(*setting_from()))
      return Status::error(Code::Io, missing_connection_setting_text(*setting_from()));
    remember_secrets(connection);
    if (!succeeded(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env_)) ||
        !succeeded(SQLSetEnvAttr(env_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0)) ||
        !succeeded(SQLAllocHandle(SQL_HANDLE_DBC, env_, &dbc_))) {
      release();
      return Status::error(Code::Io, "Veritabanına bağlanılamadı: ODBC ortamı kurulamadı");
    }
    SQLSetConnectAttrW(dbc_, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(30), 0);
    // Passed as a NUL-terminated text, as the database client takes it.
    std::string_view text = connection.substr(0, std::min(connection.find('\0'), connection.size()));
    std::u16string conn = utf8_to_utf16(text);
    const SQLRETURN rc =
        SQLDriverConnectW(dbc_, nullptr, wide(conn), SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
    wipe(conn);
    if (!succeeded(rc)) {
      const std::string why = diagnostics(SQL_HANDLE_DBC, dbc_);
      release();
      forget_secrets();
      return Status::error(Code::Io, "Veritabanına bağlanılamadı: " + why + setting_named());
    }
    connected_ = true;
    sqlite_ = dbms_name().find("SQLite") != std::string::npos;
    if (sqlite_) {
      Status st = attach_as_ogr(text);
      if (!st) {
        close();
        forget_secrets();
        return st;
      }
    }
    // Connected: no copy of the connection text is kept.
    forget_secrets();
    return Status::ok();
  }

  void close() override {
    free_statement();
    release();
  }

  bool is_open() const override { return dbc_ != nullptr; }

  Status select(std::string_view sql) override {
    Status st = new_statement();
    if (!st) return st;
    const std::u16string text = utf8_to_utf16(sql);
    const SQLRETURN rc = SQLExecDirectW(stmt_, const_cast<SQLWCHAR*>(wide(text)), SQL_NTS);
    if (!succeeded(rc) && rc != SQL_NO_DATA) return statement_failed("SQL komutu çalıştırılamadı: ");
    return map_columns();
  }

  Status prepare(std::string_view sql) override {
    Status st = new_statement();
    if (!st) return st;
    const std::u16string text = utf8_to_utf16(sql);
    if (!succeeded(SQLPrepareW(stmt_, const_cast<SQLWCHAR*>(wide(text)), SQL_NTS))) {
      return statement_failed("SQL komutu hazırlanamadı: ");
    }
    prepared_ = true;
    return Status::ok();
  }

  Status execute(const std::vector<std::string>& params) override {
    if (!dbc_) return Status::error(Code::NotOpen, "Başvuru tablosu açık değil");
    if (!stmt_ || !prepared_) return Status::error(Code::Io, "Çalıştırılacak hazır SQL komutu yok");
    // The rows of the last run, read or not, are let go; the statement stays.
    SQLFreeStmt(stmt_, SQL_CLOSE);
    at_end_ = false;
    params_.resize(params.size());
    param_lens_.resize(params.size());
    // Sent as the database's ordinary character type, not a national one: a
    // national value against an ordinary column makes some databases convert
    // the column, and then no index on it serves the comparison.
    for (std::size_t i = 0; i < params.size(); ++i) {
      params_[i] = utf8_to_utf16(to_utf8(params[i]));
      param_lens_[i] = static_cast<SQLLEN>(params_[i].size() * sizeof(SQLWCHAR));
      const SQLULEN column_size = std::max<SQLULEN>(1, params_[i].size());
      if (!succeeded(SQLBindParameter(stmt_, static_cast<SQLUSMALLINT>(i + 1), SQL_PARAM_INPUT, SQL_C_WCHAR,
                                      SQL_VARCHAR, column_size, 0, wide(params_[i]), param_lens_[i],
                                      &param_lens_[i]))) {
        return run_failed("SQL komutunun değeri bağlanamadı: ");
      }
    }
    const SQLRETURN rc = SQLExecute(stmt_);
    if (!succeeded(rc) && rc != SQL_NO_DATA) return run_failed("SQL komutu çalıştırılamadı: ");
    // Every run of one statement gives the same columns: mapped to the
    // record's fields once.
    if (!columns_.empty()) return Status::ok();
    return map_columns();
  }

  std::string_view number_as_read() const override { return number_as_read_; }

  std::vector<std::string> non_text_columns() const override { return non_text_; }

  std::vector<ValueChangeCount> value_changes() const override {
    std::vector<ValueChangeCount> out;
    const Layout& layout = BRS::layout();
    for (std::size_t f = 0; f < changes_.size(); ++f) {
      for (std::size_t k = 1; k < kValueChangeKinds; ++k) {
        if (changes_[f][k] > 0) out.push_back({layout.fields[f].name, static_cast<ValueChange>(k), changes_[f][k]});
      }
    }
    return out;
  }

  Status next(BRS& rec) override {
    if (!dbc_) return Status::error(Code::NotOpen, "Başvuru tablosu açık değil");
    if (!stmt_ || at_end_) return Status::error(Code::NoRecord, "Okunacak başka başvuru kaydı yok");
    const SQLRETURN rc = SQLFetch(stmt_);
    if (rc == SQL_NO_DATA) {
      at_end_ = true;
      return Status::error(Code::NoRecord, "Okunacak başka başvuru kaydı yok");
    }
    if (!succeeded(rc)) {
      return Status::error(Code::Io, "Başvuru kaydı okunamadı: " + diagnostics(SQL_HANDLE_STMT, stmt_));
    }
    rec.clear();
    number_as_read_.clear();
    for (const Column& c : columns_) fill_field(c, rec);
    return Status::ok();
  }

 private:
  // " (bağlantı ayarı: FILE)" for the setting file the connection text was
  // read from, when the table knows where the program reads it.
  std::string setting_named() const {
    if (!setting_from()) return {};
    const std::string file = connection_setting_file(*setting_from());
    return file.empty() ? std::string() : " (bağlantı ayarı: " + file + ")";
  }

  // One result column bound to one field of the record, and where the
  // driver puts its value: a date, or text read wide in `units` code units
  // from `at` in buffer_. Twice the field's width in code units holds the
  // width in characters even when every one needs two.
  struct Column {
    SQLUSMALLINT number;
    const Field* field;
    std::size_t index;  // the field's place in the record
    bool as_date;       // fetched as a date; otherwise as text
    std::size_t at = 0;
    std::size_t units = 0;
  };

  // Kept while connecting only, for the connect's diagnostics.
  void remember_secrets(std::string_view connection) { secrets_.remember(connection); }
  void forget_secrets() { secrets_.forget(); }

  // Every diagnostic record of a handle, the connection text and its
  // password taken out.
  std::string diagnostics(SQLSMALLINT type, SQLHANDLE handle) const {
    std::string out;
    for (SQLSMALLINT i = 1; i <= 10; ++i) {
      SQLWCHAR state[6] = {};
      SQLINTEGER native = 0;
      std::u16string message(1024, u'\0');
      SQLSMALLINT len = 0;
      const SQLRETURN rc = SQLGetDiagRecW(type, handle, i, state, &native, wide(message),
                                          static_cast<SQLSMALLINT>(message.size()), &len);
      if (!succeeded(rc)) break;
      message.resize(std::min<std::size_t>(static_cast<std::size_t>(std::max<SQLSMALLINT>(len, 0)), 1023));
      std::string text = utf16_to_utf8(message);
      while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
      if (!out.empty()) out += "; ";
      out += '[' + utf16_to_utf8(std::u16string(reinterpret_cast<const char16_t*>(state), 5)) + "] " + text;
    }
    if (out.empty()) out = "veritabanı bir açıklama vermedi";
    if (const std::string hint = driver_hint(out); !hint.empty()) out += " " + hint;
    secrets_.redact(out);
    // Drivers break their texts into lines and indent them: shown on one.
    return one_line(out);
  }

  Status statement_failed(const std::string& what) {
    const std::string why = diagnostics(SQL_HANDLE_STMT, stmt_);
    free_statement();
    return Status::error(Code::Io, what + why);
  }

  // A failed run of the prepared statement: its rows are let go, the
  // statement stays for the next run.
  Status run_failed(const std::string& what) {
    const std::string why = diagnostics(SQL_HANDLE_STMT, stmt_);
    SQLFreeStmt(stmt_, SQL_CLOSE);
    at_end_ = true;
    return Status::error(Code::Io, what + why);
  }

  Status new_statement() {
    if (!dbc_) return Status::error(Code::NotOpen, "Başvuru tablosu açık değil");
    free_statement();
    changes_.assign(BRS::layout().fields.size(), {});
    if (!succeeded(SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &stmt_))) {
      const std::string why = diagnostics(SQL_HANDLE_DBC, dbc_);
      stmt_ = nullptr;
      return Status::error(Code::Io, "SQL komutu hazırlanamadı: " + why);
    }
    return Status::ok();
  }

  void free_statement() {
    if (stmt_) {
      SQLFreeStmt(stmt_, SQL_CLOSE);
      SQLFreeHandle(SQL_HANDLE_STMT, stmt_);
    }
    stmt_ = nullptr;
    prepared_ = false;
    columns_.clear();
    non_text_.clear();
    at_end_ = false;
  }

  void release() {
    if (dbc_) {
      if (connected_) SQLDisconnect(dbc_);
      SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
    }
    if (env_) SQLFreeHandle(SQL_HANDLE_ENV, env_);
    dbc_ = nullptr;
    env_ = nullptr;
    connected_ = false;
  }

  // Binds the result columns to the record's fields by name, without regard
  // to case, once per statement.
  Status map_columns() {
    SQLSMALLINT count = 0;
    if (!succeeded(SQLNumResultCols(stmt_, &count))) return statement_failed("Sorgunun sütunları okunamadı: ");
    if (count <= 0) {
      free_statement();
      return Status::error(Code::Io, "SQL komutu satır döndürmedi");
    }
    const Layout& layout = BRS::layout();
    std::vector<bool> bound(layout.fields.size(), false);
    std::vector<std::string> non_text(layout.fields.size());
    for (SQLUSMALLINT i = 1; i <= static_cast<SQLUSMALLINT>(count); ++i) {
      std::u16string name(256, u'\0');
      SQLSMALLINT name_len = 0, type = 0, digits = 0, nullable = 0;
      SQLULEN size = 0;
      if (!succeeded(SQLDescribeColW(stmt_, i, wide(name), static_cast<SQLSMALLINT>(name.size()), &name_len, &type,
                                     &size, &digits, &nullable))) {
        return statement_failed("Sorgunun sütunları okunamadı: ");
      }
      name.resize(std::min<std::size_t>(static_cast<std::size_t>(std::max<SQLSMALLINT>(name_len, 0)), 255));
      const int index = layout.index_of(ascii_upper(utf16_to_utf8(name)));
      if (index < 0 || bound[static_cast<std::size_t>(index)]) continue;
      bound[static_cast<std::size_t>(index)] = true;
      const Field& f = layout.fields[static_cast<std::size_t>(index)];
      // The SQLite driver gives a date it cannot read ("2024-02-30", any
      // text) as NULL: its dates are read as texts, so that such a value
      // is seen.
      columns_.push_back(
          {i, &f, static_cast<std::size_t>(index), f.kind == Kind::Date && is_date_type(type) && !sqlite_});
      if (is_text(f.kind) && !is_character_type(type)) {
        non_text[static_cast<std::size_t>(index)] = std::string(f.name) + " (" + type_name(i, type) + ")";
      }
    }
    std::string missing;
    int missing_count = 0;
    for (std::size_t k = 0; k < bound.size(); ++k) {
      if (bound[k]) continue;
      if (!missing.empty()) missing += ", ";
      missing += layout.fields[k].name;
      ++missing_count;
    }
    if (missing_count > 0) {
      free_statement();
      return Status::error(Code::Io,
                           std::string(missing_count == 1 ? "Sorgunun satırlarında kaydın şu sütunu yok: "
                                                          : "Sorgunun satırlarında kaydın şu sütunları yok: ") +
                               missing);
    }
    for (std::string& column : non_text) {
      if (!column.empty()) non_text_.push_back(std::move(column));
    }
    // The database reads the columns in their order.
    std::sort(columns_.begin(), columns_.end(), [](const Column& a, const Column& b) { return a.number < b.number; });
    return bind_columns();
  }

  // Binds every column to its place once: each row's fetch then fills them
  // all in one call.
  Status bind_columns() {
    std::size_t units = 0, dates = 0;
    for (Column& c : columns_) {
      if (c.as_date) {
        c.at = dates++;
        continue;
      }
      c.at = units;
      c.units = 2 * static_cast<std::size_t>(std::max(c.field->width, 32)) + 1;
      units += c.units;
    }
    buffer_.assign(units, u'\0');
    dates_.assign(dates, SQL_TIMESTAMP_STRUCT{});
    indicators_.assign(columns_.size(), 0);
    for (std::size_t i = 0; i < columns_.size(); ++i) {
      const Column& c = columns_[i];
      const SQLRETURN rc = c.as_date ? SQLBindCol(stmt_, c.number, SQL_C_TYPE_TIMESTAMP, &dates_[c.at],
                                                  sizeof dates_[c.at], &indicators_[i])
                                     : SQLBindCol(stmt_, c.number, SQL_C_WCHAR, &buffer_[c.at],
                                                  static_cast<SQLLEN>(c.units * sizeof(SQLWCHAR)), &indicators_[i]);
      if (!succeeded(rc)) return statement_failed("Sorgunun sütunları okunamadı: ");
    }
    return Status::ok();
  }

  // The field of a column from the row just fetched.
  void fill_field(const Column& c, BRS& rec) {
    const Field& f = *c.field;
    const SQLLEN ind = indicators_[static_cast<std::size_t>(&c - columns_.data())];
    if (c.as_date) {
      const SQL_TIMESTAMP_STRUCT& ts = dates_[c.at];
      count(c, set_date_field(f, ind == SQL_NULL_DATA, ts.year, ts.month, ts.day, rec));
      return;
    }
    if (ind == SQL_NULL_DATA) {
      clear_field(&rec, f);
      return;
    }
    const char16_t* units = &buffer_[c.at];
    std::size_t got = 0;
    if (ind == SQL_NO_TOTAL) {
      // The driver ends the text it wrote with a NUL.
      got = std::char_traits<char16_t>::length(units);
    } else if (ind >= 0) {
      got = static_cast<std::size_t>(ind) / sizeof(SQLWCHAR);
    }
    got = std::min(got, c.units - 1);
    const std::u16string_view wide_text(units, got);
    utf16_to_cp1254(wide_text, text_);
    count(c, text_change(wide_text, text_));
    count(c, set_field_from_text(f, text_, rec, number_as_read_));
  }

  void count(const Column& c, ValueChange how) {
    if (how != ValueChange::None) ++changes_[c.index][static_cast<std::size_t>(how)];
  }

  // The database's name of a result column's type ("numeric", "int"), or
  // the ODBC type's number where the driver gives no name.
  std::string type_name(SQLUSMALLINT column, SQLSMALLINT type) {
    std::u16string name(128, u'\0');
    SQLSMALLINT len = 0;
    if (succeeded(SQLColAttributeW(stmt_, column, SQL_DESC_TYPE_NAME, wide(name),
                                   static_cast<SQLSMALLINT>(name.size() * sizeof(SQLWCHAR)), &len, nullptr)) &&
        len > 0) {
      name.resize(std::min<std::size_t>(static_cast<std::size_t>(len) / sizeof(SQLWCHAR), 127));
      return utf16_to_utf8(name);
    }
    return "ODBC " + std::to_string(type);
  }

  std::string dbms_name() {
    std::u16string name(128, u'\0');
    SQLSMALLINT len = 0;
    if (!succeeded(SQLGetInfoW(dbc_, SQL_DBMS_NAME, wide(name), static_cast<SQLSMALLINT>(name.size() * 2), &len))) {
      return {};
    }
    name.resize(std::min<std::size_t>(static_cast<std::size_t>(std::max<SQLSMALLINT>(len, 0)) / 2, 127));
    return utf16_to_utf8(name);
  }

  // Every row of a statement, each column as text.
  Status rows_of(std::string_view sql, std::vector<std::vector<std::string>>& rows) {
    Status st = new_statement();
    if (!st) return st;
    const std::u16string text = utf8_to_utf16(sql);
    const SQLRETURN rc = SQLExecDirectW(stmt_, const_cast<SQLWCHAR*>(wide(text)), SQL_NTS);
    if (!succeeded(rc) && rc != SQL_NO_DATA) return statement_failed("");
    SQLSMALLINT count = 0;
    SQLNumResultCols(stmt_, &count);
    while (count > 0 && succeeded(SQLFetch(stmt_))) {
      std::vector<std::string> row;
      for (SQLUSMALLINT i = 1; i <= static_cast<SQLUSMALLINT>(count); ++i) {
        std::u16string value(4096, u'\0');
        SQLLEN ind = 0;
        const SQLRETURN r = SQLGetData(stmt_, i, SQL_C_WCHAR, wide(value), static_cast<SQLLEN>(value.size() * 2), &ind);
        if (!succeeded(r) || ind == SQL_NULL_DATA) {
          row.emplace_back();
          continue;
        }
        value.resize(ind == SQL_NO_TOTAL ? 4095 : std::min<std::size_t>(static_cast<std::size_t>(ind) / 2, 4095));
        row.push_back(utf16_to_utf8(value));
      }
      rows.push_back(std::move(row));
    }
    free_statement();
    return Status::ok();
  }

  // An SQLite database has no schema OGR: the file is attached to itself
  // under that name, so that the statements written for OGR.BURS run as
  // they stand.
  Status attach_as_ogr(std::string_view connection) {
    std::vector<std::vector<std::string>> rows;
    if (!rows_of(kDatabaseListSql, rows)) rows.clear();
    const std::string attach = ogr_attach_statement(rows, connection);
    if (attach.empty()) return Status::ok();
    Status st = new_statement();
    if (!st) return st;
    const std::u16string sql = utf8_to_utf16(attach);
    const SQLRETURN rc = SQLExecDirectW(stmt_, const_cast<SQLWCHAR*>(wide(sql)), SQL_NTS);
    if (!succeeded(rc) && rc != SQL_NO_DATA) return statement_failed("Veritabanı OGR adıyla bağlanamadı: ");
    free_statement();
    return Status::ok();
  }

  SQLHENV env_ = nullptr;
  SQLHDBC dbc_ = nullptr;
  SQLHSTMT stmt_ = nullptr;
  bool connected_ = false;
  bool sqlite_ = false;  // the database is SQLite
  bool at_end_ = false;
  std::vector<Column> columns_;
  // Where the driver puts each row: wide texts, dates, and each column's
  // length or NULL indicator (in the order of columns_).
  std::u16string buffer_;
  std::vector<SQL_TIMESTAMP_STRUCT> dates_;
  std::vector<SQLLEN> indicators_;
  std::string text_;            // a text column's value, Windows-1254
  std::string number_as_read_;  // the record's one picture field: BRS:OGRNO
  // The text fields' columns that the database holds in another type.
  std::vector<std::string> non_text_;
  // Per field of the record and ValueChange, the rows whose value was
  // changed since the last open, select or prepare.
  std::vector<std::array<std::int64_t, kValueChangeKinds>> changes_;
  bool prepared_ = false;  // stmt_ is a prepared statement that execute runs
  // The values bound to the prepared statement's parameters, and their lengths.
  std::vector<std::u16string> params_;
  std::vector<SQLLEN> param_lens_;
  // Texts that never appear in an error text: the connection text and its password.
  ConnectionSecrets secrets_;
};

}  // namespace

std::unique_ptr<Applicants> make_odbc_applicant_table() { return std::make_unique<OdbcApplicantTable>(); }

}  // namespace burs::database
