/*
 * Answers a tool call with finished JSON text rather than a JsonValue. The name taken from the
 * params selects an entry of COMPANION_TOOLS, whose run function gives a ToolText; that text is
 * sanitized, escaped and set between a fixed head and tail. A missing or mistyped name becomes the
 * empty name and takes the same lookup.
 */
#include "qor-companion/internal/tool_calls.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "qor-companion/internal/companion_tools.h"
#include "qor-sanitize/sanitize.h"

namespace qor {
namespace {

constexpr std::string_view UNKNOWN_TOOL_PREFIX = "unknown companion tool: ";
// Opens an object, an array and an inner object that both tails must close, so change the three
// constants together.
constexpr std::string_view RESULT_HEAD = R"({"content":[{"type":"text","text":)";
constexpr std::string_view ERROR_RESULT_TAIL = R"(}],"isError":true})";
constexpr std::string_view SUCCESS_RESULT_TAIL = R"(}],"isError":false})";

// "params"."name" when it is a string, else the empty name.
std::string_view tool_name(std::optional<JsonView> params) {
  if (!params || !params->is_object()) return "";
  std::optional<JsonView> name = params->find("name");
  if (!name || !name->is_string()) return "";
  return name->as_string();
}

ToolText run_tool(std::string_view name, const Settings& settings) {
  auto tool = std::find_if(COMPANION_TOOLS.begin(), COMPANION_TOOLS.end(),
                           [name](const CompanionTool& t) { return t.name == name; });
  if (tool == COMPANION_TOOLS.end()) {
    std::string text;
    text.reserve(UNKNOWN_TOOL_PREFIX.size() + name.size());
    // The name is echoed as the caller sent it; tool_result sanitizes and escapes it later.
    text.append(UNKNOWN_TOOL_PREFIX).append(name);
    return {true, std::move(text)};
  }
  return tool->run(name, settings);
}

PrewrittenJson tool_result(const ToolText& answer, RedactionProfile profile) {
  // Sanitizing comes before escaping, so the limit applies to plain text and cannot cut an escape
  // sequence in half.
  std::string sanitized = sanitize_head(answer.text, answer.rest_chars, TOOL_TEXT_LIMIT, profile);
  std::string_view tail = answer.is_error ? ERROR_RESULT_TAIL : SUCCESS_RESULT_TAIL;
  PrewrittenJson result;
  // Room for the text unescaped and its quotes: the result is written in
  // place, moved only by the escapes of a text that has any.
  result.text.reserve(RESULT_HEAD.size() + sanitized.size() + 2 + tail.size());
  result.text += RESULT_HEAD;
  write_json_string(sanitized, result.text);
  result.text += tail;
  return result;
}

}  // namespace

PrewrittenJson call_tool(std::optional<JsonView> params, const Settings& settings) {
  ToolText answer = run_tool(tool_name(params), settings);
  return tool_result(answer, settings.redaction_profile);
}

}  // namespace qor
