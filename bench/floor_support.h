#pragma once

// Helpers of the floor programs: the least code that reaches the applicant
// table through ODBC and writes SQLite files, every failure fatal.

#include <fcntl.h>
#include <sql.h>
#include <sqlext.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "database/odbc_connection.h"

namespace floor_support {

[[noreturn]] inline void die(const std::string& what) {
  std::fprintf(stderr, "%s\n", what.c_str());
  std::exit(1);
}

// One connection and one statement, on the program's own connection type.
struct Odbc {
  burs::database::OdbcConnection connection;
  burs::database::OdbcStatement statement{connection};
  SQLHSTMT st = nullptr;

  explicit Odbc(const std::string& text) {
    if (const burs::Status s = connection.connect(text); !s) die("connect: " + s.text());
    if (const burs::Status s = statement.allocate(); !s) die("statement: " + s.text());
    st = statement.handle();
  }

  void exec(const std::string& sql) {
    if (const burs::Status s = statement.execute_direct(sql, "select: "); !s) die(s.text());
  }

  // The next row into the bound columns; false past the last.
  bool next_row() {
    switch (statement.fetch()) {
      case burs::database::Fetched::Row:
        return true;
      case burs::database::Fetched::End:
        return false;
      case burs::database::Fetched::Failed:
        break;
    }
    die("fetch: " + statement.diagnostics());
  }
};

// The result columns of a statement bound once as text: UTF-16 (`wide`, as
// ODBC defines it for every driver) or the driver's narrow text (UTF-8 for
// SQLite's driver). Lengths are in bytes.
struct BoundRow {
  bool wide;
  std::vector<std::string> names;
  std::vector<std::vector<char>> buffers;
  std::vector<SQLLEN> lengths;

  BoundRow(SQLHSTMT st, bool wide_text) : wide(wide_text) {
    SQLSMALLINT n = 0;
    SQLNumResultCols(st, &n);
    names.resize(static_cast<std::size_t>(n));
    buffers.resize(static_cast<std::size_t>(n));
    lengths.resize(static_cast<std::size_t>(n));
    for (SQLUSMALLINT i = 0; i < static_cast<SQLUSMALLINT>(n); ++i) {
      SQLCHAR name[256] = {};
      SQLSMALLINT name_len = 0, type = 0, digits = 0, nullable = 0;
      SQLULEN size = 0;
      SQLDescribeCol(st, i + 1, name, sizeof name, &name_len, &type, &size, &digits, &nullable);
      // Names as the record has them, whatever case the database gives.
      names[i] = reinterpret_cast<char*>(name);
      for (char& c : names[i]) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      buffers[i].resize(4 * std::max<SQLULEN>(size, 32) + 2);
      SQLBindCol(st, i + 1, wide ? SQL_C_WCHAR : SQL_C_CHAR, buffers[i].data(), static_cast<SQLLEN>(buffers[i].size()),
                 &lengths[i]);
    }
  }
  std::size_t size() const { return names.size(); }
  bool null(std::size_t i) const { return lengths[i] == SQL_NULL_DATA; }
  const char* text(std::size_t i) const { return buffers[i].data(); }
  int length(std::size_t i) const {
    if (null(i)) return 0;
    return static_cast<int>(std::min<SQLLEN>(lengths[i], static_cast<SQLLEN>(buffers[i].size() - 2)));
  }
  int index_of(const std::string& name) const {
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (names[i] == name) return static_cast<int>(i);
    }
    return -1;
  }
  // Binds column i's text to parameter p of an SQLite statement.
  void bind(sqlite3_stmt* st, int p, std::size_t i) const {
    if (null(i)) {
      sqlite3_bind_null(st, p);
    } else if (wide) {
      sqlite3_bind_text16(st, p, text(i), length(i), SQLITE_STATIC);
    } else {
      sqlite3_bind_text(st, p, text(i), length(i), SQLITE_STATIC);
    }
  }
};

inline void sql(sqlite3* db, const std::string& text) {
  char* msg = nullptr;
  if (sqlite3_exec(db, text.c_str(), nullptr, nullptr, &msg) != SQLITE_OK) die("sqlite: " + std::string(msg));
}

inline sqlite3_stmt* prepare(sqlite3* db, const std::string& text) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, text.c_str(), -1, &st, nullptr) != SQLITE_OK)
    die("prepare: " + std::string(sqlite3_errmsg(db)));
  return st;
}

inline void sync_file(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  if (::fdatasync(fd) != 0) die("fdatasync " + path);
  ::close(fd);
}

}  // namespace floor_support
