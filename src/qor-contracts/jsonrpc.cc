#include "qor-contracts/jsonrpc.h"

#include <utility>

namespace qor {

JsonValue success_reply(JsonValue id, JsonValue result) {
  JsonValue reply = JsonValue::object();
  reply["jsonrpc"] = "2.0";
  reply["id"] = std::move(id);
  reply["result"] = std::move(result);
  return reply;
}

JsonValue error_reply(JsonValue id, RpcError error) {
  JsonValue body = JsonValue::object();
  body["code"] = error.code;
  body["message"] = std::move(error.message);
  if (error.data) body["data"] = std::move(*error.data);

  JsonValue reply = JsonValue::object();
  reply["jsonrpc"] = "2.0";
  reply["id"] = std::move(id);
  reply["error"] = std::move(body);
  return reply;
}

RpcError method_not_found(std::string_view method) {
  std::string message = "method not found: ";
  message += method;
  return {METHOD_NOT_FOUND, std::move(message), std::nullopt};
}

}  // namespace qor
