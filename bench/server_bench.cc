// Drives the qor-companion binary over pipes, as an MCP client does, and
// prints its cold start, round-trip latency, pipelined throughput and peak
// memory beside the goals for each. Figures depend on the machine and its
// load, so a missed goal is reported, never failed; the exit status is 1 only
// when the server answers something other than what was asked.
//
// The server runs with an empty environment, so no figure depends on the
// files of whoever runs the benchmark.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "child_process.h"

namespace qor::testing {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int COLD_STARTS = 200;
constexpr int ROUND_TRIP_WARM_UP = 2'000;
constexpr int ROUND_TRIPS = 20'000;
constexpr int PIPELINED_REQUESTS = 300'000;
constexpr std::size_t HUGE_LINE_BYTES = 100 * 1024 * 1024;

constexpr double COLD_START_GOAL_MS = 3.0;
constexpr double ROUND_TRIP_GOAL_US = 25.0;
constexpr double THROUGHPUT_GOAL = 100'000.0;
constexpr double PEAK_RSS_GOAL_MIB = 6.0;

constexpr std::string_view INITIALIZE =
    R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-11-25","capabilities":{},"clientInfo":{"name":"bench","version":"1.0"}}})"
    "\n";
constexpr std::string_view TOOLS_LIST =
    R"({"jsonrpc":"2.0","id":2,"method":"tools/list"})"
    "\n";
constexpr std::string_view DISCOVER =
    R"({"jsonrpc":"2.0","id":3,"method":"server/discover","params":{"_meta":{"io.modelcontextprotocol/protocolVersion":"2026-07-28","io.modelcontextprotocol/clientCapabilities":{}}}})"
    "\n";

// The pipelined mix, in the order it is sent, each with the start of the
// success reply it must get.
struct MixedRequest {
  std::string_view line;
  std::string_view reply_prefix;
};
constexpr MixedRequest MIX[] = {
    {INITIALIZE, R"({"jsonrpc":"2.0","id":1,"result":{"protocolVersion":"2025-11-25",)"},
    {TOOLS_LIST, R"({"jsonrpc":"2.0","id":2,"result":{"tools":[)"},
    {DISCOVER, R"({"jsonrpc":"2.0","id":3,"result":{"supportedVersions":["2026-07-28"],)"},
};
constexpr std::size_t MIX_SIZE = std::size(MIX);

struct Percentiles {
  double p50, p90, p99;
};

bool matches(const std::optional<std::string>& reply, std::string_view prefix) {
  return reply && reply->starts_with(prefix);
}

void expect_reply(const std::optional<std::string>& reply, std::string_view prefix) {
  if (!matches(reply, prefix)) {
    throw std::runtime_error("unexpected reply, wanted one starting with " +
                             std::string(prefix) + "\ngot: " +
                             (reply ? reply->substr(0, 300) : "end of output"));
  }
}

// Nearest-rank percentiles.
Percentiles percentiles(std::vector<double> samples) {
  std::sort(samples.begin(), samples.end());
  auto at = [&](double fraction) {
    std::size_t rank = static_cast<std::size_t>(std::ceil(fraction * samples.size()));
    return samples[std::max<std::size_t>(rank, 1) - 1];
  };
  return {at(0.50), at(0.90), at(0.99)};
}

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// A memory figure of the running process from /proc, such as "VmHWM:", the
// high-water mark of its resident memory. Read while the server still runs:
// the rusage of a forked child also counts the pages it shared with its
// parent before exec.
double memory_mib(pid_t pid, std::string_view field_name) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string field;
  while (status >> field) {
    if (field == field_name) {
      double kib = 0;
      status >> kib;
      return kib / 1024;
    }
  }
  throw std::runtime_error("no " + std::string(field_name) + " for the server process");
}

double peak_rss_mib(pid_t pid) { return memory_mib(pid, "VmHWM:"); }

// Nanoseconds the single-threaded server has run on a CPU and has waited,
// runnable, for one. The second separates the server's own cost from delays
// on a shared machine.
struct SchedulerTimes {
  double on_cpu_ns = 0;
  double waiting_ns = 0;
};

SchedulerTimes scheduler_times(pid_t pid) {
  std::ifstream schedstat("/proc/" + std::to_string(pid) + "/schedstat");
  SchedulerTimes times;
  if (!(schedstat >> times.on_cpu_ns >> times.waiting_ns)) {
    throw std::runtime_error("no schedstat for the server process");
  }
  return times;
}

void finish(ChildProcess& server) {
  server.close_input();
  if (server.wait() != 0) throw std::runtime_error("server exited with a nonzero status");
}

const char* verdict(bool met) { return met ? "met" : "MISSED"; }

// The share of time in which some task on the machine waited for a CPU,
// averaged over the last minute: on a shared machine, the context that the
// figures need. Empty where the kernel does not report it.
std::string cpu_pressure() {
  std::ifstream pressure("/proc/pressure/cpu");
  std::string field;
  while (pressure >> field) {
    if (field.starts_with("avg60=")) return field.substr(6) + "%";
  }
  return "";
}

void report_cold_start() {
  std::vector<double> samples_ms;
  for (int i = 0; i < COLD_STARTS; ++i) {
    Clock::time_point start = Clock::now();
    ChildProcess server(QOR_COMPANION_BINARY, {});
    server.write(INITIALIZE);
    std::optional<std::string> reply = server.read_line();
    samples_ms.push_back(seconds_since(start) * 1e3);
    expect_reply(reply, MIX[0].reply_prefix);
    finish(server);
  }
  Percentiles p = percentiles(std::move(samples_ms));
  std::printf("cold start to first initialize reply (%d spawns): median %.2f ms, p90 %.2f ms"
              "  [goal < %.0f ms: %s]\n",
              COLD_STARTS, p.p50, p.p90, COLD_START_GOAL_MS,
              verdict(p.p50 < COLD_START_GOAL_MS));
}

void report_round_trip() {
  ChildProcess server(QOR_COMPANION_BINARY, {});
  auto round_trip = [&] {
    server.write(TOOLS_LIST);
    return server.read_line();
  };
  for (int i = 0; i < ROUND_TRIP_WARM_UP; ++i) expect_reply(round_trip(), MIX[1].reply_prefix);
  std::vector<double> samples_us;
  samples_us.reserve(ROUND_TRIPS);
  SchedulerTimes before = scheduler_times(server.pid());
  for (int i = 0; i < ROUND_TRIPS; ++i) {
    Clock::time_point start = Clock::now();
    std::optional<std::string> reply = round_trip();
    samples_us.push_back(seconds_since(start) * 1e6);
    expect_reply(reply, MIX[1].reply_prefix);
  }
  SchedulerTimes after = scheduler_times(server.pid());
  finish(server);
  Percentiles p = percentiles(std::move(samples_us));
  std::printf("tools/list round trip (%d sequential): p50 %.1f us, p90 %.1f us, p99 %.1f us"
              "  [goal p50 < %.0f us: %s]\n",
              ROUND_TRIPS, p.p50, p.p90, p.p99, ROUND_TRIP_GOAL_US,
              verdict(p.p50 < ROUND_TRIP_GOAL_US));
  std::printf("  per round trip the server ran %.1f us and waited %.1f us for a CPU\n",
              (after.on_cpu_ns - before.on_cpu_ns) / ROUND_TRIPS / 1e3,
              (after.waiting_ns - before.waiting_ns) / ROUND_TRIPS / 1e3);
}

std::string pipelined_input() {
  std::string input;
  for (int i = 0; i < PIPELINED_REQUESTS; ++i) input += MIX[i % MIX_SIZE].line;
  return input;
}

void report_pipelined() {
  std::string input = pipelined_input();
  ChildProcess server(QOR_COMPANION_BINARY, {});
  Clock::time_point start = Clock::now();
  SchedulerTimes before = scheduler_times(server.pid());
  std::thread writer([&] { server.write(input); });
  bool all_match = true;
  for (int i = 0; i < PIPELINED_REQUESTS && all_match; ++i) {
    all_match = matches(server.read_line(), MIX[i % MIX_SIZE].reply_prefix);
  }
  double elapsed = seconds_since(start);
  // A server stuck on a full output pipe would keep the writer waiting.
  if (!all_match) server.close_output();
  writer.join();
  if (!all_match) throw std::runtime_error("unexpected reply in the pipelined run");
  SchedulerTimes after = scheduler_times(server.pid());
  double rss = peak_rss_mib(server.pid());
  finish(server);
  double rate = PIPELINED_REQUESTS / elapsed;
  std::printf("pipelined initialize/tools/list/server/discover mix (%d requests): %.0f requests/s"
              "  [goal >= %.0f/s: %s]\n",
              PIPELINED_REQUESTS, rate, THROUGHPUT_GOAL, verdict(rate >= THROUGHPUT_GOAL));
  std::printf("  per request the server ran %.2f us and waited %.2f us for a CPU\n",
              (after.on_cpu_ns - before.on_cpu_ns) / PIPELINED_REQUESTS / 1e3,
              (after.waiting_ns - before.waiting_ns) / PIPELINED_REQUESTS / 1e3);
  std::printf("peak RSS of the server after the pipelined run: %.2f MiB"
              "  [goal < %.0f MiB: %s]\n",
              rss, PEAK_RSS_GOAL_MIB, verdict(rss < PEAK_RSS_GOAL_MIB));
}

// A method name of HUGE_LINE_BYTES comes back inside the "method not found"
// error, so the server holds the line, its parse and its reply at once. What
// stays resident after one more small request shows whether the server gives
// that memory back.
void report_huge_line() {
  std::string request = R"({"jsonrpc":"2.0","id":4,"method":")";
  request.append(HUGE_LINE_BYTES, 'm');
  request += "\"}\n";
  ChildProcess server(QOR_COMPANION_BINARY, {});
  Clock::time_point start = Clock::now();
  server.write(request);
  std::optional<std::string> reply = server.read_line();
  double elapsed = seconds_since(start);
  expect_reply(reply, R"({"jsonrpc":"2.0","id":4,"error":{"code":-32601,"message":"method not found: mmm)");
  if (reply->size() < HUGE_LINE_BYTES) throw std::runtime_error("huge reply cut short");
  server.write(TOOLS_LIST);
  expect_reply(server.read_line(), MIX[1].reply_prefix);
  double rss = peak_rss_mib(server.pid());
  double resident = memory_mib(server.pid(), "VmRSS:");
  finish(server);
  double line_mib = static_cast<double>(request.size()) / (1024 * 1024);
  std::printf("peak RSS of the server after one %.0f MiB line: %.1f MiB (%.1f times the line),"
              " answered in %.2f s; %.1f MiB still resident after the next request\n",
              line_mib, rss, rss / line_mib, elapsed, resident);
}

}  // namespace
}  // namespace qor::testing

int main() {
  using namespace qor::testing;
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  std::printf("qor-companion server benchmark: %s\n", QOR_COMPANION_BINARY);
  try {
    report_cold_start();
    report_round_trip();
    report_pipelined();
    report_huge_line();
    if (std::string pressure = cpu_pressure(); !pressure.empty()) {
      std::printf("CPU pressure on the machine over the last minute: %s\n", pressure.c_str());
    }
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "benchmark stopped: %s\n", failure.what());
    return 1;
  }
  return 0;
}
