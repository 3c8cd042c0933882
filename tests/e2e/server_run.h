// Runs the server under test (this tree's binary unless the run names
// another) on a given input.
#ifndef QOR_TESTS_E2E_SERVER_RUN_H_
#define QOR_TESTS_E2E_SERVER_RUN_H_

#include <string>
#include <string_view>

#include "child_process.h"

namespace qor::testing {

// The server program that the tests start.
inline std::string server_program() { return server_under_test(QOR_COMPANION_BINARY); }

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
