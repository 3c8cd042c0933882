#include "qor-companion/message.h"

#include <string>
#include <utility>

#include "qor-companion/dispatch.h"
#include "qor-contracts/jsonrpc.h"

namespace qor {
namespace {

JsonValue invalid_jsonrpc(JsonValue id) {
  return error_reply(std::move(id), {INVALID_REQUEST, "invalid jsonrpc", std::nullopt});
}

bool speaks_jsonrpc_2(const JsonValue& message) {
  auto version = message.find("jsonrpc");
  return version != message.end() && version->is_string() &&
         version->get_ref<const std::string&>() == "2.0";
}

RpcRequest read_request(const JsonValue& message, JsonValue id) {
  RpcRequest request{std::move(id), {}, nullptr};
  if (auto method = message.find("method");
      method != message.end() && method->is_string()) {
    request.method = method->get_ref<const std::string&>();
  }
  if (auto params = message.find("params"); params != message.end()) {
    request.params = &*params;
  }
  return request;
}

}  // namespace

std::optional<JsonValue> handle_message(const JsonValue& message,
                                        const Settings& settings) {
  if (!message.is_object()) return invalid_jsonrpc(nullptr);
  auto id = message.find("id");
  if (!speaks_jsonrpc_2(message)) {
    return invalid_jsonrpc(id != message.end() ? *id : JsonValue(nullptr));
  }
  if (id == message.end()) return std::nullopt;

  RpcRequest request = read_request(message, *id);
  RpcResult outcome = dispatch(request, settings);
  if (!outcome) return error_reply(std::move(request.id), std::move(outcome).error());
  return success_reply(std::move(request.id), *std::move(outcome));
}

}  // namespace qor
