// Throughput of `sanitize` on a realistic 4 MiB mixed text and on adversarial
// families at 1 MiB and 4 MiB characters, with the default profile and with
// the strict one (the runs ending in "/strict"). After the runs, prints the
// 4 MiB / 1 MiB CPU time ratio of every family: linear scaling gives about
// 4; and the strict / default CPU time ratio on the mixed text. CPU time,
// since wall time on a shared machine is noisier.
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

void run_sanitize(benchmark::State& state, const std::string& text,
                  qor::RedactionProfile profile = qor::RedactionProfile::DEFAULT) {
  for (auto _ : state) {
    std::string result = qor::sanitize(text, TOOL_TEXT_LIMIT, profile);
    benchmark::DoNotOptimize(result);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
}

void register_families(const std::vector<qor::bench::Family>& families,
                       qor::RedactionProfile profile) {
  std::string suffix = profile == qor::RedactionProfile::STRICT ? "/strict" : "";
  for (const qor::bench::Family& family : families) {
    for (std::size_t mib : {1, 4}) {
      std::string name = std::string(family.name) + "/" + std::to_string(mib) + "MiB" + suffix;
      benchmark::RegisterBenchmark(name.c_str(), [&family, mib, profile](benchmark::State& state) {
        std::string text = family.make(mib * MIB);
        run_sanitize(state, text, profile);
      })->Unit(benchmark::kMillisecond);
    }
  }
}

void register_benchmarks() {
  benchmark::RegisterBenchmark("mixed/4MiB", [](benchmark::State& state) {
    static const std::string text = qor::bench::mixed_text(4 * MIB);
    run_sanitize(state, text);
  })->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("mixed/4MiB/strict", [](benchmark::State& state) {
    static const std::string text = qor::bench::mixed_text(4 * MIB);
    run_sanitize(state, text, qor::RedactionProfile::STRICT);
  })->Unit(benchmark::kMillisecond);
  register_families(qor::bench::adversarial_families(), qor::RedactionProfile::DEFAULT);
  register_families(qor::bench::adversarial_families(), qor::RedactionProfile::STRICT);
  register_families(qor::bench::strict_adversarial_families(), qor::RedactionProfile::STRICT);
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
    std::printf("\n%-28s %10s\n", "family", "4MiB/1MiB");
    for (const auto& [name, time] : seconds_) {
      std::size_t slash = name.find("/1MiB");
      if (slash == std::string::npos) continue;
      std::string large_name = name;
      large_name.replace(slash, 5, "/4MiB");
      auto large = seconds_.find(large_name);
      if (large == seconds_.end()) continue;
      std::string family = name.substr(0, slash) + name.substr(slash + 5);
      std::printf("%-28s %10.2f\n", family.c_str(), large->second / time);
    }
    auto by_default = seconds_.find("mixed/4MiB");
    auto strict = seconds_.find("mixed/4MiB/strict");
    if (by_default != seconds_.end() && strict != seconds_.end()) {
      std::printf("\nmixed/4MiB strict/default %.2f\n", strict->second / by_default->second);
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
