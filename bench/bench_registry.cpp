// Reading a registry file value written over many continued lines.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "database/registry.h"

namespace {

namespace database = burs::database;

// A REGEDIT4 file whose connection value is an expandable string of `n`
// letters, one letter a line.
std::string write_long_value(const std::string& dir, long long n) {
  const std::string file = dir + "/registry.reg";
  std::ofstream out(file, std::ios::binary);
  out << "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\DORVA\\ORACLE]\r\n\"ipdc\"=hex(2):\\\r\n";
  for (long long i = 0; i < n; ++i) out << "  41,\\\r\n";
  out << "  00\r\n";
  return file;
}

void BM_ReadContinuedValue(benchmark::State& state) {
  char tmpl[] = "/tmp/burs-bench-XXXXXX";
  const std::string dir = ::mkdtemp(tmpl);
  const std::string file = write_long_value(dir, state.range(0));
  for (auto _ : state) {
    const auto v = database::read_reg_file_value(file, database::kConnectionKey, database::kConnectionValueName);
    if (!v || v->size() != static_cast<std::size_t>(state.range(0))) state.SkipWithError("wrong value");
    benchmark::DoNotOptimize(v);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_ReadContinuedValue)->Arg(30000)->Arg(300000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
