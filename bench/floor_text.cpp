// The floor of the text name listing: the rows of a ranking file read in
// order of addition and the same fixed-width lines (Windows-1254, CR LF)
// written, then synced. The line's layout comes from the records library.
//
//   floor_text RANKING_FILE OUTPUT

#include <cstdio>
#include <string>

#include "floor_support.h"
#include "records/cp1254.h"
#include "records/export_records.h"

using namespace floor_support;

namespace {

void put_line(std::FILE* f, const burs::TXT& txt) {
  const std::string line = burs::fixed_width_line(&txt, burs::TXT::layout());
  std::fwrite(line.data(), 1, line.size(), f);
  std::fwrite("\r\n", 1, 2, f);
}

std::string_view column(sqlite3_stmt* st, int i) {
  return {reinterpret_cast<const char*>(sqlite3_column_text(st, i)),
          static_cast<std::size_t>(sqlite3_column_bytes(st, i))};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) die("usage: floor_text RANKING_FILE OUTPUT");
  sqlite3* in = nullptr;
  if (sqlite3_open_v2(argv[1], &in, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) die("open " + std::string(argv[1]));
  sqlite3_stmt* read = prepare(in, "SELECT OGRNO,OGRAD,OGRSOYAD,TOPLAM,RPTKOD FROM records ORDER BY seq LIMIT 1000");
  std::FILE* f = std::fopen(argv[2], "wb");
  if (!f) die("open " + std::string(argv[2]));

  burs::TXT txt;
  burs::set_titles(&txt, burs::TXT::layout(), burs::txt_titles());
  put_line(f, txt);
  int count = 0;
  char buf[32];
  while (sqlite3_step(read) == SQLITE_ROW) {
    std::snprintf(buf, sizeof buf, "%4d", ++count);
    txt.SIR_NUM = std::string_view(buf);
    txt.OGRNO.set_number(sqlite3_column_int64(read, 0));
    txt.AD = burs::from_utf8(column(read, 1));
    txt.SOYAD = burs::from_utf8(column(read, 2));
    txt.PUAN = std::to_string(sqlite3_column_int(read, 3));
    txt.RPTKOD = burs::from_utf8(column(read, 4));
    put_line(f, txt);
  }
  sqlite3_finalize(read);
  sqlite3_close(in);
  if (std::fflush(f) != 0 || ::fsync(::fileno(f)) != 0 || std::fclose(f) != 0) die("write");
  std::printf("%d\n", count);
  return 0;
}
