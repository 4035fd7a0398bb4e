// The full ASCII export of N results against its yardstick, on the demo
// database (SQLite through its ODBC driver) and on PostgreSQL (when
// BURS_TEST_PG_CONN names a server, as scripts/test-postgres.sh sets it).
//
// BM_Export: the export as the windows run it (the result queue loaded,
// then "BILGI.TXT" written, one look-up in the applicant table per result).
// BM_OrderedPass: the yardstick, the least the same output can cost: one
// ordered pass over the whole applicant table whose rows are joined in memory
// to the results by number, then the same lines written in the export's
// order. The export should grow linearly with N and stay within a small
// factor of the yardstick.
//
// The applicant table holds N + N/10 applicants; N of them have a result.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "database/demo_data.h"
#include "database/odbc_applicant_table.h"
#include "outputs/ascii_export.h"
#include "outputs/ranked_transfer.h"
#include "records/export_records.h"
#include "records/layout.h"
#include "state/program.h"
#include "store/indexed_file.h"
#include "store/text_writer.h"
#include "support/test_postgres.h"

namespace {

using namespace burs;

enum Db { kSqlite, kPostgres };

class NullFrontend : public ui::Frontend {
 public:
  int messages = 0;
  void message(std::string_view) override { ++messages; }
  ui::StopAnswer stop(std::string_view) override {
    ++messages;
    return ui::StopAnswer::GoOn;
  }
  std::unique_ptr<ui::Window> open_progress_window(std::string_view, int, int, int) override {
    return std::make_unique<ui::NullWindow>();
  }
};

// An applicant table of n + n/10 applicants, a result file with n of them,
// and a program with both open; made once per database and size.
class Fixture {
 public:
  Fixture(Db db, int n) : dir_(make_dir()) {
    std::filesystem::current_path(dir_);
    if (db == kSqlite) {
      const std::string path = dir_ + "/" + database::kDemoDatabaseName;
      if (!database::write_demo_database(path, n + n / 10)) throw std::runtime_error("demo database not written");
      connection_ = database::demo_connection_text(database::find_sqlite_odbc_driver(), path);
    } else {
      pg_ = std::make_unique<test::PgDatabase>();
      pg_->exec(fill_sql(n + n / 10));
      pg_->exec("ANALYZE ogr.burs");
      connection_ = pg_->connection();
    }
    p_ = std::make_unique<Program>(database::make_odbc_applicant_table());
    p_->local_results()->set_name(dir_ + "/Sonuc.tps");
    if (!p_->local_results()->create() || !p_->local_results()->open())
      throw std::runtime_error("result file not made");
    if (!p_->BURS().open(connection_)) throw std::runtime_error("applicant table not opened");
    // Results for ten of every eleven applicants, totals spread over 0 to 1999.
    if (!p_->BURS().select("SELECT * FROM BURS ORDER BY OGRNO")) throw std::runtime_error("table not read");
    BRS brs;
    int row = 0;
    while (results_ < n && p_->BURS().next(brs)) {
      if (row++ % 11 == 10) continue;
      SON son;
      copy_applicant_to_result(brs, son);
      son.OGRNO.set_number(brs.OGRNO.number());
      son.TOPLAM = static_cast<std::int32_t>((results_ * 7919LL) % 2000);
      if (!p_->SONUC.add(son)) throw std::runtime_error("result not stored");
      ++results_;
    }
  }
  ~Fixture() {
    p_.reset();
    pg_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  Program& program() { return *p_; }
  int results() const { return results_; }
  const std::string& dir() const { return dir_; }

 private:
  static std::string make_dir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "burs-bench-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) throw std::runtime_error("no temporary directory");
    return tmpl;
  }

  // Every column filled to its width, so that rows are as wide as they get.
  static std::string fill_sql(int rows) {
    std::string cols, values;
    for (const Field& f : BRS::layout().fields) {
      if (!cols.empty()) cols += ", ", values += ", ";
      cols += f.name;
      const std::string name = f.name;
      if (name == "OGRNO") {
        values += "lpad((20240000000 + i)::text, 11, '0')";
      } else if (f.kind == Kind::Date) {
        values += "DATE '2024-09-02' + (i % 30)";
      } else if (f.kind == Kind::U8) {
        values += "1";
      } else {
        values += "left(repeat('" + name + "' || i::text || 'Ğ', 60), " + std::to_string(f.width) + ")";
      }
    }
    return "INSERT INTO ogr.burs (" + cols + ") SELECT " + values + " FROM generate_series(1, " + std::to_string(rows) +
           ") AS s(i)";
  }

  std::string dir_;
  std::string connection_;
  std::unique_ptr<test::PgDatabase> pg_;
  std::unique_ptr<Program> p_;
  int results_ = 0;
};

Fixture& fixture(Db db, int n) {
  static std::map<std::pair<int, int>, std::unique_ptr<Fixture>> made;
  auto& f = made[{db, n}];
  if (!f) f = std::make_unique<Fixture>(db, n);
  std::filesystem::current_path(f->dir());
  return *f;
}

bool available(benchmark::State& state, Db db) {
  if (db == kSqlite && database::find_sqlite_odbc_driver().empty()) {
    state.SkipWithError("the SQLite ODBC driver is not installed");
    return false;
  }
  if (db == kPostgres && !test::PgDatabase::available()) {
    state.SkipWithError("BURS_TEST_PG_CONN is not set");
    return false;
  }
  return true;
}

void BM_Export(benchmark::State& state) {
  const auto db = static_cast<Db>(state.range(0));
  if (!available(state, db)) return;
  Fixture& f = fixture(db, static_cast<int>(state.range(1)));
  std::int64_t found = 0;
  for (auto _ : state) {
    NullFrontend ui;
    ui::NullWindow window;
    outputs::AsciiExport report(f.program(), window, ui);
    report.opened();
    report.close_event();
    if (ui.messages != 0 || report.written() != f.results()) state.SkipWithError("the export failed");
    found = report.found();
  }
  state.counters["results"] = f.results();
  state.counters["found"] = static_cast<double>(found);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * f.results());
}

void BM_OrderedPass(benchmark::State& state) {
  const auto db = static_cast<Db>(state.range(0));
  if (!available(state, db)) return;
  Fixture& f = fixture(db, static_cast<int>(state.range(1)));
  Program& p = f.program();
  const CopyMap result_to_line(SON::layout(), ASC::layout());
  const CopyMap applicant_to_line(BRS::layout(), ASC::layout());
  std::int64_t found = 0;
  for (auto _ : state) {
    // The results' numbers, then one ordered pass over the table keeping the
    // rows of those numbers.
    std::unordered_map<std::int64_t, BRS> rows;
    SON son;
    son.TOPLAM = outputs::kHighestTotal;
    (void)p.SONUC.for_each(store::NOTKEY, son, [&](const SON& r) {
      rows[r.OGRNO.number()];
      return true;
    });
    if (!p.BURS().select("SELECT * FROM BURS ORDER BY OGRNO")) state.SkipWithError("table not read");
    BRS brs;
    while (p.BURS().next(brs)) {
      const auto number = database::student_number(p.BURS().number_as_read());
      if (!number) continue;
      const auto at = rows.find(*number);
      if (at != rows.end()) at->second = brs;
    }
    // The same lines in the export's order.
    store::TextWriter file;
    file.set_name("BILGI.TXT");
    if (!file.create() || !file.open()) state.SkipWithError("file not made");
    ASC asc;
    set_titles(&asc, ASC::layout(), asc_titles());
    (void)file.append(fixed_width_line(&asc, ASC::layout()));
    found = 0;
    son.TOPLAM = outputs::kHighestTotal;
    (void)p.SONUC.for_each(store::NOTKEY, son, [&](const SON& r) {
      asc.clear();
      result_to_line.copy(&r, &asc);
      const auto at = rows.find(r.OGRNO.number());
      if (at != rows.end() && !at->second.OGRNO.blank()) {
        applicant_to_line.copy(&at->second, &asc);
        ++found;
      }
      asc.TOPLAM = std::to_string(r.TOPLAM);
      (void)file.append(fixed_width_line(&asc, ASC::layout()));
      return true;
    });
    (void)file.close();
  }
  state.counters["results"] = f.results();
  state.counters["found"] = static_cast<double>(found);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * f.results());
}

void sizes(benchmark::internal::Benchmark* b) {
  b->ArgNames({"db", "results"});
  for (const int db : {kSqlite, kPostgres}) {
    for (const int n : {5000, 10000, 20000}) b->Args({db, n});
  }
  b->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);
}

BENCHMARK(BM_Export)->Apply(sizes);
BENCHMARK(BM_OrderedPass)->Apply(sizes);

}  // namespace

BENCHMARK_MAIN();
