// "tools/call" over the tool table, with the settings given directly.
#include "qor-companion/internal/tool_calls.h"

#include <gtest/gtest.h>

#include <string>

#include "qor-companion/internal/tool_catalogue.h"
#include "temp_dir.h"

namespace qor {
namespace {

// The parse result is used without a check, so params must be valid JSON. The document stays in a
// local because root() is only a view of it.
std::string call(const std::string& params, const Settings& settings = {}) {
  Expected<JsonDocument, NotJson> value = parse_json(params);
  return call_tool(value->root(), settings).text;
}

// The text is pasted in unescaped, so a caller passes it as it looks inside JSON: a line break is
// written as a backslash and an n.
std::string result(bool is_error, const std::string& text) {
  return R"({"content":[{"type":"text","text":")" + text + R"("}],"isError":)" +
         (is_error ? "true" : "false") + "}";
}

const std::string NOT_LIVE = " registered; live SSH inspect requires a companion CLI session";
const std::string DENIED = "companion_run write/attach denied on MCP v1 (no elicitation channel)";

TEST(CallTool, TheWriteGateFollowsTheSettingAlone) {
  // The read_only argument must not open the gate: the call is denied until write_opt_in is set.
  const std::string run = R"({"name":"companion_run","arguments":{"read_only":true}})";
  EXPECT_EQ(call(run), result(true, DENIED));
  EXPECT_EQ(call(run, {.write_opt_in = true}), result(true, "companion_run" + NOT_LIVE));
  // These tools answer the same under either setting.
  for (const char* name : {"companion_inspect", "companion_metrics", "companion_logs"}) {
    const std::string params = std::string(R"({"name":")") + name + R"("})";
    EXPECT_EQ(call(params), result(true, name + NOT_LIVE));
    EXPECT_EQ(call(params, {.write_opt_in = true}), result(true, name + NOT_LIVE));
  }
}

TEST(CallTool, NamesThatMatchNoToolAreAnsweredInTheResult) {
  // Absent params, params that are no object, a missing name and a name that is no string all
  // count as an empty name.
  EXPECT_EQ(call_tool(std::nullopt, {}).text, result(true, "unknown companion tool: "));
  for (const char* params : {"[]", "{}", R"({"name":7})"}) {
    EXPECT_EQ(call(params), result(true, "unknown companion tool: ")) << params;
  }
  // Matching is exact: neither letter case nor a trailing space is forgiven, and the name is
  // echoed as it was sent.
  EXPECT_EQ(call(R"({"name":"Companion_hosts"})"),
            result(true, "unknown companion tool: Companion_hosts"));
  EXPECT_EQ(call(R"({"name":"companion_run "})"),
            result(true, "unknown companion tool: companion_run "));
}

TEST(CallTool, HostsListsTheConfiguredAliases) {
  testing::TempDir dir;
  auto config = dir.write("config", "Host a\nHost b\n").string();
  EXPECT_EQ(call(R"({"name":"companion_hosts"})", {.ssh_config = config}),
            result(false, "a\\nb"));
  // Without a configured file the list is empty, and that is not an error.
  EXPECT_EQ(call(R"({"name":"companion_hosts"})"), result(false, ""));
}

// The catalogue and the routing come from the same rows.
TEST(CallTool, EveryCataloguedToolIsCallable) {
  const JsonValue catalogue = tool_catalogue();
  // The fixed count keeps the loop below from passing on an empty catalogue; it changes whenever a
  // tool is added.
  ASSERT_EQ(catalogue["tools"].size(), 5u);
  for (const JsonValue& tool : catalogue["tools"]) {
    const std::string params = R"({"name":)" + write_json(tool["name"]) + "}";
    // Other errors are fine here: companion_run, for one, is denied under the default settings.
    EXPECT_EQ(call(params).find("unknown companion tool"), std::string::npos)
        << tool["name"];
  }
}

}  // namespace
}  // namespace qor
