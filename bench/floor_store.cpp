// The evaluation's storage alone, in variants of its shape: the records of a
// result file that the program wrote, read into memory first, then added
// again one transaction per add into a new file, the WAL synced every 20
// adds, as the evaluation adds them (WAL, synchronous=NORMAL). The schema is
// the source file's own (its column and key definitions, its key bytes),
// changed only as the options say, so that each variant's cost is the
// storage's alone: no ODBC, no scoring, no key encoding.
//
//   floor_store [OPTIONS] SOURCE OUTPUT
//
//   --page-size N     pages of N bytes (the result file's: 2048)
//   --cache-kib N     SQLite's page cache of N KiB (SQLite's default: 2000)
//   --checkpoint N    the WAL copied into the file past N pages (10000; 0:
//                     only at the close)
//   --mmap-mib N      reads through a memory map of N MiB (0: none)
//   --record columns  one column per field, as the result file (default)
//   --record blob     the fields in one BLOB (a change of the file's form)
//   --keys table      the key columns in the record, each indexed (default)
//   --keys apart      the keys only in tables of their own (WITHOUT ROWID,
//                     key and sequence), none in the record (a change of
//                     the file's form)
//   --keys none       the key columns in the record, none indexed: what one
//                     transaction per add of the record alone costs
//   --notkey-seq no   the key by total indexed without the explicit
//                     sequence column (the row id ends every index entry)
//   --keys-short      the unit key's collated texts without their byte
//                     tie-break (the key's encoding: a change of the form)
//   --limit N         the first N records only
//
// Prints one line: adds, the adding's wall and CPU seconds, WAL frames
// written per add, page-cache misses per add, and the file's size.

#include <sqlite3.h>
#include <sys/resource.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "floor_support.h"

using namespace floor_support;

namespace {

double now() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

double cpu() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// One value of a source row: an integer, or text/blob bytes.
struct Value {
  int type;
  long long i;
  std::string bytes;
};

// Frames appended to the WAL, summed over the commits (a checkpoint starts
// the log anew, so a smaller count is all new).
long long frames = 0;
int last_wal = 0;
int on_commit(void*, sqlite3*, const char*, int pages) {
  frames += pages >= last_wal ? pages - last_wal : pages;
  last_wal = pages;
  return SQLITE_OK;
}

// The collated texts of the unit key without their tie-break bytes: each
// text's weights end at its 00 byte, followed by as many bytes of the text.
std::string shortened(const std::string& key) {
  // The key is (weights 00 text) 00 00 twice, then the total and the number
  // (see store/key_codec.cpp); only the first two parts are cut.
  std::string out;
  std::size_t at = 0;
  for (int part = 0; part < 2 && at < key.size(); ++part) {
    const std::size_t end = key.find(std::string("\0\0", 2), at);
    if (end == std::string::npos) return key;
    // The part's body: the weights, the escaped 00 (00 FF), the text.
    const std::string body = key.substr(at, end - at);
    const std::size_t sep = body.find(std::string("\0\xFF", 2));
    out += sep == std::string::npos ? body : body.substr(0, sep);
    out += std::string("\0\0", 2);
    at = end + 2;
  }
  out += key.substr(at);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  int page_size = 2048, checkpoint = 10000, cache_kib = 0, mmap_mib = 0;
  long long limit = -1;
  bool blob = false, apart = false, unindexed = false, notkey_seq = true, keys_short = false;
  int a = 1;
  for (; a + 1 < argc && std::strncmp(argv[a], "--", 2) == 0; ++a) {
    const std::string opt = argv[a];
    if (opt == "--keys-short") {
      keys_short = true;
      continue;
    }
    const std::string v = argv[++a];
    if (opt == "--page-size") {
      page_size = std::atoi(v.c_str());
    } else if (opt == "--cache-kib") {
      cache_kib = std::atoi(v.c_str());
    } else if (opt == "--checkpoint") {
      checkpoint = std::atoi(v.c_str());
    } else if (opt == "--mmap-mib") {
      mmap_mib = std::atoi(v.c_str());
    } else if (opt == "--record") {
      blob = v == "blob";
    } else if (opt == "--keys") {
      apart = v == "apart";
      unindexed = v == "none";
    } else if (opt == "--notkey-seq") {
      notkey_seq = v != "no";
    } else if (opt == "--limit") {
      limit = std::atoll(v.c_str());
    } else {
      die("floor_store: unknown option " + opt);
    }
  }
  if (argc - a != 2) die("usage: floor_store [OPTIONS] SOURCE OUTPUT");
  const std::string out = argv[a + 1];

  // The source's records in order of addition, every column but seq.
  sqlite3* in = nullptr;
  if (sqlite3_open_v2(argv[a], &in, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) die("open " + std::string(argv[a]));
  sqlite3_stmt* cols = prepare(in, "SELECT name, type FROM pragma_table_info('records') WHERE name<>'seq'");
  std::vector<std::string> names, types;
  while (sqlite3_step(cols) == SQLITE_ROW) {
    names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(cols, 0)));
    types.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(cols, 1)));
  }
  sqlite3_finalize(cols);
  std::vector<std::size_t> fields, keys;  // indexes into names
  for (std::size_t i = 0; i < names.size(); ++i) (names[i].rfind("k_", 0) == 0 ? keys : fields).push_back(i);
  std::string list;
  for (std::size_t i = 0; i < names.size(); ++i) list += (i ? ",\"" : "\"") + names[i] + "\"";
  sqlite3_stmt* read = prepare(in, "SELECT " + list + " FROM records ORDER BY seq");
  std::vector<std::vector<Value>> rows;
  while (sqlite3_step(read) == SQLITE_ROW && (limit < 0 || static_cast<long long>(rows.size()) < limit)) {
    std::vector<Value>& r = rows.emplace_back(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
      r[i].type = sqlite3_column_type(read, static_cast<int>(i));
      if (r[i].type == SQLITE_INTEGER) {
        r[i].i = sqlite3_column_int64(read, static_cast<int>(i));
      } else {
        const auto* b = static_cast<const char*>(sqlite3_column_blob(read, static_cast<int>(i)));
        r[i].bytes.assign(b ? b : "", static_cast<std::size_t>(sqlite3_column_bytes(read, static_cast<int>(i))));
      }
    }
    if (keys_short) {
      for (std::size_t k : keys) {
        if (names[k] == "k_KODKEY") r[k].bytes = shortened(r[k].bytes);
      }
    }
  }
  sqlite3_finalize(read);
  sqlite3_close(in);

  sqlite3* db = nullptr;
  if (sqlite3_open(out.c_str(), &db) != SQLITE_OK) die("open " + out);
  std::string setup =
      "PRAGMA page_size=" + std::to_string(page_size) +
      ";PRAGMA journal_mode=WAL;PRAGMA synchronous=NORMAL;PRAGMA wal_autocheckpoint=" + std::to_string(checkpoint) +
      ";";
  if (cache_kib > 0) setup += "PRAGMA cache_size=-" + std::to_string(cache_kib) + ";";
  if (mmap_mib > 0) setup += "PRAGMA mmap_size=" + std::to_string(static_cast<long long>(mmap_mib) << 20) + ";";
  sql(db, setup);

  // The table and the keys.
  std::string ddl = "CREATE TABLE records(seq INTEGER PRIMARY KEY";
  std::string ins = "INSERT INTO records(";
  std::string params;
  int n_params = 0;
  auto column = [&](const std::string& name, const std::string& type) {
    ddl += ",\"" + name + "\" " + type;
    ins += (n_params ? ",\"" : "\"") + name + "\"";
    params += n_params++ ? ",?" : "?";
  };
  if (blob) {
    column("data", "BLOB");
  } else {
    for (std::size_t i : fields) column(names[i], types[i]);
  }
  if (!apart) {
    for (std::size_t k : keys) column(names[k], "BLOB NOT NULL");
  }
  ddl += ");";
  std::vector<sqlite3_stmt*> key_inserts;
  if (apart) {
    for (std::size_t k : keys) {
      const std::string t = "t" + names[k];
      ddl += "CREATE TABLE " + t + "(k BLOB NOT NULL, seq INTEGER NOT NULL, PRIMARY KEY(k, seq)) WITHOUT ROWID;";
    }
  } else if (!unindexed) {
    for (std::size_t k : keys) {
      const bool dup = names[k] == "k_NOTKEY";
      ddl += std::string("CREATE ") + (dup ? "" : "UNIQUE ") + "INDEX \"i" + names[k] + "\" ON records(\"" + names[k] +
             "\"" + (dup && notkey_seq ? ",seq" : "") + ");";
    }
  }
  sql(db, ddl);
  sqlite3_stmt* insert = prepare(db, ins + ") VALUES(" + params + ")");
  if (apart) {
    for (std::size_t k : keys) key_inserts.push_back(prepare(db, "INSERT INTO t" + names[k] + " VALUES(?,?)"));
  }
  sqlite3_wal_hook(db, on_commit, nullptr);

  const double wall0 = now(), cpu0 = cpu();
  std::string packed;
  long long count = 0;
  for (const std::vector<Value>& r : rows) {
    if (apart) sql(db, "BEGIN");
    int p = 1;
    if (blob) {
      // Each field's bytes after its length.
      packed.clear();
      for (std::size_t i : fields) {
        const Value& v = r[i];
        if (v.type == SQLITE_INTEGER) {
          packed.append(reinterpret_cast<const char*>(&v.i), sizeof v.i);
        } else {
          packed += static_cast<char>(v.bytes.size() & 0x7F);
          if (v.bytes.size() > 0x7F) packed += static_cast<char>(v.bytes.size() >> 7);
          packed += v.bytes;
        }
      }
      sqlite3_bind_blob(insert, p++, packed.data(), static_cast<int>(packed.size()), SQLITE_STATIC);
    } else {
      for (std::size_t i : fields) {
        const Value& v = r[i];
        if (v.type == SQLITE_INTEGER) {
          sqlite3_bind_int64(insert, p++, v.i);
        } else if (v.type == SQLITE_NULL) {
          sqlite3_bind_null(insert, p++);
        } else {
          sqlite3_bind_text(insert, p++, v.bytes.data(), static_cast<int>(v.bytes.size()), SQLITE_STATIC);
        }
      }
    }
    if (!apart) {
      for (std::size_t k : keys)
        sqlite3_bind_blob(insert, p++, r[k].bytes.data(), static_cast<int>(r[k].bytes.size()), SQLITE_STATIC);
    }
    if (sqlite3_step(insert) != SQLITE_DONE) die("insert: " + std::string(sqlite3_errmsg(db)));
    sqlite3_reset(insert);
    if (apart) {
      const long long seq = sqlite3_last_insert_rowid(db);
      for (std::size_t j = 0; j < keys.size(); ++j) {
        sqlite3_stmt* st = key_inserts[j];
        sqlite3_bind_blob(st, 1, r[keys[j]].bytes.data(), static_cast<int>(r[keys[j]].bytes.size()), SQLITE_STATIC);
        sqlite3_bind_int64(st, 2, seq);
        if (sqlite3_step(st) != SQLITE_DONE) die("insert key: " + std::string(sqlite3_errmsg(db)));
        sqlite3_reset(st);
      }
      sql(db, "COMMIT");
    }
    if (++count % 20 == 0) sync_file(out + "-wal");
  }
  int hits = 0, misses = 0, hi = 0;
  sqlite3_db_status(db, SQLITE_DBSTATUS_CACHE_HIT, &hits, &hi, 0);
  sqlite3_db_status(db, SQLITE_DBSTATUS_CACHE_MISS, &misses, &hi, 0);
  const double wall1 = now(), cpu1 = cpu();
  sqlite3_finalize(insert);
  for (sqlite3_stmt* st : key_inserts) sqlite3_finalize(st);
  if (sqlite3_close(db) != SQLITE_OK) die("close");
  const double wall2 = now(), cpu2 = cpu();
  long long size = 0;
  if (std::FILE* f = std::fopen(out.c_str(), "rb")) {
    std::fseek(f, 0, SEEK_END);
    size = std::ftell(f);
    std::fclose(f);
  }
  const double per = count ? static_cast<double>(count) : 1.0;
  std::printf(
      "%lld adds=%lld add_wall=%.4f add_cpu=%.4f close_wall=%.4f close_cpu=%.4f frames_per_add=%.2f "
      "misses_per_add=%.3f hits_per_add=%.1f file_MB=%.2f\n",
      count, count, wall1 - wall0, cpu1 - cpu0, wall2 - wall1, cpu2 - cpu1, static_cast<double>(frames) / per,
      static_cast<double>(misses) / per, static_cast<double>(hits) / per, static_cast<double>(size) / 1e6);
  return 0;
}
