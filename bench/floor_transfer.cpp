// The floor of the ranked transfer: the 1000 best results read from the
// result file in score order and written into a new SQLite file of the
// ranking file's shape (five columns and an indexed name key), with the
// program's durable steps: the empty file made under a temporary name,
// synced and moved to a second temporary name, its directory synced; then
// filled in one transaction without SQLite's syncs, synced, moved into
// place and its directory synced (four syncs, two moves).
//
//   floor_transfer RESULT_FILE OUTPUT

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "floor_support.h"

using namespace floor_support;

namespace {

void sync_or_die(const std::string& path, int flags = O_RDONLY) {
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
  if (fd < 0 || ::fsync(fd) != 0) die("fsync " + path);
  ::close(fd);
}

std::string directory_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash + 1);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) die("usage: floor_transfer RESULT_FILE OUTPUT");
  const std::string out = argv[2];
  const std::string made = out + ".new", temp = out + ".tmp";
  std::remove(made.c_str());
  std::remove(temp.c_str());

  // The empty file, made whole and moved to the name it is filled under.
  sqlite3* db = nullptr;
  if (sqlite3_open(made.c_str(), &db) != SQLITE_OK) die("open " + made);
  sql(db,
      "PRAGMA synchronous=OFF;PRAGMA page_size=2048;BEGIN;"
      "CREATE TABLE records(seq INTEGER PRIMARY KEY,OGRNO TEXT,OGRAD TEXT,OGRSOYAD TEXT,TOPLAM INTEGER,RPTKOD TEXT,"
      "k BLOB NOT NULL);CREATE INDEX i ON records(k,seq);COMMIT;PRAGMA journal_mode=WAL");
  if (sqlite3_close(db) != SQLITE_OK) die("close");
  sync_or_die(made);
  if (std::rename(made.c_str(), temp.c_str()) != 0) die("rename");
  sync_or_die(directory_of(temp), O_RDONLY | O_DIRECTORY);

  sqlite3* in = nullptr;
  if (sqlite3_open_v2(argv[1], &in, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) die("open " + std::string(argv[1]));
  sqlite3_stmt* read = prepare(in,
                               "SELECT OGRNO,OGRADI,OGRSOY,TOPLAM,BIRADI,BOLADI FROM records WHERE TOPLAM<=2000 "
                               "ORDER BY k_NOTKEY,seq LIMIT 1000");

  if (sqlite3_open(temp.c_str(), &db) != SQLITE_OK) die("open " + temp);
  sql(db, "PRAGMA synchronous=OFF;BEGIN IMMEDIATE");
  sqlite3_stmt* insert = prepare(db, "INSERT INTO records(OGRNO,OGRAD,OGRSOYAD,TOPLAM,RPTKOD,k) VALUES(?,?,?,?,?,?)");
  std::string unit;
  int count = 0;
  while (sqlite3_step(read) == SQLITE_ROW) {
    for (int i = 0; i < 3; ++i) {
      sqlite3_bind_text(insert, i + 1, reinterpret_cast<const char*>(sqlite3_column_text(read, i)),
                        sqlite3_column_bytes(read, i), SQLITE_STATIC);
    }
    sqlite3_bind_int(insert, 4, sqlite3_column_int(read, 3));
    unit.assign(reinterpret_cast<const char*>(sqlite3_column_text(read, 4)),
                static_cast<std::size_t>(sqlite3_column_bytes(read, 4)));
    unit += ' ';
    unit.append(reinterpret_cast<const char*>(sqlite3_column_text(read, 5)),
                static_cast<std::size_t>(sqlite3_column_bytes(read, 5)));
    sqlite3_bind_text(insert, 5, unit.data(), static_cast<int>(unit.size()), SQLITE_STATIC);
    sqlite3_bind_blob(insert, 6, sqlite3_column_text(read, 1), sqlite3_column_bytes(read, 1), SQLITE_STATIC);
    if (sqlite3_step(insert) != SQLITE_DONE) die("insert: " + std::string(sqlite3_errmsg(db)));
    sqlite3_reset(insert);
    ++count;
  }
  sqlite3_finalize(read);
  sqlite3_close(in);
  sql(db, "COMMIT");
  sqlite3_finalize(insert);
  // The last close copies the journal into the file.
  if (sqlite3_close(db) != SQLITE_OK) die("close");
  sync_or_die(temp);
  if (std::rename(temp.c_str(), out.c_str()) != 0) die("rename");
  sync_or_die(directory_of(out), O_RDONLY | O_DIRECTORY);
  std::printf("%d\n", count);
  return 0;
}
