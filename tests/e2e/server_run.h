// Runs the server under test (this tree's binary unless the run names
// another) on a given input.
#ifndef QOR_TESTS_E2E_SERVER_RUN_H_
#define QOR_TESTS_E2E_SERVER_RUN_H_

#include <cstdlib>
#include <string>
#include <string_view>

#include "child_process.h"

namespace qor::testing {

// The server program that the tests start.
inline std::string server_program() { return server_under_test(QOR_COMPANION_BINARY); }

// Whether the server under test gets environment values that are not valid
// UTF-8 as the bytes they are. The WebAssembly build cannot: Node.js hands it
// every value decoded as UTF-8, each invalid sequence replaced by U+FFFD, and
// its test run says so in QOR_COMPANION_UTF8_ENVIRONMENT. A check of such a
// value that the replacement changes holds for the other builds alone.
inline bool server_gets_raw_environment() {
  return std::getenv("QOR_COMPANION_UTF8_ENVIRONMENT") == nullptr;
}

inline RunResult run_server(std::string_view input, const ChildOptions& options = {}) {
  return run_program(server_program(), input, options);
}

// A request line of the envelope revision's shape for `method`.
inline std::string envelope_request(int id, std::string_view method) {
  return R"({"jsonrpc":"2.0","id":)" + std::to_string(id) + R"(,"method":")" +
         std::string(method) +
         R"(","params":{"_meta":{"io.modelcontextprotocol/protocolVersion":"2026-07-28","io.modelcontextprotocol/clientCapabilities":{}}}})";
}

}  // namespace qor::testing

#endif  // QOR_TESTS_E2E_SERVER_RUN_H_
