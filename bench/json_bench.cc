// Throughput of parse_json on the shapes of json_lines.h at 1, 4 and 16 MiB
// and on one realistic request. After the runs, prints the 16 MiB / 1 MiB
// CPU time ratio of every shape: linear time gives about 16.
//
//   build/release/bench/json_bench [--benchmark_filter=...]

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include "json_lines.h"
#include "qor-contracts/json.h"

namespace {

constexpr std::size_t MIB = 1024 * 1024;

void run_parse(benchmark::State& state, const std::string& line) {
  for (auto _ : state) {
    auto document = qor::parse_json(line);
    if (!document) state.SkipWithError("the line does not parse");
    benchmark::DoNotOptimize(document);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(line.size()));
}

void register_benchmarks() {
  for (const qor::bench::LineShape& shape : qor::bench::line_shapes()) {
    for (std::size_t mib : {1, 4, 16}) {
      std::string name = std::string(shape.name) + "/" + std::to_string(mib) + "MiB";
      benchmark::RegisterBenchmark(name.c_str(), [&shape, mib](benchmark::State& state) {
        std::string line = shape.make(mib * MIB);
        run_parse(state, line);
      })->Unit(benchmark::kMillisecond);
    }
  }
  benchmark::RegisterBenchmark("realistic_request", [](benchmark::State& state) {
    std::string line = qor::bench::realistic_request();
    run_parse(state, line);
  });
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
    std::printf("\n%-20s %12s\n", "shape", "16MiB/1MiB");
    for (const auto& [name, time] : seconds_) {
      std::size_t slash = name.rfind("/1MiB");
      if (slash == std::string::npos) continue;
      auto large = seconds_.find(name.substr(0, slash) + "/16MiB");
      if (large == seconds_.end()) continue;
      std::printf("%-20s %12.2f\n", name.substr(0, slash).c_str(), large->second / time);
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
