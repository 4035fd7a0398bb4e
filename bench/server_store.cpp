// The result store on a database server against the fetch of the applicant
// rows alone, on the same server: N applicants made in OGR.BURS, then in
// interleaved pairs (a) every active row fetched as the evaluation fetches
// it (pages of the key) and (b) the same fetch with each row copied into a
// result and stored in batches of 500, each with its journal entry, in one
// transaction (no scoring: it costs the same either way), the table read
// on a thread of its own as the evaluation reads it. Then look-ups by
// number and corrections at random over the N results stored.
//
//   server_store CONNECTION postgresql|mariadb N [PAIRS]
//
// Prints each pair's times and ratio, then the medians; the look-up's and
// the correction's mean and worst time.

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "database/applicant_schema.h"
#include "database/applicants.h"
#include "database/odbc_applicant_table.h"
#include "database/odbc_connection.h"
#include "records/layout.h"
#include "records/result_records.h"
#include "serverstore/schema.h"
#include "serverstore/server_results.h"
#include "store/journal.h"

using namespace burs;

namespace {

[[noreturn]] void die(const std::string& why) {
  std::fprintf(stderr, "server_store: %s\n", why.c_str());
  std::exit(1);
}

void exec(database::OdbcConnection& c, const std::string& text) {
  database::OdbcStatement st(c);
  Status s = st.allocate();
  if (s) s = st.execute_direct(text, "");
  if (!s) die(s.text() + " in " + text.substr(0, 120));
}

double seconds_since(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

// N applicants made by the server itself: texts of hex digits to about
// their widths, a few units and departments, every row active.
void make_applicants(database::OdbcConnection& c, bool pg, long long n) {
  const auto dialect = pg ? database::Dialect::PostgreSql : database::Dialect::MariaDb;
  exec(c, pg ? "CREATE SCHEMA IF NOT EXISTS ogr" : "CREATE DATABASE IF NOT EXISTS OGR CHARACTER SET utf8mb4");
  exec(c, pg ? "DROP TABLE IF EXISTS ogr.burs" : "DROP TABLE IF EXISTS OGR.BURS");
  exec(c, database::create_table_sql(dialect));
  std::string cols, values;
  const auto fields = BRS::layout().fields;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const Field& f = fields[i];
    if (i) cols += ", ", values += ", ";
    cols += f.name;
    const std::string name = f.name;
    const std::string w = std::to_string(std::min(f.width, 32));
    const std::string g = pg ? "g::text" : "g";
    if (name == "OGRNO") {
      values += pg ? "lpad(g::text, 11, '0')" : "LPAD(g, 11, '0')";
    } else if (name == "BIRADI" || name == "BOLADI") {
      values += pg ? "'BİRİM ' || (g % 17)::text" : "CONCAT('BİRİM ', g % 17)";
    } else if (name == "HDUR") {
      values += "1";
    } else if (f.kind == Kind::Date) {
      values += "CURRENT_DATE";
    } else if (is_text(f.kind)) {
      values += pg ? "substr(md5(" + g + " || '" + name + "'), 1, " + w + ")"
                   : "SUBSTR(MD5(CONCAT(g, '" + name + "')), 1, " + w + ")";
    } else {
      values += "g % 7";
    }
  }
  const std::string table = pg ? "ogr.burs" : "OGR.BURS";
  const std::string count = std::to_string(n);
  if (pg) {
    exec(c, "INSERT INTO " + table + " (" + cols + ") SELECT " + values + " FROM generate_series(1, " + count + ") g");
  } else {
    exec(c, "SET SESSION max_recursive_iterations = " + std::to_string(n + 10));
    exec(c, "INSERT INTO " + table + " (" + cols +
                ") WITH RECURSIVE s(g) AS (SELECT 1 UNION ALL SELECT g + 1 FROM s "
                "WHERE g < " +
                count + ") SELECT " + values + " FROM s");
  }
}

// Every active applicant as the evaluation reads them; each row handed on.
template <class Each>
long long fetch(const std::string& connection, Each each) {
  auto table = database::make_odbc_applicant_table();
  if (Status s = table->open(connection); !s) die(s.text());
  if (Status s = table->select("SELECT * FROM OGR.BURS WHERE HDUR = 1"); !s) die(s.text());
  BRS rec;
  long long rows = 0;
  for (;;) {
    Status s = table->next(rec);
    if (s.is(Code::NoRecord)) break;
    if (!s) die(s.text());
    ++rows;
    each(rec);
  }
  return rows;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) die("usage: server_store CONNECTION postgresql|mariadb N [PAIRS]");
  const std::string connection = argv[1];
  const bool pg = std::string(argv[2]) == "postgresql";
  const long long n = std::atoll(argv[3]);
  const int pairs = argc > 4 ? std::atoi(argv[4]) : 3;
  const auto dialect = pg ? serverstore::Dialect::PostgreSql : serverstore::Dialect::MariaDb;
  const std::string schema = "BURS_BENCH";

  database::OdbcConnection c;
  if (Status s = c.connect(connection); !s) die(s.text());
  make_applicants(c, pg, n);
  exec(c, pg ? "DROP SCHEMA IF EXISTS " + schema + " CASCADE" : "DROP DATABASE IF EXISTS " + schema);
  if (Status s = serverstore::install_schema(c, dialect, schema); !s) die(s.text());

  std::vector<double> fetched, stored, ratios;
  std::string last_set;
  for (int pair = 0; pair < pairs; ++pair) {
    auto t = std::chrono::steady_clock::now();
    unsigned long long sum = 0;
    const long long rows = fetch(connection, [&](const BRS& r) { sum += static_cast<unsigned char>(r.OGRNO.v[10]); });
    const double a = seconds_since(t);

    last_set = "tur-" + std::to_string(pair);
    if (Status s = serverstore::create_result_set(c, dialect, last_set, schema); !s) die(s.text());
    serverstore::ServerResults results(c, dialect, schema);
    if (Status s = results.open(last_set); !s) die(s.text());
    t = std::chrono::steady_clock::now();
    std::vector<SON> batch;
    std::vector<bool> done;
    double in_insert = 0, in_commit = 0;
    auto flush = [&] {
      if (batch.empty()) return;
      const auto t0 = std::chrono::steady_clock::now();
      Status s = results.begin_change();
      if (s) s = results.insert_batch(batch, done);
      in_insert += seconds_since(t0);
      const auto t1 = std::chrono::steady_clock::now();
      if (s) s = results.append_entry(store::kEntryRunPart, "", "kaydedilen " + std::to_string(batch.size()), "");
      s = results.end_change(s);
      in_commit += seconds_since(t1);
      if (!s) die(s.text());
      batch.clear();
    };
    // As the evaluation does, the table is read on a thread of its own
    // while the rows before are stored.
    std::mutex m;
    std::condition_variable cv;
    std::deque<std::vector<SON>> ready;
    bool ended = false;
    std::thread reader([&] {
      std::vector<SON> part;
      auto hand_on = [&] {
        std::unique_lock lock(m);
        cv.wait(lock, [&] { return ready.size() < 4; });
        ready.push_back(std::move(part));
        part.clear();
        cv.notify_all();
      };
      fetch(connection, [&](const BRS& r) {
        SON son;
        copy_applicant_to_result(r, son);
        son.TOPLAM = static_cast<std::int32_t>(r.OGRNO.v[10] * 7 % 861);
        part.push_back(son);
        if (part.size() == 500) hand_on();
      });
      if (!part.empty()) hand_on();
      std::lock_guard lock(m);
      ended = true;
      cv.notify_all();
    });
    for (;;) {
      {
        std::unique_lock lock(m);
        cv.wait(lock, [&] { return !ready.empty() || ended; });
        if (ready.empty()) break;
        batch = std::move(ready.front());
        ready.pop_front();
        cv.notify_all();
      }
      flush();
    }
    reader.join();
    const double b = seconds_since(t);
    fetched.push_back(a);
    stored.push_back(b);
    ratios.push_back(b / a);
    std::printf(
        "pair %d: %lld rows (%llu), fetch %.2f s, fetch and store %.2f s, ratio %.2f (inserts %.2f s, entries "
        "and commits %.2f s)\n",
        pair + 1, rows, sum, a, b, b / a, in_insert, in_commit);
  }
  std::printf("median: fetch %.2f s, fetch and store %.2f s, ratio %.2f\n", median(fetched), median(stored),
              median(ratios));

  // Look-ups and corrections at random over the last set's results.
  serverstore::ServerResults results(c, dialect, schema);
  if (Status s = results.open(last_set); !s) die(s.text());
  std::mt19937 random(7);
  std::uniform_int_distribution<long long> pick(1, n);
  double look_sum = 0, look_worst = 0, fix_sum = 0, fix_worst = 0;
  constexpr int kTimes = 300;
  for (int i = 0; i < kTimes; ++i) {
    Pic<11> number;
    number.set_number(pick(random));
    SON r;
    long long version = 0;
    auto t = std::chrono::steady_clock::now();
    if (Status s = results.fetch(number.view(), r, version); !s) die(s.text());
    const double look = seconds_since(t);
    t = std::chrono::steady_clock::now();
    Status s = results.begin_change();
    SON now;
    long long v = 0;
    if (s) s = results.fetch(number.view(), now, v);
    now.TOPLAM = now.TOPLAM + 1;
    if (s) s = results.replace(number.view(), v, now);
    if (s) s = results.append_entry(store::kEntryCorrect, number.view(), "TOPLAM", "ölçüm");
    s = results.end_change(s);
    if (!s) die(s.text());
    const double fix = seconds_since(t);
    look_sum += look, fix_sum += fix;
    look_worst = std::max(look_worst, look), fix_worst = std::max(fix_worst, fix);
  }
  std::printf("look-up by number: mean %.2f ms, worst %.2f ms; correction: mean %.2f ms, worst %.2f ms (%d each)\n",
              1000 * look_sum / kTimes, 1000 * look_worst, 1000 * fix_sum / kTimes, 1000 * fix_worst, kTimes);
  return 0;
}
