// Counts what the strict redaction profile replaces in text that carries no
// secret. Reads text on standard input, drops lines that are not valid UTF-8
// or hold a zero byte, sanitizes the rest in chunks of about a megabyte with
// both profiles, and prints the megabytes read, the replacements of each
// profile and the strict profile's additional replacements per megabyte.
// With --show N it also prints the first N lines the strict profile changes.
//
//   strict_false_alarms [--show N] < text

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <limits>
#include <string>
#include <string_view>

#include "qor-sanitize/sanitize.h"
#include "qor-text/unicode_text.h"

namespace {

constexpr std::size_t CHUNK_BYTES = 1 << 20;
constexpr std::string_view MARKER = "[REDACTED";

bool is_plain_text(std::string_view line) {
  return qor::is_valid_utf8(line) && line.find('\0') == std::string_view::npos;
}

std::size_t count_markers(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t at = text.find(MARKER); at != std::string_view::npos;
       at = text.find(MARKER, at + 1)) {
    ++count;
  }
  return count;
}

std::string sanitized(std::string_view text, qor::RedactionProfile profile) {
  return qor::sanitize(text, std::numeric_limits<std::size_t>::max(), profile);
}

struct Totals {
  std::size_t bytes = 0;
  std::size_t default_replacements = 0;
  std::size_t strict_replacements = 0;
  std::size_t lines_to_show = 0;
};

// Prints the lines where the two outputs differ; both have the same lines,
// since no strict rule replaces a line break.
void show_changes(std::string_view by_default, std::string_view strict, Totals& totals) {
  while (totals.lines_to_show > 0 && !by_default.empty() && !strict.empty()) {
    std::size_t a = by_default.find('\n');
    std::size_t b = strict.find('\n');
    std::string_view line_a = by_default.substr(0, a);
    std::string_view line_b = strict.substr(0, b);
    if (line_a != line_b) {
      std::printf("- %.*s\n+ %.*s\n", static_cast<int>(line_a.size()), line_a.data(),
                  static_cast<int>(line_b.size()), line_b.data());
      --totals.lines_to_show;
    }
    if (a == std::string_view::npos || b == std::string_view::npos) break;
    by_default.remove_prefix(a + 1);
    strict.remove_prefix(b + 1);
  }
}

void measure(const std::string& chunk, Totals& totals) {
  std::string by_default = sanitized(chunk, qor::RedactionProfile::DEFAULT);
  std::string strict = sanitized(chunk, qor::RedactionProfile::STRICT);
  totals.bytes += chunk.size();
  std::size_t default_count = count_markers(by_default);
  totals.default_replacements += default_count - std::min(default_count, count_markers(chunk));
  totals.strict_replacements += count_markers(strict) - default_count;
  show_changes(by_default, strict, totals);
}

}  // namespace

int main(int argc, char** argv) {
  Totals totals;
  if (argc == 3 && std::strcmp(argv[1], "--show") == 0) {
    totals.lines_to_show = std::strtoul(argv[2], nullptr, 10);
  }
  std::string chunk;
  std::string line;
  while (std::getline(std::cin, line)) {
    if (!is_plain_text(line)) continue;
    chunk.append(line).append("\n");
    if (chunk.size() >= CHUNK_BYTES) {
      measure(chunk, totals);
      chunk.clear();
    }
  }
  if (!chunk.empty()) measure(chunk, totals);
  double megabytes = static_cast<double>(totals.bytes) / 1e6;
  std::printf("%.1f MB read; replacements: default %zu, strict adds %zu (%.2f per MB)\n", megabytes,
              totals.default_replacements, totals.strict_replacements,
              megabytes > 0 ? static_cast<double>(totals.strict_replacements) / megabytes : 0.0);
  return 0;
}
