#include "qor-companion/tool_calls.h"

#include <string>

#include "qor-companion/platform.h"
#include "qor-companion/redaction_profile.h"
#include "qor-companion/ssh_hosts.h"
#include "qor-contracts/jsonrpc.h"
#include "qor-sanitize/sanitize.h"

namespace qor {
namespace {

constexpr std::string_view NOT_LIVE_SUFFIX =
    " registered; live SSH inspect requires a companion CLI session";
constexpr std::string_view RUN_DENIED =
    "companion_run write/attach denied on MCP v1 (no elicitation channel)";
constexpr std::string_view UNKNOWN_TOOL_PREFIX = "unknown companion tool: ";

// "params"."name" when it is a string, else the empty name.
std::string_view tool_name(const JsonValue* params) {
  if (params == nullptr || !params->is_object()) return "";
  auto name = params->find("name");
  if (name == params->end() || !name->is_string()) return "";
  return name->get_ref<const std::string&>();
}

std::string not_live(std::string_view name) {
  return std::string(name) + std::string(NOT_LIVE_SUFFIX);
}

}  // namespace

JsonValue call_tool(const JsonValue& id, const JsonValue* params) {
  std::string_view name = tool_name(params);
  if (name == "companion_hosts") return tool_result(id, false, host_inventory());
  if (name == "companion_inspect" || name == "companion_metrics" ||
      name == "companion_logs") {
    return tool_result(id, true, not_live(name));
  }
  if (name == "companion_run") {
    return tool_result(id, true, write_opt_in() ? not_live(name) : std::string(RUN_DENIED));
  }
  return tool_result(id, true, std::string(UNKNOWN_TOOL_PREFIX) + std::string(name));
}

JsonValue tool_result(const JsonValue& id, bool is_error, std::string_view text) {
  JsonValue item = JsonValue::object();
  item["type"] = "text";
  item["text"] = sanitize(text, TOOL_TEXT_LIMIT, redaction_profile());
  JsonValue result = JsonValue::object();
  result["content"] = JsonValue::array({std::move(item)});
  result["isError"] = is_error;
  return success_reply(id, std::move(result));
}

bool write_opt_in() { return env_text("QOR_COMPANION_MCP_ALLOW_WRITE") == "1"; }

}  // namespace qor
