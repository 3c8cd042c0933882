// Throughput of the sanitizer on a realistic 4 MiB mixed text and on
// adversarial families, each beside a plain RE2 run of the same rules (see
// sanitize_reference.h), plus the peak heap of one sanitize call. After the
// runs it prints, per text: MB/s of `sanitize` with a tool's output limit
// (the product figure) and of `redact`, the full passes over the whole text;
// MB/s of the reference and how many times faster `redact` is, since the
// reference too redacts the whole text; the 4 MiB / 1 MiB CPU time ratio of
// `redact` (linear scaling gives about 4) and the heap peak over the
// input's size. Then the strict profile's full passes ("strict/..." runs,
// with its own adversarial families), and the strict / default CPU time
// ratio on the mixed text, of the full passes and of the product call, the
// two profiles timed in turn. CPU time, since wall time on a shared machine
// is noisier.
//
//   build/release/bench/sanitize_bench [--benchmark_filter=...] [--benchmark_repetitions=N]

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <new>
#include <string>

#include "qor-sanitize/internal/redact.h"
#include "qor-sanitize/sanitize.h"
#include "sanitize_corpus.h"
#include "sanitize_reference.h"

namespace {

// Live and peak heap bytes of the process, for the memory column. Counted by
// the replaced global allocation functions below; the benchmark's work is on
// one thread.
std::size_t live_bytes = 0;
std::size_t peak_bytes = 0;

void* counted_allocation(std::size_t size) {
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  live_bytes += malloc_usable_size(p);
  if (live_bytes > peak_bytes) peak_bytes = live_bytes;
  return p;
}

void counted_release(void* p) {
  if (p == nullptr) return;
  live_bytes -= malloc_usable_size(p);
  std::free(p);
}

}  // namespace

void* operator new(std::size_t size) { return counted_allocation(size); }
void* operator new[](std::size_t size) { return counted_allocation(size); }
void operator delete(void* p) noexcept { counted_release(p); }
void operator delete[](void* p) noexcept { counted_release(p); }
void operator delete(void* p, std::size_t) noexcept { counted_release(p); }
void operator delete[](void* p, std::size_t) noexcept { counted_release(p); }

namespace {

constexpr std::size_t MIB = 1024 * 1024;
constexpr std::size_t TOOL_TEXT_LIMIT = 16384;
constexpr std::string_view REDACT = "redact";
constexpr std::string_view SANITIZE = "sanitize";
constexpr std::string_view REFERENCE = "re2";
constexpr std::string_view STRICT = "strict";
constexpr std::string_view STRICT_SANITIZE = "strict-sanitize";

struct Text {
  std::string name;
  std::string (*make)(std::size_t chars);
};

std::vector<Text> texts() {
  std::vector<Text> all = {{"mixed", qor::bench::mixed_text}};
  for (const qor::bench::Family& family : qor::bench::adversarial_families()) {
    all.push_back({std::string(family.name), family.make});
  }
  return all;
}

std::vector<Text> strict_texts() {
  std::vector<Text> all = texts();
  for (const qor::bench::Family& family : qor::bench::strict_adversarial_families()) {
    all.push_back({std::string(family.name), family.make});
  }
  return all;
}

template <typename Redact>
void run(benchmark::State& state, const std::string& text, Redact redact) {
  for (auto _ : state) {
    std::string result = redact(text);
    benchmark::DoNotOptimize(result);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
}

std::string benchmark_name(std::string_view engine, const std::string& text, std::size_t mib) {
  return std::string(engine) + "/" + text + "/" + std::to_string(mib) + "MiB";
}

// A text's full redaction is registered before its other runs: readers of
// the JSON output hold the first run of a text against the reference.
void register_benchmarks() {
  for (const Text& text : texts()) {
    for (std::size_t mib : {1, 4}) {
      benchmark::RegisterBenchmark(
          benchmark_name(REDACT, text.name, mib).c_str(), [text, mib](benchmark::State& state) {
            std::string input = text.make(mib * MIB);
            run(state, input, [](const std::string& t) { return qor::redact(t, qor::RedactionProfile::DEFAULT); });
          })->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark(
        benchmark_name(SANITIZE, text.name, 4).c_str(), [text](benchmark::State& state) {
          std::string input = text.make(4 * MIB);
          run(state, input, [](const std::string& t) {
            return qor::sanitize(t, TOOL_TEXT_LIMIT, qor::RedactionProfile::DEFAULT);
          });
        })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(
        benchmark_name(REFERENCE, text.name, 4).c_str(), [text](benchmark::State& state) {
          std::string input = text.make(4 * MIB);
          qor::bench::prepare_reference();
          run(state, input, [](const std::string& t) {
            return qor::bench::reference_redact(t, qor::RedactionProfile::DEFAULT);
          });
        })->Unit(benchmark::kMillisecond);
  }
  for (const Text& text : strict_texts()) {
    for (std::size_t mib : {1, 4}) {
      benchmark::RegisterBenchmark(
          benchmark_name(STRICT, text.name, mib).c_str(), [text, mib](benchmark::State& state) {
            std::string input = text.make(mib * MIB);
            run(state, input, [](const std::string& t) {
              return qor::redact(t, qor::RedactionProfile::STRICT);
            });
          })->Unit(benchmark::kMillisecond);
    }
  }
  benchmark::RegisterBenchmark(
      benchmark_name(STRICT_SANITIZE, "mixed", 4).c_str(), [](benchmark::State& state) {
        std::string input = qor::bench::mixed_text(4 * MIB);
        run(state, input, [](const std::string& t) {
          return qor::sanitize(t, TOOL_TEXT_LIMIT, qor::RedactionProfile::STRICT);
        });
      })->Unit(benchmark::kMillisecond);
}

// Reports as usual and keeps the CPU time per iteration and bytes per
// second of each run by name; of a repeated run, the fastest repetition,
// the one the other load on a shared machine disturbed least.
class TableReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration) continue;
      double seconds = run.GetAdjustedCPUTime();
      auto [kept, first] = figures_.try_emplace(run.benchmark_name());
      if (!first && kept->second.seconds <= seconds) continue;
      kept->second.seconds = seconds;
      auto bytes = run.counters.find("bytes_per_second");
      if (bytes != run.counters.end()) kept->second.mb_per_second = bytes->second.value / 1e6;
    }
  }

  void print_table() const {
    std::printf("\n%-18s %13s %11s %9s %14s %10s %10s\n", "text (4 MiB)", "sanitize MB/s",
                "redact MB/s", "RE2 MB/s", "x faster (RE2)", "4MiB/1MiB", "peak/size");
    for (const Text& text : texts()) {
      const Figures* product = find(benchmark_name(SANITIZE, text.name, 4));
      const Figures* large = find(benchmark_name(REDACT, text.name, 4));
      const Figures* small = find(benchmark_name(REDACT, text.name, 1));
      const Figures* reference = find(benchmark_name(REFERENCE, text.name, 4));
      if (product == nullptr && large == nullptr) continue;
      std::printf("%-18s", text.name.c_str());
      print_figure(13, product == nullptr ? nullptr : &product->mb_per_second);
      print_figure(11, large == nullptr ? nullptr : &large->mb_per_second);
      print_figure(9, reference == nullptr ? nullptr : &reference->mb_per_second);
      print_ratio(14, reference, large);
      print_ratio(10, large, small);
      std::printf(" %10.2f\n", peak_over_size(text));
    }
    std::printf("\nx faster (RE2): the reference's CPU time over redact's, both redacting the\n"
                "whole text; 4MiB/1MiB: redact's. peak/size: the heap's peak during one\n"
                "sanitize call, input included, over the input's size.\n");
    print_strict_table();
  }

 private:
  void print_strict_table() const {
    std::printf("\n%-18s %13s %10s\n", "strict (4 MiB)", "MB/s", "4MiB/1MiB");
    for (const Text& text : strict_texts()) {
      const Figures* large = find(benchmark_name(STRICT, text.name, 4));
      const Figures* small = find(benchmark_name(STRICT, text.name, 1));
      if (large == nullptr || small == nullptr) continue;
      std::printf("%-18s %13.1f %10.2f\n", text.name.c_str(), large->mb_per_second,
                  large->seconds / small->seconds);
    }
    std::printf("\n");
    print_strict_ratio(REDACT, REDACT, STRICT);
    print_strict_ratio(SANITIZE, SANITIZE, STRICT_SANITIZE);
  }

  // Printed when both runs on the mixed text ran. The two profiles' calls
  // are timed in turn, so that a machine that speeds up or slows down
  // between the benchmark's runs weighs on both alike; of each, the fastest.
  void print_strict_ratio(std::string_view call, std::string_view by_default,
                          std::string_view strict) const {
    if (find(benchmark_name(by_default, "mixed", 4)) == nullptr ||
        find(benchmark_name(strict, "mixed", 4)) == nullptr) {
      return;
    }
    std::string input = qor::bench::mixed_text(4 * MIB);
    auto run_once = [&input, call](qor::RedactionProfile profile) {
      std::clock_t start = std::clock();
      std::string result = call == REDACT ? qor::redact(input, profile)
                                          : qor::sanitize(input, TOOL_TEXT_LIMIT, profile);
      benchmark::DoNotOptimize(result);
      return static_cast<double>(std::clock() - start);
    };
    constexpr int TURNS = 15;
    double fastest_default = 0;
    double fastest_strict = 0;
    for (int turn = 0; turn < TURNS; ++turn) {
      double by_default_time = run_once(qor::RedactionProfile::DEFAULT);
      double strict_time = run_once(qor::RedactionProfile::STRICT);
      if (turn == 0 || by_default_time < fastest_default) fastest_default = by_default_time;
      if (turn == 0 || strict_time < fastest_strict) fastest_strict = strict_time;
    }
    std::printf("mixed, strict / default CPU time, %.*s: %.2f\n", static_cast<int>(call.size()),
                call.data(), fastest_strict / fastest_default);
  }

  struct Figures {
    double seconds = 0;
    double mb_per_second = 0;
  };

  // A column's figure, or "-" when its run was filtered out.
  static void print_figure(int width, const double* figure) {
    if (figure == nullptr) {
      std::printf(" %*s", width, "-");
    } else {
      std::printf(" %*.1f", width, *figure);
    }
  }

  // The CPU time of `slower` over that of `faster`, or "-".
  static void print_ratio(int width, const Figures* slower, const Figures* faster) {
    if (slower == nullptr || faster == nullptr) {
      std::printf(" %*s", width, "-");
    } else {
      std::printf(" %*.2f", width, slower->seconds / faster->seconds);
    }
  }

  const Figures* find(const std::string& name) const {
    auto it = figures_.find(name);
    return it == figures_.end() ? nullptr : &it->second;
  }

  static double peak_over_size(const Text& text) {
    std::string input = text.make(4 * MIB);
    std::size_t before = live_bytes;
    peak_bytes = live_bytes;
    std::string result = qor::sanitize(input, TOOL_TEXT_LIMIT, qor::RedactionProfile::DEFAULT);
    benchmark::DoNotOptimize(result);
    std::size_t working = peak_bytes - before;
    return static_cast<double>(input.size() + working) / static_cast<double>(input.size());
  }

  std::map<std::string, Figures> figures_;
};

}  // namespace

int main(int argc, char** argv) {
  register_benchmarks();
  benchmark::Initialize(&argc, argv);
  TableReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.print_table();
  benchmark::Shutdown();
  return 0;
}
