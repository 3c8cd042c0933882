/*
 * Builds JSON-RPC request lines as plain strings, padded with spaces to a byte count the caller
 * picks. The array and string shapes share one builder that repeats a filler between an opening
 * and a closing; the object shape has its own loop because its keys must differ. A table pairs
 * each generator with its name, and the benchmarks walk that table. The fixed request stands apart
 * and takes no size.
 */
#include "json_lines.h"

#include <cstdio>

namespace qor::bench {
namespace {

// A request whose params are `params_open`, `first`, then `separator` and
// `filler` as often as they fit, spaces up to exactly `bytes` bytes, and
// `params_close`.
std::string request_with(std::string_view params_open, std::string_view params_close,
                         std::size_t bytes, std::string_view filler, std::string_view first,
                         std::string_view separator) {
  std::string line = R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":)";
  line += params_open;
  line.reserve(bytes);
  line += first;
  // The extra byte is the brace that closes the request. `bytes` must cover the opening, `first`
  // and this tail, since the padding below is an unsigned subtraction.
  std::size_t tail = params_close.size() + 1;
  while (line.size() + separator.size() + filler.size() + tail <= bytes) {
    line += separator;
    line += filler;
  }
  // Only whole fillers are added, so no escape is cut. For `ones` at 100 bytes the loop stops at
  // 97, and one space plus the two closing bytes make 100. In the string shapes the spaces fall
  // inside the string.
  line.append(bytes - tail - line.size(), ' ');
  line += params_close;
  return line += '}';
}

std::string many_members(std::size_t bytes) {
  std::string line = R"({"jsonrpc":"2.0","id":1,"method":"tools/list","params":{"_":0)";
  line.reserve(bytes);
  char member[32];
  // Hexadecimal counters keep the keys distinct, and none can equal the opening "_".
  for (unsigned i = 0;; ++i) {
    int length = std::snprintf(member, sizeof member, ",\"%x\":0", i);
    if (line.size() + static_cast<std::size_t>(length) + 2 > bytes) break;
    line.append(member, static_cast<std::size_t>(length));
  }
  line.append(bytes - 2 - line.size(), ' ');
  return line += "}}";
}

std::string empty_objects(std::size_t bytes) {
  return request_with("[", "]", bytes, "{}", "{}", ",");
}

std::string ones(std::size_t bytes) { return request_with("[", "]", bytes, "1", "1", ","); }

std::string plain_string(std::size_t bytes) {
  return request_with(R"({"name":"companion_run","arguments":{"command":")", R"("}})", bytes,
                      "all work and no play makes a dull log line ", "", "");
}

// Shell output as a client would quote it: line ends, tabs and quotes.
std::string escaped_string(std::size_t bytes) {
  // The raw literal keeps the backslashes, so the reader has escapes to decode.
  return request_with(R"({"name":"companion_run","arguments":{"command":")", R"("}})", bytes,
                      R"(drwxr-xr-x\t2 root \"root\" 4096 caf\u00e9\n)", "", "");
}

}  // namespace

const std::vector<LineShape>& line_shapes() {
  // Static because json_bench's registered callbacks keep references to the elements after this
  // returns.
  static const std::vector<LineShape> shapes = {
      {"many_members", many_members},     {"empty_objects", empty_objects},
      {"ones", ones},                     {"plain_string", plain_string},
      {"escaped_string", escaped_string},
  };
  return shapes;
}

std::string realistic_request() {
  return R"({"jsonrpc":"2.0","id":42,"method":"tools/call","params":{"name":"companion_hosts",)"
         R"("arguments":{"filter":"web-*","limit":50,"verbose":false},"_meta":{)"
         R"("io.modelcontextprotocol/protocolVersion":"2026-07-28",)"
         R"("io.modelcontextprotocol/clientCapabilities":{"roots":{"listChanged":true},)"
         R"("sampling":{},"elicitation":{}},"io.modelcontextprotocol/clientInfo":)"
         R"({"name":"example-client","version":"1.4.2"},"progressToken":"c0ffee-17"}}})";
}

}  // namespace qor::bench
