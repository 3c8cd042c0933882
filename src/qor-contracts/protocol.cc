/*
 * Settles which protocol version applies to a request and builds the errors and the discovery
 * result that go with it. The _meta object that envelope_meta returns is what check_envelope
 * takes; it tests presence, then types, then the version, and reports the first failure. The
 * version mismatch and the discovery result take their list from supported_versions, so they
 * cannot disagree.
 */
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

RpcError missing_keys_error(JsonView meta) {
  std::string message = "params._meta is missing the required envelope key(s): ";
  bool first = true;
  for (std::string_view key : {PROTOCOL_VERSION_KEY, CLIENT_CAPABILITIES_KEY}) {
    // Present keys are skipped, so one message names both keys when both are absent, joined by a
    // comma.
    if (meta.find(key)) continue;
    if (!first) message += ", ";
    first = false;
    message += key;
  }
  return invalid_params(std::move(message));
}

RpcError unsupported_version_error(std::string_view requested) {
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
    // Returns the table's entry rather than the argument, so the view does not depend on the
    // request's lifetime.
    if (known != NEGOTIATED_PROTOCOL_VERSIONS.end()) return *known;
  }
  return LATEST_PROTOCOL_VERSION;
}

std::optional<JsonView> envelope_meta(std::optional<JsonView> params) {
  if (!params || !params->is_object()) return std::nullopt;
  std::optional<JsonView> meta = params->find("_meta");
  // Only the key's presence counts: a version of the wrong type still selects envelope mode, which
  // lets check_envelope refuse it.
  if (!meta || !meta->is_object() || !meta->find(PROTOCOL_VERSION_KEY)) return std::nullopt;
  return meta;
}

Expected<RequestEnvelope, RpcError> check_envelope(JsonView meta) {
  std::optional<JsonView> version = meta.find(PROTOCOL_VERSION_KEY);
  std::optional<JsonView> capabilities = meta.find(CLIENT_CAPABILITIES_KEY);
  // Must come before the dereferences below; testing the version as well keeps this function
  // independent of envelope_meta.
  if (!version || !capabilities) return missing_keys_error(meta);
  if (!version->is_string()) {
    return invalid_params("the protocol-version envelope value must be a string");
  }
  if (!capabilities->is_object()) {
    return invalid_params(
        "the client-capabilities envelope value must be an object");
  }
  std::string_view requested = version->as_string();
  // Only an exact match passes: "2025-11-25", though negotiable by "initialize", is refused here.
  if (requested != ENVELOPE_PROTOCOL_VERSION) {
    return unsupported_version_error(requested);
  }
  // Client info is optional, and its type is not checked.
  return RequestEnvelope{requested, *capabilities, meta.find(CLIENT_INFO_KEY)};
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
  // Without instructions the member is left out, not written as null; an empty string is still
  // written.
  if (instructions) result["instructions"] = std::move(*instructions);
  return result;
}

}  // namespace qor
