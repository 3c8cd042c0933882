// Runs the server binary built by this tree on a given input.
#ifndef QOR_TESTS_E2E_SERVER_RUN_H_
#define QOR_TESTS_E2E_SERVER_RUN_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "child_process.h"
#include "environment.h"

namespace qor::testing {

// The server under test: this tree's build, unless QOR_COMPANION_BINARY
// names another path, such as the binary's inside a container image that
// the launcher (see target_launcher) starts.
inline const std::string& server_binary() {
  static const std::string binary =
      environment_variable("QOR_COMPANION_BINARY").value_or(QOR_COMPANION_BINARY);
  return binary;
}

// Whether the server under test gets environment values that are not valid
// UTF-8 as the bytes they are. The WebAssembly build cannot: Node.js hands it
// every value decoded as UTF-8, each invalid sequence replaced by U+FFFD, and
// its test run says so in QOR_COMPANION_UTF8_ENVIRONMENT. A check of such a
// value that the replacement changes holds for the other builds alone.
inline bool server_gets_raw_environment() {
  return !environment_variable("QOR_COMPANION_UTF8_ENVIRONMENT").has_value();
}

// The resident memory that the server's runtime holds of its own, which a
// bound on the server's memory allows for: nothing for a native binary, and
// Node.js's (about 50 MiB) for the WebAssembly build, whose test run names it
// in QOR_COMPANION_RUNTIME_BYTES.
inline std::int64_t server_runtime_bytes() {
  return std::stoll(environment_variable("QOR_COMPANION_RUNTIME_BYTES").value_or("0"));
}

inline RunResult run_server(std::string_view input, const ChildOptions& options = {}) {
  return run_program(server_binary(), input, options);
}

// A request line of the envelope revision's shape for `method`.
inline std::string envelope_request(int id, std::string_view method) {
  return R"({"jsonrpc":"2.0","id":)" + std::to_string(id) + R"(,"method":")" +
         std::string(method) +
         R"(","params":{"_meta":{"io.modelcontextprotocol/protocolVersion":"2026-07-28","io.modelcontextprotocol/clientCapabilities":{}}}})";
}

}  // namespace qor::testing

#endif  // QOR_TESTS_E2E_SERVER_RUN_H_
