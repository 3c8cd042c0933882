/*
 * Sorts requests into a plain and an envelope route, both of which end in handle_method for
 * whatever is not answered here. In the envelope route a failed check becomes the outcome before
 * the method name is looked at. Successful outcomes then pass through add_result_metadata, which
 * fills gaps and overwrites nothing the handler has set.
 */
#include "qor-companion/internal/dispatch.h"

#include <algorithm>
#include <string>

#include "qor-companion/internal/instructions.h"
#include "qor-companion/internal/method_handler.h"
#include "qor-companion/internal/server_identity.h"
#include "qor-contracts/protocol.h"

namespace qor {
namespace {

constexpr std::string_view DISCOVER_METHOD = "server/discover";

bool is_refused_under_envelope(std::string_view method) {
  return std::find(ENVELOPE_REFUSED_METHODS.begin(),
                   ENVELOPE_REFUSED_METHODS.end(),
                   method) != ENVELOPE_REFUSED_METHODS.end();
}

RpcResult route_plain_mode(const RpcRequest& request, const Settings& settings) {
  if (request.method == DISCOVER_METHOD) return discover_requires_envelope();
  return handle_method(request, settings);
}

RpcResult answer_under_envelope(const RpcRequest& request, const Settings& settings) {
  if (is_refused_under_envelope(request.method)) return method_not_found(request.method);
  if (request.method == DISCOVER_METHOD) {
    return discover_result(server_capabilities(), build_instructions(settings));
  }
  return handle_method(request, settings);
}

RpcResult route_envelope_mode(const RpcRequest& request, JsonView meta,
                              const Settings& settings) {
  // Runs before any look at the method, so a refused or unknown method with a bad envelope reports
  // the envelope error, not "method not found".
  if (auto envelope = check_envelope(meta); !envelope) return std::move(envelope).error();
  RpcResult outcome = answer_under_envelope(request, settings);
  if (outcome) internal::add_result_metadata(built_result(*outcome), request.method);
  return outcome;
}

}  // namespace

RpcResult dispatch(const RpcRequest& request, const Settings& settings) {
  // Tested before envelope_meta, so "initialize" skips the envelope checks and the metadata even
  // when its params carry an envelope.
  if (request.method == "initialize") return handle_method(request, settings);
  std::optional<JsonView> meta = envelope_meta(request.params);
  if (!meta) return route_plain_mode(request, settings);
  return route_envelope_mode(request, *meta, settings);
}

namespace internal {

// Zero and nothing differ: zero is still written out as "ttlMs", while nothing, as for
// "tools/call", leaves out both "ttlMs" and "cacheScope".
std::optional<std::int64_t> result_ttl_ms(std::string_view method) {
  if (method == "tools/list" || method == "prompts/list" ||
      method == "resources/list" || method == "resources/templates/list") {
    return 300000;
  }
  if (method == "resources/read" || method == "server/discover") return 0;
  return std::nullopt;
}

void add_result_metadata(JsonValue& result, std::string_view method) {
  if (!result.is_object()) return;

  // Filled in first because the cache test below reads it. A "tools/list" result without a type
  // thus becomes "complete" and gets 300000 and "private"; one already marked with another type
  // gets neither cache member.
  if (!result.contains("resultType")) result["resultType"] = "complete";
  const JsonValue& type = result["resultType"];
  auto ttl = result_ttl_ms(method);
  if (type.is_string() && type.get_ref<const std::string&>() == "complete" && ttl) {
    if (!result.contains("ttlMs")) result["ttlMs"] = *ttl;
    if (!result.contains("cacheScope")) result["cacheScope"] = "private";
  }

  if (!result.contains("_meta")) result["_meta"] = JsonValue::object();
  JsonValue& meta = result["_meta"];
  // A "_meta" that is not an object stays as it is, since no member could be added to it.
  if (meta.is_object() && !meta.contains(SERVER_INFO_KEY)) {
    meta[std::string(SERVER_INFO_KEY)] = server_info();
  }
}

}  // namespace internal
}  // namespace qor
