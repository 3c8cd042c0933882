// Request lines for the JSON reader's benchmarks: the shapes that stress a
// reader most (many members, many tiny values, one huge string) and a
// realistic request. Every line is generated deterministically, is exactly
// the requested number of bytes long and parses.
#ifndef QOR_BENCH_JSON_LINES_H_
#define QOR_BENCH_JSON_LINES_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qor::bench {

struct LineShape {
  std::string_view name;
  std::string (*make)(std::size_t bytes);
};

const std::vector<LineShape>& line_shapes();

// One "tools/call" request as a client sends it.
std::string realistic_request();

}  // namespace qor::bench

#endif  // QOR_BENCH_JSON_LINES_H_
