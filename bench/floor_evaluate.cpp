// The floor of the evaluation: every active applicant fetched through the
// ODBC driver (columns bound once, as wide text: the one form whose encoding
// ODBC fixes for every driver, as the program needs it) and inserted into a
// new SQLite file of the result file's shape (one column per field, three
// indexed key columns, pages of 2 KiB), with the evaluation's durability:
// WAL, synchronous=NORMAL, one transaction per insert, and every 20 inserts
// the WAL synced (no checkpoint but past the result file's bound of 10,000
// pages). No scoring: a stand-in total spreads the score key.
//
//   floor_evaluate [--narrow | --fetch-only] CONNECTION OUTPUT
//
// --narrow fetches the driver's narrow text instead, which only a program
// that knows the driver's encoding (UTF-8 for SQLite's) can take.
// --fetch-only fetches the rows as wide text and stores nothing (OUTPUT is
// not written): the limit of any evaluation through this driver.

#include <cstring>
#include <string>

#include "floor_support.h"

using namespace floor_support;

int main(int argc, char** argv) {
  const std::string option = argc == 4 ? argv[1] : "";
  const bool narrow = option == "--narrow", fetch_only = option == "--fetch-only";
  if (argc != 3 && !narrow && !fetch_only) die("usage: floor_evaluate [--narrow | --fetch-only] CONNECTION OUTPUT");
  const std::string out = argv[argc - 1];
  Odbc odbc(argv[argc - 2]);
  odbc.exec("SELECT * FROM BURS WHERE HDUR = 1");
  BoundRow row(odbc.st, !narrow);
  if (fetch_only) {
    // Every row fetched into the bound columns; nothing else done with them.
    long long count = 0;
    unsigned long long sum = 0;
    for (;;) {
      if (!odbc.next_row()) break;
      for (std::size_t i = 0; i < row.size(); ++i) sum += static_cast<unsigned>(row.length(i));
      ++count;
    }
    std::printf("%lld bytes=%llu\n", count, sum);
    return 0;
  }
  const int number = row.index_of("OGRNO"), unit = row.index_of("BIRADI"), dept = row.index_of("BOLADI");
  if (number < 0 || unit < 0 || dept < 0) die("the table lacks OGRNO, BIRADI or BOLADI");

  sqlite3* db = nullptr;
  if (sqlite3_open(out.c_str(), &db) != SQLITE_OK) die("open " + out);
  // The result file's page size, and its journal copied into it past the
  // same bound.
  sql(db, "PRAGMA page_size=2048;PRAGMA journal_mode=WAL;PRAGMA synchronous=NORMAL;PRAGMA wal_autocheckpoint=10000");
  std::string ddl = "CREATE TABLE records(seq INTEGER PRIMARY KEY";
  std::string ins = "INSERT INTO records(";
  std::string params;
  for (std::size_t i = 0; i < row.size(); ++i) {
    ddl += ",\"" + row.names[i] + "\" TEXT";
    ins += (i ? ",\"" : "\"") + row.names[i] + "\"";
    params += i ? ",?" : "?";
  }
  ddl += ",TOPLAM INTEGER,k1 BLOB NOT NULL,k2 BLOB NOT NULL,k3 BLOB NOT NULL);";
  ddl +=
      "CREATE UNIQUE INDEX i1 ON records(k1);CREATE INDEX i2 ON records(k2,seq);CREATE UNIQUE INDEX i3 ON records(k3);";
  sql(db, ddl);
  sqlite3_stmt* insert = prepare(db, ins + ",TOPLAM,k1,k2,k3) VALUES(" + params + ",?,?,?,?)");
  const int n = static_cast<int>(row.size());

  long long count = 0;
  std::string k3;
  for (;;) {
    if (!odbc.next_row()) break;
    for (int i = 0; i < n; ++i) row.bind(insert, i + 1, static_cast<std::size_t>(i));
    const int total = static_cast<int>(count * 7919 % 861);
    const unsigned char k2[2] = {static_cast<unsigned char>(~(total >> 8)), static_cast<unsigned char>(~total)};
    k3.assign(row.text(static_cast<std::size_t>(unit)),
              static_cast<std::size_t>(row.length(static_cast<std::size_t>(unit))));
    k3 += '\0';
    k3.append(row.text(static_cast<std::size_t>(dept)),
              static_cast<std::size_t>(row.length(static_cast<std::size_t>(dept))));
    k3 += '\0';
    k3.append(reinterpret_cast<const char*>(k2), 2);
    k3.append(row.text(static_cast<std::size_t>(number)),
              static_cast<std::size_t>(row.length(static_cast<std::size_t>(number))));
    sqlite3_bind_int(insert, n + 1, total);
    sqlite3_bind_blob(insert, n + 2, row.text(static_cast<std::size_t>(number)),
                      row.length(static_cast<std::size_t>(number)), SQLITE_STATIC);
    sqlite3_bind_blob(insert, n + 3, k2, 2, SQLITE_STATIC);
    sqlite3_bind_blob(insert, n + 4, k3.data(), static_cast<int>(k3.size()), SQLITE_STATIC);
    if (sqlite3_step(insert) != SQLITE_DONE) die("insert: " + std::string(sqlite3_errmsg(db)));
    sqlite3_reset(insert);
    if (++count % 20 == 0) sync_file(out + "-wal");
  }
  sqlite3_finalize(insert);
  if (sqlite3_close(db) != SQLITE_OK) die("close");
  std::printf("%lld\n", count);
  return 0;
}
