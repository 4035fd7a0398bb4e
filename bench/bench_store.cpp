// Adding results to the result file and walking it in score order.

#include <benchmark/benchmark.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>

#include <filesystem>

#include "records/result_records.h"
#include "store/indexed_file.h"

namespace {

// A benchmark whose store operations fail measures nothing: it stops.
void must(const burs::Status& s) {
  if (s) return;
  std::fprintf(stderr, "%s\n", burs::with_file(s).c_str());
  std::abort();
}

using burs::SON;
namespace store = burs::store;

std::string temp_dir() {
  char tmpl[] = "/tmp/burs-bench-XXXXXX";
  return ::mkdtemp(tmpl);
}

SON make(long long i) {
  SON s;
  s.OGRNO.set_number(i * 7919 % 100000000000LL);
  s.OGRADI = "AHMET";
  s.OGRSOY = "YILMAZ";
  s.BIRADI = "FEN FAKULTESI";
  s.BOLADI = "FIZIK";
  s.TOPLAM = static_cast<int>(i * 31 % 861);
  return s;
}

void BM_AddResults(benchmark::State& state) {
  const std::string dir = temp_dir();
  long long n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    store::File<SON> f(store::result_file_kind());
    f.set_name(dir + "/Sonuc.tps");
    must(f.create());
    must(f.open());
    state.ResumeTiming();
    for (long long i = 0; i < state.range(0); ++i) {
      must(f.add(make(i)));
      if (i % 20 == 19) must(f.commit());
    }
    n += state.range(0);
  }
  state.SetItemsProcessed(n);
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_AddResults)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_WalkByScore(benchmark::State& state) {
  const std::string dir = temp_dir();
  store::File<SON> f(store::result_file_kind());
  f.set_name(dir + "/Sonuc.tps");
  must(f.create());
  must(f.open());
  for (long long i = 0; i < state.range(0); ++i) must(f.add(make(i)));
  long long n = 0;
  for (auto _ : state) {
    SON at;
    at.TOPLAM = 2000;
    must(f.set(store::NOTKEY, at));
    SON r;
    while (f.next(r)) ++n;
  }
  state.SetItemsProcessed(n);
  f.close();
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_WalkByScore)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
