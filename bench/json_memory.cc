// Peak resident memory of parse_json for one line of each shape of
// json_lines.h, as a multiple of the line's size; the line itself counts.
// With --to-value the document is also converted to a JsonValue, as the
// server does while its request path takes JsonValues.
//
//   build/release/bench/json_memory [--to-value] [MiB...]   (default 16)
//
// Each measurement runs in a child process of its own, so that one shape's
// allocations cannot hide another's peak.

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "json_lines.h"
#include "qor-contracts/json.h"

namespace {

constexpr std::size_t MIB = 1024 * 1024;

// A field of /proc/self/status in bytes, e.g. "VmRSS" or "VmHWM".
std::size_t status_bytes(std::string_view field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with(field) && line[field.size()] == ':') {
      return std::strtoull(line.c_str() + field.size() + 1, nullptr, 10) * 1024;
    }
  }
  return 0;
}

// Sets the peak resident size back to the current one.
void reset_peak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// Runs in the child: the peak while reading, over the line's size.
double peak_ratio(const qor::bench::LineShape& shape, std::size_t bytes, bool to_value) {
  std::size_t before_line = status_bytes("VmRSS");
  std::string line = shape.make(bytes);
  reset_peak();
  {
    auto document = qor::parse_json(line);
    if (!document) return -1;
    if (to_value) {
      qor::JsonValue value = qor::to_json_value(document->root());
      if (value.is_null()) return -1;
    }
  }
  return static_cast<double>(status_bytes("VmHWM") - before_line) /
         static_cast<double>(line.size());
}

double measure_in_child(const qor::bench::LineShape& shape, std::size_t bytes, bool to_value) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return -1;
  pid_t child = fork();
  if (child == 0) {
    double ratio = peak_ratio(shape, bytes, to_value);
    (void)!write(pipe_fds[1], &ratio, sizeof ratio);
    _exit(0);
  }
  close(pipe_fds[1]);
  double ratio = -1;
  if (read(pipe_fds[0], &ratio, sizeof ratio) != sizeof ratio) ratio = -1;
  close(pipe_fds[0]);
  waitpid(child, nullptr, 0);
  return ratio;
}

}  // namespace

int main(int argc, char** argv) {
  bool to_value = false;
  std::vector<std::size_t> sizes;
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) == "--to-value") {
      to_value = true;
    } else {
      sizes.push_back(std::strtoull(argv[i], nullptr, 10));
    }
  }
  if (sizes.empty()) sizes.push_back(16);
  std::printf("peak resident memory / line size%s\n", to_value ? " (document and JsonValue)" : "");
  std::printf("%-16s", "shape");
  for (std::size_t mib : sizes) std::printf(" %7zuMiB", mib);
  std::printf("\n");
  for (const qor::bench::LineShape& shape : qor::bench::line_shapes()) {
    std::printf("%-16s", std::string(shape.name).c_str());
    for (std::size_t mib : sizes) {
      std::printf(" %10.2f", measure_in_child(shape, mib * MIB, to_value));
    }
    std::printf("\n");
  }
  return 0;
}
