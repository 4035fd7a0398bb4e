// Scoring and the whole evaluation run (score, store, list) of N applicants,
// with windows of different cost: one that ignores everything, one that keeps
// the latest texts and repaints at most 30 times a second as the real windows
// do, and the test recorder that keeps every value. The difference between
// them is what showing every criterion costs.

#include <benchmark/benchmark.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "evaluation/evaluation_run.h"
#include "evaluation/scoring_rules.h"
#include "support/fake_applicants.h"
#include "support/recorder.h"

namespace {

// A benchmark whose store operations fail measures nothing: it stops.
void must(const burs::Status& s) {
  if (s) return;
  std::fprintf(stderr, "%s\n", burs::with_file(s).c_str());
  std::abort();
}

using namespace burs;

BRS make(int i) {
  static const char* const codes[] = {"01", "02", "03", "04", "05", "06", "07", "08", "09", "10"};
  BRS b;
  b.OGRNO.set_number(20240000000LL + i);
  b.OGRADI = "AHMET";
  b.OGRSOY = "YILMAZ";
  b.OZDUR = i % 7 == 0 ? "E" : " ";
  b.GELIR = codes[i % 10];
  b.SOSGUV = codes[(i / 3) % 10];
  b.KARDES = codes[(i / 7) % 10];
  b.BABAMESLEK = codes[(i / 11) % 10];
  b.KIRA = std::to_string(i % 17);
  b.K1IS = i % 2 ? "HAYIR" : "EVET";
  b.PARA8 = i % 3 ? "1" : " ";
  return b;
}

// Keeps the texts and "repaints" no more often than a screen shows.
class ThrottledWindow : public ui::Window {
 public:
  void set_zone(int zone, std::string_view text) override { zones_[zone & 3].assign(text); }
  void set_progress(int value) override { progress_ = value; }
  void set_field(std::string_view, std::string_view text) override { count_.assign(text); }
  void redraw() override {
    const auto now = std::chrono::steady_clock::now();
    if (now - last_ < std::chrono::milliseconds(33)) return;
    last_ = now;
    benchmark::DoNotOptimize(zones_[1].size() + count_.size() + static_cast<std::size_t>(progress_));
  }
  void close() override {}

 private:
  std::string zones_[4];
  std::string count_;
  int progress_ = 0;
  std::chrono::steady_clock::time_point last_{};
};

void BM_Score(benchmark::State& state) {
  std::vector<BRS> rows;
  for (int i = 0; i < 1000; ++i) rows.push_back(make(i));
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(evaluation::score(rows[i++ % rows.size()]).value());
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_Score);

void BM_ScoreShown(benchmark::State& state) {
  std::vector<BRS> rows;
  for (int i = 0; i < 1000; ++i) rows.push_back(make(i));
  Globals glo;
  ThrottledWindow w;
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(evaluation::score(rows[i++ % rows.size()], glo, w).value());
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_ScoreShown);

enum WindowKind { kNull, kThrottled, kRecorder };

void BM_EvaluationRun(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const auto kind = static_cast<WindowKind>(state.range(1));
  char tmpl[] = "/tmp/burs-bench-XXXXXX";
  const std::string dir = ::mkdtemp(tmpl);
  auto fake = std::make_unique<test::FakeApplicants>();
  for (int i = 0; i < n; ++i) fake->rows.push_back(make(i));
  Program p(std::move(fake));
  p.local_results()->set_name(dir + "/Sonuc.tps");
  for (auto _ : state) {
    state.PauseTiming();
    p.BURS().close();
    p.SONUC.close();
    must(p.local_results()->create());
    must(p.local_results()->open());
    ui::Recorder recorder;
    std::unique_ptr<ui::Window> window;
    if (kind == kNull) window = std::make_unique<ui::NullWindow>();
    if (kind == kThrottled) window = std::make_unique<ThrottledWindow>();
    if (kind == kRecorder) window = recorder.open_progress_window("DEGERLENDIRME", 0, 100, 3);
    state.ResumeTiming();

    evaluation::EvaluationRun run(p, *window, recorder, "DSN=bench");
    run.opened();
    benchmark::DoNotOptimize(run.stored());

    state.PauseTiming();
    window.reset();
    recorder.events.clear();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * n);
  p.SONUC.close();
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_EvaluationRun)
    ->ArgNames({"applicants", "window"})
    ->Args({2000, kNull})
    ->Args({2000, kThrottled})
    ->Args({2000, kRecorder})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
