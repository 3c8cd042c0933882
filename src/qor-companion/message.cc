#include "qor-companion/message.h"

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

}  // namespace

std::optional<JsonValue> handle_message(const JsonValue& message,
                                        std::string_view server_version) {
  if (!message.is_object()) return invalid_jsonrpc(nullptr);
  auto id = message.find("id");
  if (!speaks_jsonrpc_2(message)) {
    return invalid_jsonrpc(id != message.end() ? *id : JsonValue(nullptr));
  }
  if (id == message.end()) return std::nullopt;

  RpcRequest request{*id, {}, nullptr};
  if (auto method = message.find("method");
      method != message.end() && method->is_string()) {
    request.method = method->get_ref<const std::string&>();
  }
  if (auto params = message.find("params"); params != message.end()) {
    request.params = &*params;
  }
  return dispatch(request, server_version);
}

}  // namespace qor
