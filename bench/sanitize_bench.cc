// Throughput of `sanitize` on a realistic 4 MiB mixed text and on adversarial
// families at 1 MiB and 4 MiB characters. After the runs, prints the
// 4 MiB / 1 MiB CPU time ratio of every family: linear scaling gives about
// 4. CPU time, since wall time on a shared machine is noisier.
//
//   build/release/bench/sanitize_bench [--benchmark_filter=...]

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include "qor-sanitize/sanitize.h"
#include "sanitize_corpus.h"

namespace {

constexpr std::size_t MIB = 1024 * 1024;
constexpr std::size_t TOOL_TEXT_LIMIT = 16384;

void run_sanitize(benchmark::State& state, const std::string& text) {
  for (auto _ : state) {
    std::string result = qor::sanitize(text, TOOL_TEXT_LIMIT);
    benchmark::DoNotOptimize(result);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
}

void register_benchmarks() {
  benchmark::RegisterBenchmark("mixed/4MiB", [](benchmark::State& state) {
    static const std::string text = qor::bench::mixed_text(4 * MIB);
    run_sanitize(state, text);
  })->Unit(benchmark::kMillisecond);
  for (const qor::bench::Family& family : qor::bench::adversarial_families()) {
    for (std::size_t mib : {1, 4}) {
      std::string name = std::string(family.name) + "/" + std::to_string(mib) + "MiB";
      benchmark::RegisterBenchmark(name.c_str(), [&family, mib](benchmark::State& state) {
        std::string text = family.make(mib * MIB);
        run_sanitize(state, text);
      })->Unit(benchmark::kMillisecond);
    }
  }
}

// Reports as usual and keeps the CPU time per iteration of each run by name.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration) {
        seconds_[run.benchmark_name()] = run.GetAdjustedCPUTime();
      }
    }
  }

  void print_ratios() const {
    std::printf("\n%-20s %10s\n", "family", "4MiB/1MiB");
    for (const auto& [name, time] : seconds_) {
      std::size_t slash = name.rfind("/1MiB");
      if (slash == std::string::npos) continue;
      auto large = seconds_.find(name.substr(0, slash) + "/4MiB");
      if (large == seconds_.end()) continue;
      std::printf("%-20s %10.2f\n", name.substr(0, slash).c_str(), large->second / time);
    }
  }

 private:
  std::map<std::string, double> seconds_;
};

}  // namespace

int main(int argc, char** argv) {
  register_benchmarks();
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.print_ratios();
  benchmark::Shutdown();
  return 0;
}
