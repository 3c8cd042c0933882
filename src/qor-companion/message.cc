#include "qor-companion/internal/message.h"

#include "qor-companion/internal/dispatch.h"

namespace qor {
namespace {

RpcReply invalid_jsonrpc(std::optional<JsonView> id) {
  return {id, RpcError{INVALID_REQUEST, "invalid jsonrpc", std::nullopt}};
}

bool speaks_jsonrpc_2(JsonView message) {
  std::optional<JsonView> version = message.find("jsonrpc");
  return version && version->is_string() && version->as_string() == "2.0";
}

RpcRequest read_request(JsonView message) {
  RpcRequest request{{}, message.find("params")};
  if (std::optional<JsonView> method = message.find("method"); method && method->is_string()) {
    request.method = method->as_string();
  }
  return request;
}

}  // namespace

std::optional<RpcReply> handle_message(JsonView message, const Settings& settings) {
  if (!message.is_object()) return invalid_jsonrpc(std::nullopt);
  std::optional<JsonView> id = message.find("id");
  if (!speaks_jsonrpc_2(message)) return invalid_jsonrpc(id);
  if (!id) return std::nullopt;

  RpcRequest request = read_request(message);
  return RpcReply{id, dispatch(request, settings)};
}

}  // namespace qor
