#include "qor-contracts/protocol.h"

#include <algorithm>
#include <utility>

namespace qor {
namespace {

JsonValue supported_versions() {
  return JsonValue::array({ENVELOPE_PROTOCOL_VERSION});
}

RpcError invalid_params(std::string message) {
  return {INVALID_PARAMS, std::move(message), std::nullopt};
}

RpcError missing_keys_error(const JsonValue& meta) {
  std::string message = "params._meta is missing the required envelope key(s): ";
  bool first = true;
  for (std::string_view key : {PROTOCOL_VERSION_KEY, CLIENT_CAPABILITIES_KEY}) {
    if (meta.contains(key)) continue;
    if (!first) message += ", ";
    first = false;
    message += key;
  }
  return invalid_params(std::move(message));
}

RpcError unsupported_version_error(const std::string& requested) {
  JsonValue data = JsonValue::object();
  data["supported"] = supported_versions();
  data["requested"] = requested;
  return {UNSUPPORTED_PROTOCOL_VERSION, "Unsupported protocol version",
          std::move(data)};
}

}  // namespace

std::string_view select_initialize_version(
    std::optional<std::string_view> requested) {
  if (requested) {
    auto known = std::find(NEGOTIATED_PROTOCOL_VERSIONS.begin(),
                           NEGOTIATED_PROTOCOL_VERSIONS.end(), *requested);
    if (known != NEGOTIATED_PROTOCOL_VERSIONS.end()) return *known;
  }
  return LATEST_PROTOCOL_VERSION;
}

const JsonValue* envelope_meta(const JsonValue* params) {
  if (params == nullptr || !params->is_object()) return nullptr;
  auto meta = params->find("_meta");
  if (meta == params->end() || !meta->is_object()) return nullptr;
  if (!meta->contains(PROTOCOL_VERSION_KEY)) return nullptr;
  return &*meta;
}

Expected<RequestEnvelope, RpcError> check_envelope(const JsonValue& meta) {
  if (!meta.contains(PROTOCOL_VERSION_KEY) ||
      !meta.contains(CLIENT_CAPABILITIES_KEY)) {
    return missing_keys_error(meta);
  }
  const JsonValue& version = meta.at(PROTOCOL_VERSION_KEY);
  const JsonValue& capabilities = meta.at(CLIENT_CAPABILITIES_KEY);
  if (!version.is_string()) {
    return invalid_params("the protocol-version envelope value must be a string");
  }
  if (!capabilities.is_object()) {
    return invalid_params(
        "the client-capabilities envelope value must be an object");
  }
  const auto& requested = version.get_ref<const std::string&>();
  if (requested != ENVELOPE_PROTOCOL_VERSION) {
    return unsupported_version_error(requested);
  }
  RequestEnvelope envelope{requested, capabilities, std::nullopt};
  if (auto info = meta.find(CLIENT_INFO_KEY); info != meta.end()) {
    envelope.client_info = *info;
  }
  return envelope;
}

RpcError discover_requires_envelope() {
  return invalid_params(
      "server/discover requires params._meta with "
      "io.modelcontextprotocol/protocolVersion and "
      "io.modelcontextprotocol/clientCapabilities");
}

JsonValue discover_result(JsonValue capabilities,
                          std::optional<std::string> instructions) {
  JsonValue result = JsonValue::object();
  result["supportedVersions"] = supported_versions();
  result["capabilities"] = std::move(capabilities);
  if (instructions) result["instructions"] = std::move(*instructions);
  return result;
}

}  // namespace qor
