/*
 * Builds the tool list from COMPANION_TOOLS, one descriptor for each entry in table order, and
 * serves it as JSON text serialized once.
 */
#include "qor-companion/internal/tool_catalogue.h"

#include <string>

#include "qor-companion/internal/companion_tools.h"

namespace qor {
namespace {

// No tool reads an argument, so every schema accepts any object.
JsonValue input_schema() {
  JsonValue schema = JsonValue::object();
  schema["type"] = "object";
  schema["properties"] = JsonValue::object();
  schema["additionalProperties"] = true;
  return schema;
}

JsonValue tool_descriptor(std::string_view name) {
  JsonValue tool = JsonValue::object();
  // JsonValue keeps insertion order, so the order of these assignments is the order on the wire.
  tool["name"] = name;
  tool["description"] = std::string(TOOL_DESCRIPTION_PREFIX) + std::string(name);
  tool["inputSchema"] = input_schema();
  return tool;
}

}  // namespace

JsonValue tool_catalogue() {
  JsonValue tools = JsonValue::array();
  for (const CompanionTool& tool : COMPANION_TOOLS) tools.push_back(tool_descriptor(tool.name));
  JsonValue result = JsonValue::object();
  result["tools"] = std::move(tools);
  return result;
}

PrewrittenJson tool_catalogue_text() {
  // Built on the first call and kept until the process ends; each call returns a copy.
  static const std::string text = write_json(tool_catalogue());
  return {text};
}

}  // namespace qor
