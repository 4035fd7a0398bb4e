// Loading the result list: the search screen's window opening on a result
// file, against the batch tool's "results" reading the same file (in-process,
// its listing to /dev/null). The window runs on the offscreen platform unless
// QT_QPA_PLATFORM names another one.
//
// The result file has 36,600 results (what 40,000 demo applicants give), or
// is the "Sonuc.tps" of the directory that BURS_BENCH_RESULTS_DIR names.

#include <benchmark/benchmark.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>

#include <QApplication>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "gui/qt_frontend.h"
#include "gui/search_screen_window.h"
#include "records/result_records.h"
#include "state/program.h"
#include "store/indexed_file.h"

namespace {

using namespace burs;

constexpr long long kResults = 36600;

// A benchmark whose store operations fail measures nothing: it stops.
void must(const Status& s) {
  if (s) return;
  std::fprintf(stderr, "%s\n", with_file(s).c_str());
  std::abort();
}

SON make(long long i) {
  static const char* const units[] = {"FEN FAKULTESI", "TIP FAKULTESI", "HUKUK FAKULTESI", "EGITIM FAKULTESI"};
  static const char* const departments[] = {"FIZIK", "TIP", "HUKUK", "TARIH", "MATEMATIK"};
  SON s;
  s.OGRNO.set_number(20240000000LL + i * 7919 % 1000000);
  s.OGRADI = "AHMET";
  s.OGRSOY = "YILMAZ";
  s.BIRADI = units[i % 4];
  s.BOLADI = departments[i % 5];
  s.TOPLAM = static_cast<int>(i * 31 % 861);
  return s;
}

// The directory of the result file, made once for every benchmark.
class Results {
 public:
  Results() {
    if (const char* given = std::getenv("BURS_BENCH_RESULTS_DIR"); given && *given) {
      dir_ = std::filesystem::absolute(given).string();
      return;
    }
    char tmpl[] = "/tmp/burs-bench-XXXXXX";
    dir_ = ::mkdtemp(tmpl);
    owned_ = true;
    store::File<SON> f(store::result_file_kind());
    f.set_name(file());
    must(f.create());
    must(f.open());
    for (long long i = 0; i < kResults; ++i) {
      must(f.add(make(i)));
      if (i % 1000 == 999) must(f.commit());
    }
    f.close();
  }
  ~Results() {
    if (owned_) std::filesystem::remove_all(dir_);
  }
  const std::string& dir() const { return dir_; }
  std::string file() const { return dir_ + "/Sonuc.tps"; }

 private:
  std::string dir_;
  bool owned_ = false;
};

const Results& results() {
  static const Results r;
  return r;
}

void BM_BatchResults(benchmark::State& state) {
  const std::string dir = results().dir();
  const std::string registry = dir + "/bench-registry.reg";
  std::FILE* null = std::fopen("/dev/null", "w");
  std::vector<std::string> words = {"burs-batch", "--dir", dir, "--registry", registry, "results"};
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  for (auto _ : state) {
    if (cli::run(static_cast<int>(argv.size()), argv.data(), stdin, null, null) != cli::kExitOk) {
      state.SkipWithError("burs-batch results failed");
      break;
    }
  }
  std::fclose(null);
  std::filesystem::remove(registry);
}
BENCHMARK(BM_BatchResults)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_SearchScreenOpen(benchmark::State& state) {
  Program p;
  p.local_results()->set_name(results().file());
  must(p.local_results()->open());
  qt::QtFrontend ui;
  long long rows = 0;
  for (auto _ : state) {
    auto window = std::make_unique<qt::SearchScreenWindow>(p, ui);
    if (!window->start()) {
      state.SkipWithError("the search screen did not open");
      break;
    }
    rows = static_cast<long long>(p.SONUCQUE.count());
    state.PauseTiming();
    window->done(QDialog::Accepted);
    window.reset();
    QApplication::processEvents();
    state.ResumeTiming();
  }
  state.counters["results"] = static_cast<double>(rows);
  p.SONUC.close();
}
BENCHMARK(BM_SearchScreenOpen)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
