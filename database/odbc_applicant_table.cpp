#include "database/odbc_applicant_table.h"

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <vector>

#include "database/column_values.h"
#include "database/connection_setting.h"
#include "database/connection_text.h"
#include "database/odbc_connection.h"
#include "database/sqlite_attach.h"
#include "database/utf16.h"
#include "records/calendar.h"
#include "records/cp1254.h"
#include "records/fields.h"
#include "records/layout.h"

namespace burs::database {
namespace {

bool odbc_succeeded(SQLRETURN rc) { return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO; }

SQLWCHAR* wide(std::u16string& s) { return reinterpret_cast<SQLWCHAR*>(s.data()); }

bool is_date_type(SQLSMALLINT t) {
  return t == SQL_TYPE_DATE || t == SQL_TYPE_TIMESTAMP || t == SQL_DATE || t == SQL_TIMESTAMP;
}

bool is_character_type(SQLSMALLINT t) {
  return t == SQL_CHAR || t == SQL_VARCHAR || t == SQL_LONGVARCHAR || t == SQL_WCHAR || t == SQL_WVARCHAR ||
         t == SQL_WLONGVARCHAR;
}

// The program's selects of the whole table: "SELECT * FROM OGR.BURS" and an
// optional " WHERE " condition, no order of their own. Nothing for any other
// statement.
constexpr std::string_view kWholeTable = "SELECT * FROM OGR.BURS";
std::optional<std::string> whole_table_condition(std::string_view sql) {
  const std::string upper = ascii_upper(sql);
  if (upper.rfind(kWholeTable, 0) != 0) return std::nullopt;
  const std::string_view rest = std::string_view(sql).substr(kWholeTable.size());
  if (rest.empty()) return std::string();
  constexpr std::string_view kWhere = " WHERE ";
  const std::string rest_upper = ascii_upper(rest);
  if (rest_upper.rfind(kWhere, 0) != 0) return std::nullopt;
  for (const std::string_view word : {"ORDER", "LIMIT", "GROUP", "UNION", "FETCH", "OFFSET", ";"}) {
    if (rest_upper.find(word) != std::string::npos) return std::nullopt;
  }
  return std::string(rest.substr(kWhere.size()));
}

// The drivers that hold the whole result of a select in memory before the
// first row is read (MariaDB's and MySQL's, PostgreSQL's without its cursor
// setting): the table is read from them in pages of its key.
bool keeps_whole_results(std::string_view dbms, std::string_view driver) {
  const std::string d = ascii_upper(dbms), name = ascii_upper(driver);
  for (const std::string_view known : {"MARIADB", "MYSQL", "POSTGRESQL"}) {
    if (d.find(known) != std::string::npos) return true;
  }
  for (const std::string_view known : {"MAODBC", "MYODBC", "PSQLODBC"}) {
    if (name.find(known) != std::string::npos) return true;
  }
  return false;
}

class OdbcApplicantTable : public Applicants {
 public:
  explicit OdbcApplicantTable(std::size_t page_rows) : page_rows_(page_rows) {}
  ~OdbcApplicantTable() override { close(); }

  Status open(std::string_view connection) override {
    changes_.clear();
    if (conn_.is_open()) return Status::error(Code::AlreadyOpen, "Başvuru tablosu zaten açık");
    // No text where the setting is missing: the driver manager's own
    // "data source not found" would say nothing of where the setting goes.
    if (setting_from() && connection.empty() && !connection_setting_exists(*setting_from()))
      return Status::error(Code::Io, missing_connection_setting_text(*setting_from()));
    remember_secrets(connection);
    conn_.hide_in_diagnostics(&secrets_);
    if (Status st = conn_.connect(connection); !st) {
      forget_secrets();
      return Status::error(st.code(), st.text() + setting_named());
    }
    sqlite_ = conn_.dbms_name().find("SQLite") != std::string::npos;
    pages_ = page_rows_ > 0 && keeps_whole_results(conn_.dbms_name(), conn_.driver_name());
    key_unique_.reset();
    if (sqlite_) {
      std::string_view text = connection.substr(0, std::min(connection.find('\0'), connection.size()));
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
    conn_.disconnect();
  }

  bool is_open() const override { return conn_.is_open(); }

  Status select(std::string_view sql) override {
    Status st = new_statement();
    if (!st) return st;
    const std::optional<std::string> condition = pages_ ? whole_table_condition(sql) : std::nullopt;
    if (condition && key_is_unique()) return select_in_pages(*condition);
    if (!(st = stmt_.execute_direct(sql, "SQL komutu çalıştırılamadı: "))) return statement_failed(st);
    return map_columns();
  }

  Status prepare(std::string_view sql) override {
    Status st = new_statement();
    if (!st) return st;
    if (!(st = stmt_.prepare(sql, "SQL komutu hazırlanamadı: "))) return statement_failed(st);
    prepared_ = true;
    return Status::ok();
  }

  Status execute(const std::vector<std::string>& params) override {
    if (!conn_.is_open()) return Status::error(Code::NotOpen, "Başvuru tablosu açık değil");
    if (!stmt_.is_allocated() || !prepared_) return Status::error(Code::Io, "Çalıştırılacak hazır SQL komutu yok");
    // The rows of the last run, read or not, are let go; the statement stays.
    stmt_.close_cursor();
    at_end_ = false;
    std::vector<std::optional<std::u16string>> values;
    values.reserve(params.size());
    for (const std::string& p : params) values.emplace_back(utf8_to_utf16(to_utf8(p)));
    // Sent as the database's ordinary character type, not a national one: a
    // national value against an ordinary column makes some databases convert
    // the column, and then no index on it serves the comparison.
    Status st = stmt_.bind_texts(values, false, "SQL komutunun değeri bağlanamadı: ");
    if (st) st = stmt_.execute("SQL komutu çalıştırılamadı: ");
    if (!st) return run_failed(st);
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
    if (!conn_.is_open()) return Status::error(Code::NotOpen, "Başvuru tablosu açık değil");
    if (!stmt_.is_allocated() || at_end_) return Status::error(Code::NoRecord, "Okunacak başka başvuru kaydı yok");
    Fetched rc = stmt_.fetch();
    // A full page read: the rows after its last key are the next page.
    if (rc == Fetched::End && paging_ && rows_in_page_ == page_rows_) {
      if (Status st = next_page(); !st) {
        at_end_ = true;
        return st;
      }
      rc = stmt_.fetch();
    }
    if (rc == Fetched::End) {
      at_end_ = true;
      return Status::error(Code::NoRecord, "Okunacak başka başvuru kaydı yok");
    }
    if (rc == Fetched::Failed) return Status::error(Code::Io, "Başvuru kaydı okunamadı: " + stmt_.diagnostics());
    rec.clear();
    number_as_read_.clear();
    for (const Column& c : columns_) fill_field(c, rec);
    if (paging_) {
      ++rows_in_page_;
      keep_last_key();
    }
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

  // A failed statement is let go.
  Status statement_failed(const Status& st) {
    free_statement();
    return st;
  }

  // A failed run of the prepared statement: its rows are let go, the
  // statement stays for the next run.
  Status run_failed(const Status& st) {
    stmt_.close_cursor();
    at_end_ = true;
    return st;
  }

  Status new_statement() {
    if (!conn_.is_open()) return Status::error(Code::NotOpen, "Başvuru tablosu açık değil");
    free_statement();
    changes_.assign(BRS::layout().fields.size(), {});
    return stmt_.allocate();
  }

  void free_statement() {
    stmt_.free();
    prepared_ = false;
    columns_.clear();
    non_text_.clear();
    at_end_ = false;
    paging_ = false;
    next_page_sql_.clear();
    next_page_prepared_ = false;
    rows_in_page_ = 0;
    last_key_.reset();
  }

  // Whether OGR.BURS's key is its student number alone: only then do pages
  // of the key hold every row once.
  bool key_is_unique() {
    if (!key_unique_) key_unique_ = find_key_unique();
    return *key_unique_;
  }

  bool find_key_unique() {
    OdbcStatement keys(conn_);
    // The table's owner is a catalog on some servers, a schema on others,
    // and PostgreSQL keeps unquoted names in lower case.
    const std::array<std::array<std::u16string, 3>, 3> places = {{
        {u"OGR", u"", u"BURS"},
        {u"", u"OGR", u"BURS"},
        {u"", u"ogr", u"burs"},
    }};
    for (std::array<std::u16string, 3> place : places) {
      if (!keys.allocate()) return false;
      auto name = [](std::u16string& s) { return s.empty() ? nullptr : wide(s); };
      auto length = [](const std::u16string& s) { return static_cast<SQLSMALLINT>(s.empty() ? 0 : SQL_NTS); };
      if (!odbc_succeeded(SQLPrimaryKeysW(keys.handle(), name(place[0]), length(place[0]), name(place[1]),
                                          length(place[1]), name(place[2]), length(place[2])))) {
        continue;
      }
      const auto rows = keys.text_rows(128);
      if (rows.empty()) continue;
      return rows.size() == 1 && rows[0].size() > 3 && ascii_upper(rows[0][3].value_or("")) == "OGRNO";
    }
    return false;
  }

  // The whole-table select read in pages of the key, in the key's order:
  // the first page here, each next one when the last is read (next_page).
  // The page's last key is bound to the next page's statement, never
  // written into it.
  Status select_in_pages(const std::string& condition) {
    const std::string where = condition.empty() ? std::string() : "(" + condition + ")";
    const std::string tail = " ORDER BY OGRNO LIMIT " + std::to_string(page_rows_);
    const std::string first = std::string(kWholeTable) + (where.empty() ? "" : " WHERE " + where) + tail;
    next_page_sql_ = std::string(kWholeTable) + " WHERE " + (where.empty() ? "" : where + " AND ") + "OGRNO > ?" + tail;
    Status st = stmt_.execute_direct(first, "SQL komutu çalıştırılamadı: ");
    if (!st) return statement_failed(st);
    if (!(st = map_columns())) return st;
    key_column_ = columns_.size();
    for (std::size_t i = 0; i < columns_.size(); ++i) {
      if (std::string_view(columns_[i].field->name) == "OGRNO" && !columns_[i].as_date) key_column_ = i;
    }
    if (key_column_ == columns_.size())
      return statement_failed(Status::error(Code::Io, "SQL komutu çalıştırılamadı: OGRNO sütunu okunamadı"));
    paging_ = true;
    rows_in_page_ = 0;
    return Status::ok();
  }

  // The student number of the row just read, as the database gave it;
  // nothing when it is NULL or longer than its place.
  void keep_last_key() {
    const Column& c = columns_[key_column_];
    const SQLLEN ind = indicators_[key_column_];
    if (ind == SQL_NULL_DATA || ind == SQL_NO_TOTAL || ind < 0 ||
        static_cast<std::size_t>(ind) / sizeof(SQLWCHAR) > c.units - 1) {
      last_key_.reset();
      return;
    }
    last_key_ = std::u16string(&buffer_[c.at], static_cast<std::size_t>(ind) / sizeof(SQLWCHAR));
  }

  Status next_page() {
    if (!last_key_) {
      return Status::error(Code::Io,
                           "Başvuru kaydı okunamadı: bir satırın öğrenci numarası sonraki satırları bulmaya yetmiyor");
    }
    stmt_.close_cursor();
    Status st;
    if (!next_page_prepared_) {
      if (!(st = stmt_.prepare(next_page_sql_, "SQL komutu hazırlanamadı: "))) return st;
      next_page_prepared_ = true;
    }
    if (!(st = stmt_.bind_texts({last_key_}, false, "SQL komutunun değeri bağlanamadı: "))) return st;
    if (!(st = stmt_.execute("SQL komutu çalıştırılamadı: "))) return st;
    rows_in_page_ = 0;
    // The columns bound again: some drivers let the bindings go with a new
    // statement text.
    return bind_columns();
  }

  // Binds the result columns to the record's fields by name, without regard
  // to case, once per statement.
  Status map_columns() {
    const int count = stmt_.column_count();
    if (count < 0) return statement_failed(stmt_failure("Sorgunun sütunları okunamadı: "));
    if (count == 0) {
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
      if (!odbc_succeeded(SQLDescribeColW(stmt_.handle(), i, wide(name), static_cast<SQLSMALLINT>(name.size()),
                                          &name_len, &type, &size, &digits, &nullable))) {
        return statement_failed(stmt_failure("Sorgunun sütunları okunamadı: "));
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

  Status stmt_failure(const std::string& what) const { return Status::error(Code::Io, what + stmt_.diagnostics()); }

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
      const Status st = c.as_date ? stmt_.bind_column(c.number, BindAs::Timestamp, &dates_[c.at], sizeof dates_[c.at],
                                                      &indicators_[i], "Sorgunun sütunları okunamadı: ")
                                  : stmt_.bind_column(c.number, BindAs::WideText, &buffer_[c.at],
                                                      static_cast<SQLLEN>(c.units * sizeof(SQLWCHAR)), &indicators_[i],
                                                      "Sorgunun sütunları okunamadı: ");
      if (!st) return statement_failed(st);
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
    if (odbc_succeeded(SQLColAttributeW(stmt_.handle(), column, SQL_DESC_TYPE_NAME, wide(name),
                                        static_cast<SQLSMALLINT>(name.size() * sizeof(SQLWCHAR)), &len, nullptr)) &&
        len > 0) {
      name.resize(std::min<std::size_t>(static_cast<std::size_t>(len) / sizeof(SQLWCHAR), 127));
      return utf16_to_utf8(name);
    }
    return "ODBC " + std::to_string(type);
  }

  // An SQLite database has no schema OGR: the file is attached to itself
  // under that name, so that the statements written for OGR.BURS run as
  // they stand.
  Status attach_as_ogr(std::string_view connection) {
    std::vector<std::vector<std::string>> rows;
    if (stmt_.allocate() && stmt_.execute_direct(kDatabaseListSql, "")) {
      for (auto& row : stmt_.text_rows(4095)) {
        std::vector<std::string> texts;
        for (auto& value : row) texts.push_back(value.value_or(""));
        rows.push_back(std::move(texts));
      }
    }
    free_statement();
    const std::string attach = ogr_attach_statement(rows, connection);
    if (attach.empty()) return Status::ok();
    Status st = new_statement();
    if (!st) return st;
    if (!(st = stmt_.execute_direct(attach, "Veritabanı OGR adıyla bağlanamadı: "))) return statement_failed(st);
    free_statement();
    return Status::ok();
  }

  const std::size_t page_rows_;  // rows of a page of the key; 0: never in pages
  // Texts that never appear in an error text: the connection text and its password.
  ConnectionSecrets secrets_;
  OdbcConnection conn_;
  OdbcStatement stmt_{conn_};
  bool sqlite_ = false;             // the database is SQLite
  bool pages_ = false;              // the driver keeps whole results: the table is read in pages
  std::optional<bool> key_unique_;  // whether OGRNO alone is the table's key, once asked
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
  // The select read in pages: the next page's statement, whether it is
  // prepared, the rows read of the current page, the place of OGRNO in
  // columns_ and the last row's student number.
  bool paging_ = false;
  std::string next_page_sql_;
  bool next_page_prepared_ = false;
  std::size_t rows_in_page_ = 0;
  std::size_t key_column_ = 0;
  std::optional<std::u16string> last_key_;
};

}  // namespace

std::unique_ptr<Applicants> make_odbc_applicant_table(std::size_t page_rows) {
  return std::make_unique<OdbcApplicantTable>(page_rows);
}

}  // namespace burs::database
