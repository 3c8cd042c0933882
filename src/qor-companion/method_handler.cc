#include "qor-companion/internal/method_handler.h"

#include <optional>

#include "qor-companion/internal/instructions.h"
#include "qor-companion/internal/server_identity.h"
#include "qor-companion/internal/tool_calls.h"
#include "qor-companion/internal/tool_catalogue.h"
#include "qor-contracts/protocol.h"

namespace qor {
namespace {

std::optional<std::string_view> requested_protocol_version(std::optional<JsonView> params) {
  if (!params || !params->is_object()) return std::nullopt;
  std::optional<JsonView> version = params->find("protocolVersion");
  if (!version || !version->is_string()) return std::nullopt;
  return version->as_string();
}

JsonValue initialize_result(std::optional<JsonView> params, const Settings& settings) {
  JsonValue result = JsonValue::object();
  result["protocolVersion"] =
      select_initialize_version(requested_protocol_version(params));
  result["capabilities"] = server_capabilities();
  result["serverInfo"] = server_info();
  result["instructions"] = build_instructions(settings);
  return result;
}

}  // namespace

RpcResult handle_method(const RpcRequest& request, const Settings& settings) {
  if (request.method == "initialize") return initialize_result(request.params, settings);
  if (request.method == "tools/list") return tool_catalogue_text();
  if (request.method == "tools/call") return call_tool(request.params, settings);
  return method_not_found(request.method);
}

JsonValue server_capabilities() {
  JsonValue tools = JsonValue::object();
  tools["listChanged"] = false;
  JsonValue capabilities = JsonValue::object();
  capabilities["tools"] = std::move(tools);
  return capabilities;
}

}  // namespace qor
