#include "qor-companion/method_handler.h"

#include <optional>

#include "qor-companion/instructions.h"
#include "qor-companion/server_identity.h"
#include "qor-companion/tool_calls.h"
#include "qor-companion/tool_catalogue.h"
#include "qor-contracts/jsonrpc.h"
#include "qor-contracts/protocol.h"

namespace qor {
namespace {

std::optional<std::string_view> requested_protocol_version(const JsonValue* params) {
  if (params == nullptr || !params->is_object()) return std::nullopt;
  auto version = params->find("protocolVersion");
  if (version == params->end() || !version->is_string()) return std::nullopt;
  return version->get_ref<const std::string&>();
}

JsonValue initialize_result(const JsonValue* params, std::string_view server_version) {
  JsonValue result = JsonValue::object();
  result["protocolVersion"] =
      select_initialize_version(requested_protocol_version(params));
  result["capabilities"] = server_capabilities();
  result["serverInfo"] = server_info(server_version);
  result["instructions"] = build_instructions();
  return result;
}

}  // namespace

JsonValue handle_method(const RpcRequest& request, std::string_view server_version) {
  if (request.method == "initialize") {
    return success_reply(request.id, initialize_result(request.params, server_version));
  }
  if (request.method == "tools/list") {
    return success_reply(request.id, tool_catalogue());
  }
  if (request.method == "tools/call") return call_tool(request.id, request.params);
  return error_reply(request.id, method_not_found(request.method));
}

JsonValue server_capabilities() {
  JsonValue tools = JsonValue::object();
  tools["listChanged"] = false;
  JsonValue capabilities = JsonValue::object();
  capabilities["tools"] = std::move(tools);
  return capabilities;
}

}  // namespace qor
