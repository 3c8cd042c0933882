// The protocol generations the server speaks on one stream.
//
// Revisions up to LATEST_PROTOCOL_VERSION are negotiated by "initialize";
// ENVELOPE_PROTOCOL_VERSION instead carries the version and the client's
// capabilities in every request, inside params._meta. This unit holds the
// version table, the "initialize" version rule, the envelope test and checks
// with their exact errors, and the "server/discover" result. All functions
// are pure.
#ifndef QOR_CONTRACTS_PROTOCOL_H_
#define QOR_CONTRACTS_PROTOCOL_H_

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "qor-base/expected.h"
#include "qor-contracts/json.h"
#include "qor-contracts/jsonrpc.h"

namespace qor {

inline constexpr std::string_view LATEST_PROTOCOL_VERSION = "2025-11-25";
inline constexpr std::array<std::string_view, 4> NEGOTIATED_PROTOCOL_VERSIONS = {
    "2024-11-05", "2025-03-26", "2025-06-18", LATEST_PROTOCOL_VERSION};
inline constexpr std::string_view ENVELOPE_PROTOCOL_VERSION = "2026-07-28";

inline constexpr std::string_view PROTOCOL_VERSION_KEY =
    "io.modelcontextprotocol/protocolVersion";
inline constexpr std::string_view CLIENT_CAPABILITIES_KEY =
    "io.modelcontextprotocol/clientCapabilities";
inline constexpr std::string_view CLIENT_INFO_KEY =
    "io.modelcontextprotocol/clientInfo";
inline constexpr std::string_view SERVER_INFO_KEY =
    "io.modelcontextprotocol/serverInfo";

// Views into the request's _meta object.
struct RequestEnvelope {
  std::string_view protocol_version;
  JsonView client_capabilities;
  std::optional<JsonView> client_info;
};

// The version an "initialize" result names: the requested one when it is
// negotiable, else LATEST_PROTOCOL_VERSION. Versions are never ordered.
std::string_view select_initialize_version(
    std::optional<std::string_view> requested);

// The envelope test: returns params._meta when the request is in envelope
// mode (params and _meta are objects and _meta holds PROTOCOL_VERSION_KEY),
// else nothing. `params` is absent when the request has none.
std::optional<JsonView> envelope_meta(std::optional<JsonView> params);

// Checks an envelope-mode _meta object; the error is sent as it is.
Expected<RequestEnvelope, RpcError> check_envelope(JsonView meta);

// The refusal of "server/discover" in plain mode.
RpcError discover_requires_envelope();

// The "server/discover" result, before any result metadata.
JsonValue discover_result(JsonValue capabilities,
                          std::optional<std::string> instructions);

}  // namespace qor

#endif  // QOR_CONTRACTS_PROTOCOL_H_
