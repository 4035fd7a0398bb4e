// The floor of the full export: the results read from the result file in
// score order, one ordered pass over the whole applicant table through the
// ODBC driver (columns bound once, as wide text) whose rows are joined in
// memory to the results by number, then the same fixed-width lines written
// and synced. The records library gives the lines' layout and the copies by
// field name.
//
//   floor_export CONNECTION RESULT_FILE OUTPUT

#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

#include "floor_support.h"
#include "records/calendar.h"
#include "records/cp1254.h"
#include "records/export_records.h"
#include "records/result_records.h"

using namespace floor_support;
using namespace burs;

namespace {

std::string_view column(sqlite3_stmt* st, int i) {
  return {reinterpret_cast<const char*>(sqlite3_column_text(st, i)),
          static_cast<std::size_t>(sqlite3_column_bytes(st, i))};
}

// Wide text (UTF-16 bytes) to Windows-1254, into `out` (which keeps its
// storage from one value to the next); ASCII is copied as it is.
void narrow(const BoundRow& row, std::size_t i, std::string& out) {
  const auto* w = reinterpret_cast<const char16_t*>(row.text(i));
  const std::size_t n = static_cast<std::size_t>(row.length(i)) / 2;
  out.resize(n);
  std::size_t to = 0;
  for (std::size_t k = 0; k < n; ++k) {
    const char16_t c = w[k];
    if (c < 0x80) {
      out[to++] = static_cast<char>(c);
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      if (c <= 0xDBFF && k + 1 < n && w[k + 1] >= 0xDC00 && w[k + 1] <= 0xDFFF) ++k;
      out[to++] = '?';
    } else {
      out[to++] = unicode_to_cp1254(c);
    }
  }
  out.resize(to);
}

// The digits of a student number, blanks around them allowed; -1 otherwise.
long long number_of(std::string_view s) {
  s = trim(s);
  if (s.empty() || s.size() > 11) return -1;
  long long n = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
  }
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) die("usage: floor_export CONNECTION RESULT_FILE OUTPUT");
  const CopyMap result_to_line(SON::layout(), ASC::layout());
  const CopyMap applicant_to_line(BRS::layout(), ASC::layout());

  // The results, in score order, as lines without the applicant's fields.
  sqlite3* in = nullptr;
  if (sqlite3_open_v2(argv[2], &in, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) die("open " + std::string(argv[2]));
  std::string cols;
  for (const Field& f : SON::layout().fields) cols += (cols.empty() ? "\"" : ",\"") + std::string(f.name) + "\"";
  sqlite3_stmt* read = prepare(in, "SELECT " + cols + " FROM records ORDER BY k_NOTKEY,seq");
  std::vector<ASC> lines;
  std::vector<std::int32_t> totals;
  std::unordered_map<long long, std::size_t> by_number;
  SON son;
  std::string text;
  while (sqlite3_step(read) == SQLITE_ROW) {
    int i = 0;
    for (const Field& f : SON::layout().fields) {
      if (is_text(f.kind)) {
        from_utf8(column(read, i), text);
        set_field_text(&son, f, text);
      } else {
        set_field_int(&son, f, sqlite3_column_int64(read, i));
      }
      ++i;
    }
    lines.emplace_back();
    result_to_line.copy(&son, &lines.back());
    totals.push_back(son.TOPLAM);
    const long long n = number_of(son.OGRNO.view());
    if (n >= 0) by_number.emplace(n, lines.size() - 1);
  }
  sqlite3_finalize(read);
  sqlite3_close(in);

  // One ordered pass over the table.
  Odbc odbc(argv[1]);
  odbc.exec("SELECT * FROM BURS ORDER BY OGRNO");
  BoundRow row(odbc.st, true);
  std::vector<const Field*> fields;
  for (const std::string& name : row.names) {
    const int i = BRS::layout().index_of(name);
    fields.push_back(i < 0 ? nullptr : &BRS::layout().fields[static_cast<std::size_t>(i)]);
  }
  const int number = row.index_of("OGRNO");
  if (number < 0) die("the table lacks OGRNO");
  BRS brs;
  long long found = 0;
  for (;;) {
    if (!odbc.next_row()) break;
    narrow(row, static_cast<std::size_t>(number), text);
    const auto at = by_number.find(number_of(text));
    if (at == by_number.end()) continue;
    brs.clear();
    for (std::size_t i = 0; i < row.size(); ++i) {
      const Field* f = fields[i];
      if (!f || row.null(i)) continue;
      narrow(row, i, text);
      if (f->kind == Kind::Date) {
        set_field_int(&brs, *f, parse_iso_date(std::string_view(text).substr(0, 10)));
      } else if (f->kind == Kind::Pic && number_of(text) >= 0) {
        set_field_int(&brs, *f, number_of(text));
      } else {
        set_field_from_text(&brs, *f, text);
      }
    }
    applicant_to_line.copy(&brs, &lines[at->second]);
    ++found;
  }

  std::FILE* f = std::fopen(argv[3], "wb");
  if (!f) die("open " + std::string(argv[3]));
  static char buffer[1 << 20];
  std::setvbuf(f, buffer, _IOFBF, sizeof buffer);
  ASC header;
  set_titles(&header, ASC::layout(), asc_titles());
  std::string line = fixed_width_line(&header, ASC::layout());
  line += "\r\n";
  std::fwrite(line.data(), 1, line.size(), f);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    lines[i].TOPLAM = std::to_string(totals[i]);
    line = fixed_width_line(&lines[i], ASC::layout());
    line += "\r\n";
    std::fwrite(line.data(), 1, line.size(), f);
  }
  if (std::fflush(f) != 0 || ::fsync(::fileno(f)) != 0 || std::fclose(f) != 0) die("write");
  std::printf("%zu %lld\n", lines.size(), found);
  return 0;
}
