// JSON-RPC 2.0: the request as the handlers see it, what they answer with,
// and the two reply shapes with the error codes the server sends.
//
// Handlers return an RpcResult and never see a reply; the request's id is
// put around the outcome once, where the message was read. Every reply is
// written by success_reply or error_reply, so the member order on the wire
// ("jsonrpc", "id", then "result" or "error") is fixed here. An RpcError is
// part of the product: its code, message and data go to the client as they
// are.
#ifndef QOR_CONTRACTS_JSONRPC_H_
#define QOR_CONTRACTS_JSONRPC_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "qor-base/expected.h"
#include "qor-contracts/json.h"

namespace qor {

inline constexpr std::int64_t INVALID_REQUEST = -32600;
inline constexpr std::int64_t METHOD_NOT_FOUND = -32601;
inline constexpr std::int64_t INVALID_PARAMS = -32602;
inline constexpr std::int64_t UNSUPPORTED_PROTOCOL_VERSION = -32022;

// A request as its handlers see it. The reply, not the handler, echoes the
// id, so the request carries none. Every view points into the parsed
// message, which outlives the request.
struct RpcRequest {
  std::string_view method;         // empty when absent or not a string
  std::optional<JsonView> params;  // absent when the message has none
};

struct RpcError {
  std::int64_t code;
  std::string message;
  std::optional<JsonValue> data;
};

// A result built for the request, or one written once because it never
// changes.
using RpcResultBody = std::variant<JsonValue, PrewrittenJson>;

// The result as a value to build on; a prewritten one is read back first.
JsonValue& built_result(RpcResultBody& body);

// The outcome of a request: its result, or the error its reply carries.
using RpcResult = Expected<RpcResultBody, RpcError>;

// A reply about to be written: the id it echoes (null when absent) and the
// outcome it carries. The id views the message, which must outlive it.
struct RpcReply {
  std::optional<JsonView> id;
  RpcResult outcome;
};

// Append the reply {"jsonrpc":"2.0","id":...,"result":...} or
// {..."error":{"code":...,"message":...,"data":...}} in compact form, streamed
// through `flush` like write_json; "data" is written only when the error has
// some. Return false when a flush failed.
bool success_reply(std::optional<JsonView> id, const RpcResultBody& result,
                   std::string& buffer, const JsonFlush& flush);
bool error_reply(std::optional<JsonView> id, const RpcError& error,
                 std::string& buffer, const JsonFlush& flush);

// Whichever of the two the outcome calls for.
bool write_reply(const RpcReply& reply, std::string& buffer, const JsonFlush& flush);

// METHOD_NOT_FOUND naming `method` exactly as received.
RpcError method_not_found(std::string_view method);

}  // namespace qor

#endif  // QOR_CONTRACTS_JSONRPC_H_
