// JSON-RPC 2.0 reply shapes and the error codes the server sends.
//
// Every reply is built by success_reply or error_reply, so the member order
// on the wire ("jsonrpc", "id", then "result" or "error") is fixed here.
#ifndef QOR_CONTRACTS_JSONRPC_H_
#define QOR_CONTRACTS_JSONRPC_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "qor-contracts/json.h"

namespace qor {

inline constexpr std::int64_t INVALID_REQUEST = -32600;
inline constexpr std::int64_t METHOD_NOT_FOUND = -32601;
inline constexpr std::int64_t INVALID_PARAMS = -32602;
inline constexpr std::int64_t UNSUPPORTED_PROTOCOL_VERSION = -32022;

struct RpcError {
  std::int64_t code;
  std::string message;
  std::optional<JsonValue> data;
};

JsonValue success_reply(JsonValue id, JsonValue result);

// The error object carries "data" only when the error has some.
JsonValue error_reply(JsonValue id, RpcError error);

// METHOD_NOT_FOUND naming `method` exactly as received.
RpcError method_not_found(std::string_view method);

}  // namespace qor

#endif  // QOR_CONTRACTS_JSONRPC_H_
