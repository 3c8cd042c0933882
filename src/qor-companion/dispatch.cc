#include "qor-companion/dispatch.h"

#include <algorithm>
#include <variant>

#include "qor-companion/instructions.h"
#include "qor-companion/method_handler.h"
#include "qor-companion/server_identity.h"
#include "qor-contracts/jsonrpc.h"
#include "qor-contracts/protocol.h"

namespace qor {
namespace {

constexpr std::string_view DISCOVER_METHOD = "server/discover";

bool is_refused_under_envelope(std::string_view method) {
  return std::find(ENVELOPE_REFUSED_METHODS.begin(),
                   ENVELOPE_REFUSED_METHODS.end(),
                   method) != ENVELOPE_REFUSED_METHODS.end();
}

JsonValue envelope_reply(const RpcRequest& request,
                         std::string_view server_version) {
  if (is_refused_under_envelope(request.method)) {
    return error_reply(request.id, method_not_found(request.method));
  }
  if (request.method == DISCOVER_METHOD) {
    return success_reply(request.id, discover_result(server_capabilities(),
                                                     build_instructions()));
  }
  return handle_method(request, server_version);
}

}  // namespace

JsonValue dispatch(const RpcRequest& request, std::string_view server_version) {
  if (request.method == "initialize") {
    return handle_method(request, server_version);
  }
  const JsonValue* meta = envelope_meta(request.params);
  if (meta == nullptr) {
    if (request.method == DISCOVER_METHOD) {
      return error_reply(request.id, discover_requires_envelope());
    }
    return handle_method(request, server_version);
  }
  auto envelope = check_envelope(*meta);
  if (auto* error = std::get_if<RpcError>(&envelope)) {
    return error_reply(request.id, std::move(*error));
  }
  JsonValue reply = envelope_reply(request, server_version);
  add_result_metadata(reply, request.method, server_version);
  return reply;
}

std::optional<std::int64_t> result_ttl_ms(std::string_view method) {
  if (method == "tools/list" || method == "prompts/list" ||
      method == "resources/list" || method == "resources/templates/list") {
    return 300000;
  }
  if (method == "resources/read" || method == "server/discover") return 0;
  return std::nullopt;
}

void add_result_metadata(JsonValue& reply, std::string_view method,
                         std::string_view server_version) {
  auto found = reply.find("result");
  if (found == reply.end() || !found->is_object()) return;
  JsonValue& result = *found;

  if (!result.contains("resultType")) result["resultType"] = "complete";
  const JsonValue& type = result["resultType"];
  auto ttl = result_ttl_ms(method);
  if (type.is_string() && type.get_ref<const std::string&>() == "complete" && ttl) {
    if (!result.contains("ttlMs")) result["ttlMs"] = *ttl;
    if (!result.contains("cacheScope")) result["cacheScope"] = "private";
  }

  if (!result.contains("_meta")) result["_meta"] = JsonValue::object();
  JsonValue& meta = result["_meta"];
  if (meta.is_object() && !meta.contains(SERVER_INFO_KEY)) {
    meta[std::string(SERVER_INFO_KEY)] = server_info(server_version);
  }
}

}  // namespace qor
